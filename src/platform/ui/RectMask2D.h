#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiTraits.h"

namespace platform {

// Clips everything below its object to its object's rectangle, for drawing
// and for pointers alike: a scroll view's viewport carries one so that tiles
// scrolled out of sight can neither be seen nor tapped.
class RectMask2D : public ComponentOf<RectMask2D> {
  public:
    RectMask2D() { addTraits(ui_traits::kRectMask); }
};

}  // namespace platform
