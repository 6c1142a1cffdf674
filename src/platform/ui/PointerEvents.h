#pragma once
#include "platform/core/Math.h"

namespace platform {

// What a pointer handler learns about the pointer (a finger, or the mouse as
// finger 0). Positions are screen pixels, origin top left.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    Vec2 delta;  // movement since the pointer's previous event
    Vec2 pressPosition;
    // A drag begins only once the pointer has left the press position by the
    // event system's threshold; a handler of OnInitializePotentialDrag may
    // switch that off (sliders follow the finger at once).
    bool useDragThreshold = true;
    bool dragging = false;
};

// Pointer handler interfaces. A component inheriting any of them must carry
// the Component::kPointerTarget trait (call addTraits(kPointerTarget) in its
// constructor, or derive from a class that does, such as Selectable): the
// event system only asks components that carry it.
//
// An event goes to the nearest object, from the one under the pointer up
// through its parents, that has a component handling it, and to every such
// component on that object.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// Down and up on the same object, with no drag in between.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

}  // namespace platform
