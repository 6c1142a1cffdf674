#pragma once
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

// A control that runs its click handlers when pressed and released on it.
class Button : public ComponentOf<Button, Selectable>, public IPointerClickHandler {
  public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData&) override {
        if (isActiveAndInteractable())
            onClick.raise();
    }
};

}  // namespace platform
