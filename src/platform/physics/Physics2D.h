#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider2D;

// The 2D physics world as the app sees it. World units are the scene's own
// (the camera's orthographicSize is half the view height in them); the world
// steps at every fixed step, after the components' FixedUpdate.
//
// Queries see colliders whose component is enabled and whose object is active
// and not being destroyed, triggers included. Where several colliders hold a
// point, the one made last comes first: objects built later are usually drawn
// over those built before (a piece over its slot), so a touch finds the one
// on top.
class Physics2D {
  public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr int LayerCount = 32;

    // Default (0, -9.81). Back to the default when the frame loop is reset.
    static Vec2 gravity();
    static void setGravity(Vec2 g);

    // Whether bodies on layers a and b collide (all pairs do until told not
    // to). Back to all pairs when the frame loop is reset.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // The collider at `point` (the one made last, see above), or null.
    static Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = AllLayers);
    // Every collider at `point`, the one made last first.
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = AllLayers);

    // A mask with the bits of the given layers.
    static constexpr uint32_t layerBit(int layer) {
        return layer >= 0 && layer < LayerCount ? 1u << layer : 0u;
    }
};

}  // namespace platform
