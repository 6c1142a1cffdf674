/*
 * Appends one unscaled circle; PhysicsWorld::geometryOf later applies the object's transform and
 * scale.
 */
#include "platform/physics/CircleCollider2D.h"

namespace platform {

void CircleCollider2D::shapes(std::vector<ColliderShape>& out) const {
    ColliderShape s;
    s.circle = true;
    s.center = offset;
    s.radius = radius;
    out.push_back(std::move(s));
}

}  // namespace platform
