#pragma once
#include <functional>
#include <string>

#include "platform/core/ClockPolicy.h"
#include "platform/core/FreshOnCopy.h"
#include "platform/render/RasterOnItsWay.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A picture from the art folder, by name ("button_play"), rasterised at the
// size it is drawn. With preserveAspect the picture keeps its own shape,
// centred in the rectangle.
class Image : public ComponentOf<Image, Graphic> {
  public:
    Image() = default;
    explicit Image(std::string art) : art_(std::move(art)) {}

    void setArt(const std::string& art);
    const std::string& art() const { return art_; }
    bool preserveAspect = false;

    // The picture as last drawn (empty before the first draw or without art).
    const TexturePtr& texture() const { return texture_; }
    void drawGraphic(const PlacedGraphic& placed) override;

    // Makes the picture off the main thread at the size it has on screen now,
    // so the first frame that shows it does not stall on it; `done` runs on
    // the main thread once it is in place (or not needed).
    void prepare(std::function<void()> done);

    // Whether a new size is made on the spot or in the background: the app's
    // clock's policy unless handed another.
    void setClockPolicy(const ClockPolicy& policy) { clockPolicy_ = &policy; }
    const ClockPolicy& clockPolicy() const {
        return clockPolicy_ ? *clockPolicy_ : ClockPolicy::app();
    }

  private:
    Rect fitted(Rect r) const;

    std::string art_;
    TexturePtr texture_;
    float aspect_ = 0;  // width over height of the art, once known
    int rasterW_ = 0, rasterH_ = 0;
    int lastW_ = 0, lastH_ = 0, stableDraws_ = 0;
    FreshOnCopy<RasterOnItsWay> onItsWay_;  // a raster being made in the background
    const ClockPolicy* clockPolicy_ = nullptr;
};

}  // namespace platform
