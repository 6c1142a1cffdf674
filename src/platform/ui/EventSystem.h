#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Services.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

// Turns the frame's raw pointer changes into pointer events on interface
// elements and on world objects with colliders. One per process; the runner
// calls process() once per frame, after input was gathered and before the
// frame runs.
//
// What is under a pointer: the canvases from the top sorting order down,
// in each the elements in reverse draw order (only those with raycastTarget,
// inside every mask above them); if no element is hit, the world objects
// whose colliders hold the point, through the main camera, the one drawn
// topmost first. Each finger is tracked on its own.
class EventSystem {
  public:
    static EventSystem& instance();

    void process();

    // The last selectable pressed (button, toggle, slider), or null. Pressing
    // where there is no selectable clears it.
    Object* currentSelectedGameObject() const { return selected_.get(); }
    void setSelectedGameObject(Object* object) { selected_ = object; }

    // How far a pointer must move from where it went down before it drags
    // (and no longer clicks), in pixels of a screen whose shorter side is
    // 800 px; scaled with the real screen.
    float dragThreshold = 10;
    float dragThresholdPixels() const;
    // Layers of world colliders that take pointers.
    uint32_t worldLayerMask = 0xFFFFFFFFu;

    // The object under a screen point: an interface element, else a world
    // object with a collider whose object or parents handle pointers.
    Object* raycast(Vec2 screenPoint) const;
    Object* raycastInterface(Vec2 screenPoint) const;
    Object* raycastWorld(Vec2 screenPoint) const;

    // Forgets every pointer and the selection (tests, a fresh start).
    void reset();

  private:
    friend EventSystem& singleton<EventSystem>();
    EventSystem() = default;

    struct Pointer {
        PointerEventData data;
        // The object under the pointer and its parents, as last entered.
        std::vector<Ref<Object>> hovered;
        Ref<Object> press;  // receives up and click
        Ref<Object> drag;   // receives the drags
        bool down = false;
        bool eligibleForClick = false;
    };
    void pointerDown(Pointer& p, Vec2 position);
    void pointerMove(Pointer& p, Vec2 position);
    void pointerUp(Pointer& p, Vec2 position, bool keepsHovering);
    void updateHover(Pointer& p, Object* now);
    void select(Object* hit);

    std::map<int, Pointer> pointers_;
    Ref<Object> selected_;
};

}  // namespace platform
