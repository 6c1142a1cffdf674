/*
 * Draws a texture, or the part uvRect picks, into the placed rectangle with the graphic's tint.
 */
#include "platform/ui/RawImage.h"

#include "platform/render/Drawable.h"
#include "platform/ui/Canvas.h"

namespace platform {

void RawImage::drawGraphic(const PlacedGraphic& placed) {
    if (!texture)
        return;
    if (uvRect == Rect{0, 0, 1, 1}) {
        Draw::texture(*texture, placed.screenRect, tint(placed));
        return;
    }
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // Fractions become texture pixels: x 0.5 in a texture 256 wide starts at 128.
    Rect src{uvRect.x * w, uvRect.y * h, uvRect.w * w, uvRect.h * h};
    Draw::textureRegion(*texture, src, placed.screenRect, tint(placed));
}

}  // namespace platform
