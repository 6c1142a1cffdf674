#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiTraits.h"

namespace platform {

class Canvas;

// Where an interface element sits inside its parent's rectangle.
//
// Canvas space is measured in reference units (the canvas's layout size) with
// y pointing up, origin at the parent's bottom left, as in most layout tools:
// anchor (0, 0) is the parent's bottom-left corner, (1, 1) its top right.
// Equal anchors pin the element to a point; different anchors stretch it with
// the parent. The element's size is the anchors' span plus `sizeDelta`; its
// pivot sits at the anchors' reference point plus the anchored position.
//
// The anchored position is the object's localPosition, so tweens, animators
// and code that move an object move interface elements the same way. The
// object's localScale scales the element around its pivot (rotation is not
// used by interface elements). screenRect() is in screen pixels with the
// origin at the top left and y down, like everything else on screen.
//
// The screen's safe area (Screen::safeInsets) is where a canvas places its
// parts: an element pinned to a point of the canvas, or of an element that
// covers the whole canvas as it does, anchors to the safe rectangle, while
// an element stretched over both axes (a backdrop, a dim) runs to the edges.
//
// An object inside a canvas without a RectTransform fills its parent's rect.
class RectTransform final : public ComponentOf<RectTransform> {
  public:
    RectTransform() { addTraits(ui_traits::kRectTransform); }

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    // Extra scale around the pivot on top of localScale, for press feedback.
    float feedbackScale = 1;
    // Set: the element shrinks (it never grows) to fit, with this margin on
    // every side, inside the rectangle it anchors to (the safe one where
    // there is one), round its anchor point. A dialog authored for a tablet
    // keeps its look on a low phone screen this way.
    std::optional<float> fitMargin{};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    // The element's own rectangle in canvas units, relative to its pivot
    // (x and y are the bottom-left corner's offset from the pivot).
    Rect rect() const;
    Vec2 size() const {
        Rect r = rect();
        return {r.w, r.h};
    }
    // Sets sizeDelta so that the element takes `size` under its current anchors.
    void setSize(Vec2 size);
    // Anchors at the parent's corners, no margins: the element fills its parent.
    void stretchToParent();
    // The element on screen, in pixels (origin top left, y down).
    Rect screenRect() const;
    // Screen pixels per unit of anchoredPosition (the canvas scale times the
    // parents' scales), to turn pointer movement into a position change.
    Vec2 parentPixelsPerUnit() const;

    // Only a RectTransform carries its trait, so no type test is needed.
    static RectTransform* of(const Object& o) {
        if (!(o.componentTraits() & ui_traits::kRectTransform))
            return nullptr;
        for (size_t i = 0; i < o.componentCount(); ++i)
            if (o.componentTraitsAt(i) & ui_traits::kRectTransform)
                return static_cast<RectTransform*>(o.component(i));
        return nullptr;
    }
    // The screen rectangle of any object inside a canvas.
    static Rect screenRectOf(const Object& o);
};

// How an object's local rectangle maps to canvas space: canvas point =
// origin + local * scale. The canvas walk places each object from its
// parent's placement; queries from outside build the chain from the root.
struct RectPlacement {
    Vec2 origin;
    Vec2 scale{1, 1};
    Rect local;               // the object's rect relative to its pivot
    float pixelsPerUnit = 1;  // the canvas scale factor
    float screenHeight = 0;   // to flip canvas y (up) into screen y (down)
    // Whether pressed controls shrink. Hit tests place them at full size, so
    // a press near a button's edge still ends on the button once it shrinks.
    bool pressFeedback = true;
    // The safe rectangle in this object's local coordinates, when the object
    // covers the whole canvas (the canvas root and full fills of it).
    std::optional<Rect> safe{};

    static RectPlacement root(const Canvas* canvas);
    RectPlacement child(const Object& o) const;
    Rect screenRect() const;
};

RectPlacement placementOf(const Object& o);

}  // namespace platform
