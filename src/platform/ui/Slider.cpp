/*
 * Turns pointer positions into a value from 0 to 1 and moves the fill and handle anchors to match.
 * held_ links press, drag and release, so onPointerUp is raised once for each accepted press.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace platform {

void Slider::setValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Compared after clamping, so setting 1.5 on a full slider raises nothing.
    if (v == value_)
        return;
    setValueWithoutNotify(v);
    onValueChanged.raise(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = std::clamp(v, 0.0f, 1.0f);
    show();
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!isActiveAndInteractable())
        return;
    held_ = true;
    onPointerDown.raise();
    follow(e.position);
}

void Slider::OnPointerUp(const PointerEventData& e) {
    Selectable::OnPointerUp(e);
    // Only held_ is checked, so a slider made non-interactable mid-press still reports its
    // release.
    if (!held_)
        return;
    held_ = false;
    onPointerUp.raise();
}

void Slider::OnDisable() {
    Selectable::OnDisable();
    if (!held_)
        return;
    // Cleared before raising, so a later pointer-up does not report the release twice.
    held_ = false;
    onPointerUp.raise();
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    e.useDragThreshold = false;
}

void Slider::OnDrag(const PointerEventData& e) {
    if (held_ && isActiveAndInteractable())
        follow(e.position);
}

void Slider::follow(Vec2 p) {
    RectTransform* track = track_.get(object());
    Rect r = track ? track->screenRect() : RectTransform::screenRectOf(object());
    // On a track from 100 to 300, x 150 gives 0.25; points beyond the ends are clamped by
    // setValue.
    if (r.w > 0)
        setValue((p.x - r.x) / r.w);
}

void Slider::show() {
    if (RectTransform* fill = fill_.get(object())) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = value_;
    }
    if (RectTransform* handle = handle_.get(object()))
        handle->anchorMin.x = handle->anchorMax.x = value_;
}

}  // namespace platform
