#pragma once
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Drawable.h"

namespace platform {

class Graphic;

// One element as the canvas walk found it: where it is on screen, the alpha
// of its object and the objects above it, and the clip of masks above it.
struct PlacedGraphic {
    Graphic* graphic = nullptr;
    Rect screenRect;
    Vec2 localSize;  // the element's size in canvas units, before scales
    float pixelsPerUnit = 1;
    float alpha = 1;
    std::optional<Rect> clip;
};

// The root of a tree of interface elements, drawn over the world. Its layout
// is authored at `referenceResolution` and scaled to the window: the scale
// follows the window's width (matchWidthOrHeight 0), its height (1) or a
// blend in between, on a logarithmic scale so that halving one side and
// doubling the other meet in the middle. The canvas's own rect is the whole
// screen in reference units.
class Canvas : public ComponentOf<Canvas, CanvasBase> {
  public:
    Vec2 referenceResolution{1280, 800};
    float matchWidthOrHeight = 0.5f;

    // Screen pixels per reference unit.
    float scaleFactor() const;
    // The whole screen in reference units.
    Vec2 size() const;

    void drawCanvas() override;
    // The visible elements of this canvas in draw order (tree order), as
    // drawn, or as hit tests see them (pressed controls at full size).
    void collect(std::vector<PlacedGraphic>& out, bool forHitTest = false) const;

    // The canvas an object is drawn by, or null.
    static Canvas* of(const Object& o);
    // The active canvases of the scene and the surviving objects, bottom to
    // top (sorting order, then tree order).
    static std::vector<Canvas*> activeCanvases();
};

}  // namespace platform
