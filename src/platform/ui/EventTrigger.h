#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

// Hands an object's pointer events to handlers bound by the scene: "pointer
// down and up on the lock icon", "a tap on the video area". It takes no drags,
// so a scroll view around it still scrolls.
class EventTrigger : public ComponentOf<EventTrigger>,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
  public:
    EventTrigger() { addTraits(kPointerTarget); }

    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onPointerUp;
    Event<const PointerEventData&> onPointerClick;
    Event<const PointerEventData&> onPointerEnter;
    Event<const PointerEventData&> onPointerExit;

    void OnPointerDown(const PointerEventData& e) override { onPointerDown.raise(e); }
    void OnPointerUp(const PointerEventData& e) override { onPointerUp.raise(e); }
    void OnPointerClick(const PointerEventData& e) override { onPointerClick.raise(e); }
    void OnPointerEnter(const PointerEventData& e) override { onPointerEnter.raise(e); }
    void OnPointerExit(const PointerEventData& e) override { onPointerExit.raise(e); }
};

}  // namespace platform
