/*
 * Registers a collider with PhysicsWorld on construction and removes it on destruction, while the
 * world's sync builds its fixtures. OverlapPoint syncs first, so it tests the object's present
 * transform and settings.
 */
#include "platform/physics/Collider2D.h"

#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

Collider2D::Collider2D() {
    PhysicsWorld::instance().add(*this);
}

// A copy shares nothing with Box2D: it gets fixtures of its own at the next sync.
Collider2D::Collider2D(const Collider2D& other) : Component(other), Collider2DSettings(other) {
    PhysicsWorld::instance().add(*this);
}

Collider2D::~Collider2D() {
    // Uses existing() so that destroying a collider does not install the step hook.
    PhysicsWorld::existing().remove(*this);
}

const std::string& Collider2D::tag() const {
    return object().tag;
}

int Collider2D::layer() const {
    return object().layer;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return objectPtr() ? PhysicsWorld::rigidbodyFor(object()) : nullptr;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) {
    PhysicsWorld::instance().sync();
    for (b2Fixture* f : fixtures_)
        if (f->GetBody()->IsEnabled() && f->TestPoint({worldPoint.x, worldPoint.y}))
            return true;
    return false;
}

}  // namespace platform
