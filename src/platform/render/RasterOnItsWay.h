#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace platform {

// The one raster a picture has asked ArtCache::getLater for while it goes on
// drawing the raster it has, scaled. A member of the picture that asks:
//
//   if (!onItsWay_->isFor(w, h))
//       onItsWay_->ask(art_, w, h, [this, w, h](TexturePtr t) { texture_ = std::move(t); ... });
//
// `arrived` runs, on the main thread, only for the latest ask while it is
// still wanted: a newer ask, forget() (new art) or the picture's end drops
// the answer, so `arrived` may use the picture freely. A raster that could
// not be made ends the wait without calling it, and the old picture stays.
// The answer belongs to the picture that asked, so a picture holds its
// helper in a FreshOnCopy: a copy of it (an instantiated prefab) has nothing
// on its way and asks for its own.
class RasterOnItsWay {
  public:
    RasterOnItsWay() = default;
    RasterOnItsWay(const RasterOnItsWay&) = delete;
    RasterOnItsWay& operator=(const RasterOnItsWay&) = delete;

    void ask(const std::string& art, int width, int height,
             std::function<void(TexturePtr)> arrived);
    // Nothing is on its way any more; a late answer is dropped.
    void forget();

    bool waiting() const { return wanted_->waiting; }
    // Whether the raster on its way is this size.
    bool isFor(int width, int height) const {
        return wanted_->waiting && wanted_->width == width && wanted_->height == height;
    }

  private:
    struct Wanted {
        std::uint64_t serial = 0;  // of the latest ask
        bool waiting = false;
        int width = 0, height = 0;
    };
    // Its answers hold it weakly: gone with the picture.
    std::shared_ptr<Wanted> wanted_ = std::make_shared<Wanted>();
};

}  // namespace platform
