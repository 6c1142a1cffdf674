/*
 * Describes the box as one four-cornered polygon reaching half of `size` to each side of `offset`.
 */
#include "platform/physics/BoxCollider2D.h"

namespace platform {

void BoxCollider2D::shapes(std::vector<ColliderShape>& out) const {
    Vec2 h = size / 2;
    ColliderShape s;
    s.points = {offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y},
                offset + Vec2{-h.x, h.y}};
    out.push_back(std::move(s));
}

}  // namespace platform
