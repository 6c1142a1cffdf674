#pragma once
#include <functional>
#include <string>

#include "platform/core/FreshOnCopy.h"
#include "platform/render/Drawable.h"
#include "platform/render/RasterOnItsWay.h"

namespace platform {

// A picture in the world, centred on its object (or on `pivot`, 0..1 of its
// size), `size` in world units at scale 1. SVG art is rasterised at the size
// it takes on screen and again when that changes a lot.
class SpriteRenderer : public Drawable {
  public:
    SpriteRenderer() = default;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<SpriteRenderer>(*this);
    }

    // The picture: art by file path (SVG, PNG or JPEG) or a texture.
    void setArt(const std::string& path);
    void setTexture(TexturePtr tex);
    const std::string& art() const { return art_; }
    TexturePtr texture() const { return texture_; }

    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false;
    Color color;

    // The sprite's rectangle in world units, for hit tests and bounds.
    Rect worldBounds() const;
    void draw(const Camera& camera) override;

    // Makes the picture off the main thread at the size `camera` will draw
    // it, so the first frame that shows the sprite does not stall on it;
    // `done` runs on the main thread once it is in place (or not needed).
    void prepare(const Camera& camera, std::function<void()> done);

  private:
    std::string art_;
    TexturePtr texture_;
    int rasterHeight_ = 0;
    FreshOnCopy<RasterOnItsWay> onItsWay_;  // a raster being made in the background
    int lastWant_ = 0;                      // the drawn height at the last draw
    int stableDraws_ = 0;                   // draws in a row at that height
};

}  // namespace platform
