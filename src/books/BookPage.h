#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace platform {
class RawImage;
}

namespace pomtik {

// A page of the reader's strip: shows one page picture.
class BookPage : public platform::ComponentOf<BookPage> {
  public:
    platform::Ref<platform::RawImage> pageImage;

    void Init(platform::TexturePtr pageTexture);

    // Shows `texture` over the whole of `image`, cut to the image's shape
    // rather than squeezed: a page picture fills any screen.
    static void ShowTexture(platform::RawImage& image, platform::TexturePtr texture);
};

}  // namespace pomtik
