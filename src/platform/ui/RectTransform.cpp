/*
 * Works out where interface elements land on screen from their anchors, pivot, size and scale. A
 * placement starts at the canvas or screen root and is handed down one object at a time through
 * RectPlacement::child. Queries on a single element rebuild that chain through its parents on
 * every call and cache nothing, so a changed anchor, size or position shows in the next query.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"

namespace platform {

Vec2 RectTransform::anchoredPosition() const {
    return object().localPosition;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    object().localPosition = p;
}

namespace {
Rect parentLocalRect(const Object& o) {
    return o.parent() ? placementOf(*o.parent()).local : RectPlacement::root(nullptr).local;
}
}  // namespace

Rect RectTransform::rect() const {
    return placementOf(object()).local;
}

// Inverts the size rule in RectPlacement::child: with anchors 0 to 1 on both axes in a parent 800
// wide, asking for 700 stores -100, while equal anchors store the size itself.
void RectTransform::setSize(Vec2 size) {
    Rect p = parentLocalRect(object());
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * p.w,
                 size.y - (anchorMax.y - anchorMin.y) * p.h};
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    setAnchoredPosition({0, 0});
}

Rect RectTransform::screenRect() const {
    return placementOf(object()).screenRect();
}

Rect RectTransform::screenRectOf(const Object& o) {
    return placementOf(o).screenRect();
}

Vec2 RectTransform::parentPixelsPerUnit() const {
    RectPlacement p =
        object().parent() ? placementOf(*object().parent()) : RectPlacement::root(nullptr);
    // The element's own scale is left out, since its position is measured in its parent's units.
    return p.scale * p.pixelsPerUnit;
}

RectPlacement RectPlacement::root(const Canvas* canvas) {
    RectPlacement p;
    p.screenHeight = static_cast<float>(Screen::height());
    p.pixelsPerUnit = canvas ? canvas->scaleFactor() : 1;
    Vec2 size = canvas ? canvas->size() : Vec2{static_cast<float>(Screen::width()), p.screenHeight};
    p.local = {0, 0, size.x, size.y};
    if (canvas) {
        const Screen::Insets in = Screen::safeInsets();
        const float s = p.pixelsPerUnit;
        // Insets are in pixels: at scale factor 2, a left inset of 40 moves the safe edge in by 20
        // units. Canvas y starts at the bottom, hence in.bottom.
        p.safe = Rect{in.left / s, in.bottom / s, std::max(0.0f, size.x - (in.left + in.right) / s),
                      std::max(0.0f, size.y - (in.top + in.bottom) / s)};
    }
    return p;
}

RectPlacement RectPlacement::child(const Object& o) const {
    // A canvas inside another lays out from the screen, as a root does.
    if (o.componentTraits() & Component::kCanvas)
        if (const Canvas* c = o.getComponent<Canvas>()) {
            RectPlacement p = root(c);
            p.pressFeedback = pressFeedback;
            return p;
        }
    const RectTransform* rt = RectTransform::of(o);
    if (!rt)
        return *this;
    // Stretching along one axis only still counts as pinned, so such an element uses the safe
    // rectangle.
    const bool stretched = rt->anchorMin.x != rt->anchorMax.x && rt->anchorMin.y != rt->anchorMax.y;
    const Rect& parent = stretched || !safe ? local : *safe;
    Vec2 size{(rt->anchorMax.x - rt->anchorMin.x) * parent.w + rt->sizeDelta.x,
              (rt->anchorMax.y - rt->anchorMin.y) * parent.h + rt->sizeDelta.y};
    Vec2 lo{parent.x + rt->anchorMin.x * parent.w, parent.y + rt->anchorMin.y * parent.h};
    Vec2 hi{parent.x + rt->anchorMax.x * parent.w, parent.y + rt->anchorMax.y * parent.h};
    Vec2 pivotInParent{lo.x + (hi.x - lo.x) * rt->pivot.x, lo.y + (hi.y - lo.y) * rt->pivot.y};
    Vec2 anchorPoint = pivotInParent;
    pivotInParent += o.localPosition;

    float fit = 1;
    if (rt->fitMargin && size.x > 0 && size.y > 0) {
        // Room on each side of the anchor point, so an element off the
        // centre still ends inside.
        const Rect& frame = safe ? *safe : local;
        const float m = *rt->fitMargin;
        const float left = anchorPoint.x - frame.x - m,
                    right = frame.x + frame.w - anchorPoint.x - m;
        const float below = anchorPoint.y - frame.y - m,
                    above = frame.y + frame.h - anchorPoint.y - m;
        // The shorter side counts twice: in a frame 1000 wide with the anchor at 600 and a margin
        // of 20, the sides are 580 and 380, so w is 760 and an element 950 wide gets 0.8.
        const float w = 2 * std::max(0.0f, std::min(left, right));
        const float h = 2 * std::max(0.0f, std::min(below, above));
        fit = std::min({1.0f, w / size.x, h / size.y});
    }

    RectPlacement p = *this;
    // Uses the parent's scale, so the element's own scaling leaves its pivot in place.
    p.origin = origin + pivotInParent * scale;
    p.scale = scale * o.localScale * (pressFeedback ? rt->feedbackScale : 1.0f) * fit;
    p.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    // A full fill of a whole-canvas element covers the canvas too.
    p.safe.reset();
    // An offset, a size change or a net change of scale, press feedback included, drops the safe
    // rectangle, and children then anchor to the plain one.
    if (safe && stretched && p.scale == scale && rt->anchorMin == Vec2{0, 0} &&
        rt->anchorMax == Vec2{1, 1} && rt->sizeDelta == Vec2{0, 0} && o.localPosition == Vec2{0, 0})
        p.safe = Rect{safe->x - pivotInParent.x, safe->y - pivotInParent.y, safe->w, safe->h};
    return p;
}

Rect RectPlacement::screenRect() const {
    Vec2 a = origin + Vec2{local.x, local.y} * scale;
    Vec2 b = origin + Vec2{local.x + local.w, local.y + local.h} * scale;
    // A negative scale swaps the corners, so they are sorted first; y1, the upper edge in canvas
    // space, then becomes the top on screen.
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    float s = pixelsPerUnit;
    return {x0 * s, screenHeight - y1 * s, (x1 - x0) * s, (y1 - y0) * s};
}

RectPlacement placementOf(const Object& o) {
    if (!o.parent())
        return RectPlacement::root(nullptr).child(o);
    return placementOf(*o.parent()).child(o);
}

}  // namespace platform
