/*
 * Matches each late raster to the ask it answers through a serial number shared with the callback,
 * so outdated answers fall away without any cancelling.
 */
#include "platform/render/RasterOnItsWay.h"

#include <utility>

#include "platform/render/ArtCache.h"

namespace platform {

void RasterOnItsWay::ask(const std::string& art, int width, int height,
                         std::function<void(TexturePtr)> arrived) {
    Wanted& wanted = *wanted_;
    ++wanted.serial;
    wanted.waiting = true;
    wanted.width = width;
    wanted.height = height;
    std::weak_ptr<Wanted> asker = wanted_;
    ArtCache::getLater(art, width, height,
                       [asker, serial = wanted.serial, arrived = std::move(arrived)](TexturePtr t) {
                           const auto wanted = asker.lock();
                           // After two asks the serial is 2, so the answer carrying 1 stops here.
                           if (!wanted || !wanted->waiting || wanted->serial != serial)
                               return;
                           // Cleared before the call, since arrived may ask again and that new
                           // wait must survive.
                           wanted->waiting = false;
                           if (t)
                               arrived(std::move(t));
                       });
}

void RasterOnItsWay::forget() {
    ++wanted_->serial;
    wanted_->waiting = false;
}

}  // namespace platform
