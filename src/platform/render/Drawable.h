#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform {

class Camera;

// Low-level drawing on the app's renderer, in screen pixels.
struct Draw {
    static void texture(const Texture& tex, Rect dst, Color tint, float rotationDeg = 0,
                        bool flipX = false, bool flipY = false);
    static void textureRegion(const Texture& tex, Rect src, Rect dst, Color tint);
    static void fillRect(Rect r, Color c);
};

// Something a render pass draws. World drawables are placed by the main
// camera and ordered by sorting layer, then order in layer, then tree order.
class Drawable : public Component {
  public:
    int sortingLayer = 0;
    int sortingOrder = 0;
    virtual void draw(const Camera& camera) = 0;

  protected:
    Drawable() { addTraits(kDrawable); }
    Drawable(const Drawable&) = default;
};

// A canvas draws its own subtree of interface elements over the world, in
// canvas sorting order.
class CanvasBase : public Component {
  public:
    int sortingOrder = 0;
    virtual void drawCanvas() = 0;

  protected:
    CanvasBase() { addTraits(kCanvas); }
    CanvasBase(const CanvasBase&) = default;
};

}  // namespace platform
