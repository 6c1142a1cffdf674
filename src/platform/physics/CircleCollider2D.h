#pragma once
#include <vector>

#include "platform/physics/Collider2D.h"

namespace platform {

// A circle centred on its object (plus `offset`). A stretched object keeps a
// round collider, sized by its larger scale.
class CircleCollider2D final : public ComponentOf<CircleCollider2D, Collider2D> {
  public:
    float radius = 0.5f;
    void shapes(std::vector<ColliderShape>& out) const override;
};

}  // namespace platform
