/*
 * Tracks whether a pointer is down on the control and inside it, and shows the combination as a
 * scale on its RectTransform. The handlers change the two flags and then call showPress(), which
 * derives the scale from them afresh.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Object.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// A copy starts unpressed, whatever its template was doing.
Selectable::Selectable(const Selectable& o)
    : Component(o),
      interactable(o.interactable),
      disabledAlpha(o.disabledAlpha),
      pressedScale(o.pressedScale) {}

void Selectable::Select() {
    EventSystem::instance().setSelectedGameObject(&object());
}

bool Selectable::isSelected() const {
    return EventSystem::instance().currentSelectedGameObject() == &object();
}

bool Selectable::isActiveAndInteractable() const {
    return enabled && interactable && object().activeInHierarchy();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!isActiveAndInteractable())
        return;
    pointerDown_ = true;
    showPress();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Cleared without asking whether the control is interactable, so one switched off mid-press
    // does not stay pressed.
    pointerDown_ = false;
    showPress();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    showPress();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    // The down flag stays, so sliding off restores the size and sliding back shrinks it again.
    pointerInside_ = false;
    showPress();
}

void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
    showPress();
}

void Selectable::showPress() {
    // Writes feedbackScale and leaves localScale to animations. Running every LateUpdate as well,
    // it picks up a change of interactable during a press.
    if (RectTransform* rt = RectTransform::of(object()))
        rt->feedbackScale = isPressed() && interactable ? pressedScale : 1;
}

}  // namespace platform
