#include "platform/ui/RawImage.h"

#include <cmath>

#include "platform/render/Drawable.h"
#include "platform/ui/Canvas.h"

namespace platform {

void RawImage::drawGraphic(const PlacedGraphic& placed) {
    if (!texture)
        return;
    if (uvRect == Rect{0, 0, 1, 1}) {
        // A texture made within a pixel of its place is copied at its own
        // size to whole pixels: the software renderer copies it several
        // times faster than it scales it, and it stays sharp.
        Rect dst = placed.screenRect;
        const float tw = static_cast<float>(texture->width());
        const float th = static_cast<float>(texture->height());
        if (std::abs(tw - dst.w) <= 1 && std::abs(th - dst.h) <= 1)
            dst = {std::round(dst.x + (dst.w - tw) / 2), std::round(dst.y + (dst.h - th) / 2), tw,
                   th};
        Draw::texture(*texture, dst, tint(placed));
        return;
    }
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    Rect src{uvRect.x * w, uvRect.y * h, uvRect.w * w, uvRect.h * h};
    Draw::textureRegion(*texture, src, placed.screenRect, tint(placed));
}

}  // namespace platform
