#pragma once
#include <vector>

#include "platform/physics/Collider2D.h"

namespace platform {

// A rectangle centred on its object (plus `offset`).
class BoxCollider2D final : public ComponentOf<BoxCollider2D, Collider2D> {
  public:
    Vec2 size{1, 1};
    void shapes(std::vector<ColliderShape>& out) const override;
};

}  // namespace platform
