#pragma once
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTraits.h"

namespace platform {

// Base of the controls a child presses (button, toggle, slider). A control
// that is not interactable ignores pointers and is drawn, with everything on
// it, at `disabledAlpha`; a pressed one shrinks a little around its pivot so
// the finger feels it went in.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    bool interactable = true;
    float disabledAlpha = 0.4f;
    float pressedScale = 0.92f;

    bool isPressed() const { return pointerDown_ && pointerInside_; }
    // Takes the selection focus of the event system.
    void Select();
    bool isSelected() const;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerEnter(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;
    void OnDisable() override;
    void LateUpdate() override { showPress(); }

  protected:
    Selectable() { addTraits(kPointerTarget | ui_traits::kSelectable); }
    Selectable(const Selectable& o);
    bool isActiveAndInteractable() const;

  private:
    void showPress();
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace platform
