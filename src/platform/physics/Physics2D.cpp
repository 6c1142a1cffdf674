/*
 * Forwards the app's physics calls to the one PhysicsWorld through instance(), which also installs
 * the fixed-step hook if it is gone. The world stores which layers collide, so the ignore flag is
 * inverted in both directions.
 */
#include "platform/physics/Physics2D.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

Vec2 Physics2D::gravity() {
    return PhysicsWorld::instance().gravity();
}

void Physics2D::setGravity(Vec2 g) {
    PhysicsWorld::instance().setGravity(g);
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::instance().setLayersCollide(a, b, !ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    return !PhysicsWorld::instance().layersCollide(a, b);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, uint32_t layerMask) {
    auto hits = PhysicsWorld::instance().collidersAt(point, layerMask);
    // The hits come sorted, newest collider first.
    return hits.empty() ? nullptr : hits.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, uint32_t layerMask) {
    return PhysicsWorld::instance().collidersAt(point, layerMask);
}

}  // namespace platform
