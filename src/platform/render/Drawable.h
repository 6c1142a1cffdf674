#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

struct SDL_Rect;

namespace platform {

class Camera;

// Low-level drawing on the app's renderer, in screen pixels. Every pixel the
// app puts on screen goes through here: inside a render pass the calls are
// kept as the frame's draw list, so a frame can redraw just what changed.
struct Draw {
    static void texture(const Texture& tex, Rect dst, Color tint, float rotationDeg = 0,
                        bool flipX = false, bool flipY = false);
    static void textureRegion(const Texture& tex, Rect src, Rect dst, Color tint);
    static void fillRect(Rect r, Color c);
    // The whole screen in one colour (opaque), whatever the clip.
    static void clear(Color c);
    // Limits the draws that follow to `clip` (null: the whole screen).
    static void setClip(const SDL_Rect* clip);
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
