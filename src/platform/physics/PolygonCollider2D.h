#pragma once
#include <vector>

#include "platform/physics/Collider2D.h"

namespace platform {

// Any simple outline, convex or not (a jigsaw piece), its points in order
// around the edge. Outlines that are not convex, or have more than eight
// points, are cut into triangles.
class PolygonCollider2D final : public ComponentOf<PolygonCollider2D, Collider2D> {
  public:
    std::vector<Vec2> points;
    void shapes(std::vector<ColliderShape>& out) const override;
};

}  // namespace platform
