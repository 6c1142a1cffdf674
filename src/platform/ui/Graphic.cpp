/*
 * Tints by multiplication, so a channel at 1 leaves the other factor unchanged and 0 removes it.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

namespace platform {

Color Graphic::tint(const PlacedGraphic& placed) const {
    const Color& o = object().color;
    return {color.r * o.r, color.g * o.g, color.b * o.b, color.a * o.a * placed.alpha};
}

}  // namespace platform
