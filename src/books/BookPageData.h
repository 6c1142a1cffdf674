#pragma once
#include <utility>
#include <vector>

#include "books/PageDrawing.h"
#include "books/ReadAlong.h"

#include "platform/media/AudioClip.h"
#include "platform/render/Texture.h"

namespace pomtik {

// What one page of a book needs on screen and in the ear; either may be
// missing (a page without picture or a silent page).
class BookPageData {
  public:
    BookPageData() = default;
    BookPageData(platform::TexturePtr texture, platform::AudioClipPtr clip)
        : texture(std::move(texture)), clip(std::move(clip)) {}

    platform::TexturePtr texture;
    platform::AudioClipPtr clip;
    // When each subtitle word is heard in `clip`; empty when the book came
    // without timing files (its words are then never lit).
    std::vector<WordTime> wordTimes;
    // Where the picture is drawn; empty without a picture.
    PageDrawing drawing;
};

}  // namespace pomtik
