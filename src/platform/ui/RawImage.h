#pragma once
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A texture made at run time (a thumbnail, a book page, a video frame),
// stretched over the rectangle. uvRect picks the part of the texture shown,
// in 0..1 of its size, origin at its top left.
class RawImage : public ComponentOf<RawImage, Graphic> {
  public:
    TexturePtr texture;
    Rect uvRect{0, 0, 1, 1};

    void drawGraphic(const PlacedGraphic& placed) override;
};

}  // namespace platform
