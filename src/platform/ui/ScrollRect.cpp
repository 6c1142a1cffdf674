#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Modal.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get(object()))
        return v;
    return RectTransform::of(object());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A new press stops a running glide even if it never becomes a drag.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* c = content();
    if (!c || !enabled)
        return;
    dragging_ = true;
    // From where the finger went down, so the content stays under it rather
    // than lagging by the drag threshold.
    pointerStart_ = e.pressPosition;
    contentStart_ = c->anchoredPosition();
    lastPosition_ = contentStart_;
    velocity_ = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* c = content();
    if (!dragging_ || !c)
        return;
    // Pointer pixels become units of the content's position: at 2 pixels per unit, 30 pixels down
    // is -15 in y. A zero scale gives no movement instead of a division by zero.
    Vec2 ppu = c->parentPixelsPerUnit();
    Vec2 moved = e.position - pointerStart_;
    // Screen y grows downwards, canvas y upwards.
    Vec2 offset{ppu.x != 0 ? moved.x / ppu.x : 0, ppu.y != 0 ? -moved.y / ppu.y : 0};
    // Starting from the current position leaves an axis that does not scroll untouched.
    Vec2 p = c->anchoredPosition();
    if (horizontal)
        p.x = contentStart_.x + offset.x;
    if (vertical)
        p.y = contentStart_.y + offset.y;
    c->setAnchoredPosition(p);
    clampContent();
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::clampContent() {
    if (RectTransform* c = content())
        c->setAnchoredPosition(c->anchoredPosition() + outOfBounds());
}

Vec2 ScrollRect::outOfBounds() const {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v)
        return {};
    // Compared on screen, because content and viewport need not share a parent or a scale.
    Rect cr = c->screenRect(), vr = v->screenRect();
    Vec2 ppu = c->parentPixelsPerUnit();
    // In screen pixels first: how far the content must move right and down.
    auto axis = [](float cStart, float cSize, float vStart, float vSize) {
        // Small content, or a gap before it, is aligned to the viewport's start: content at 120
        // and viewport at 100 gives -20.
        if (cSize <= vSize || cStart > vStart)
            return vStart - cStart;
        // A gap after the content closes the same way: content from 0 to 250 in a viewport from
        // 100 to 300 moves by 50.
        if (cStart + cSize < vStart + vSize)
            return vStart + vSize - (cStart + cSize);
        return 0.0f;
    };
    float dx = horizontal ? axis(cr.x, cr.w, vr.x, vr.w) : 0;
    float dy = vertical ? axis(cr.y, cr.h, vr.y, vr.h) : 0;
    return {ppu.x != 0 ? dx / ppu.x : 0, ppu.y != 0 ? -dy / ppu.y : 0};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    float dt = static_cast<float>(Time::deltaTime());
    // A glide under an open dialog waits there until the dialog closes.
    if (!c || dt <= 0 || Modal::covers(object()))
        return;
    Vec2 p = c->anchoredPosition();
    if (dragging_) {
        // Smoothed, so one jerky frame does not fling the content.
        Vec2 now = (p - lastPosition_) / dt;
        velocity_ = Vec2::lerp(velocity_, now, std::min(1.0f, dt * 10));
        lastPosition_ = p;
        return;
    }
    if (!inertia || (velocity_.x == 0 && velocity_.y == 0))
        return;
    c->setAnchoredPosition(p + velocity_ * dt);
    Vec2 fix = outOfBounds();
    c->setAnchoredPosition(c->anchoredPosition() + fix);
    float keep = std::pow(decelerationRate, dt);
    velocity_ = velocity_ * keep;
    if (fix.x != 0 || std::abs(velocity_.x) < 1)
        velocity_.x = 0;
    if (fix.y != 0 || std::abs(velocity_.y) < 1)
        velocity_.y = 0;
}

}  // namespace platform
