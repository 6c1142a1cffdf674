/*
 * Crops a page picture to its image's shape by choosing which part of the texture is drawn.
 */
#include "books/BookPage.h"

#include <utility>

#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace pomtik {

void BookPage::Init(platform::TexturePtr pageTexture) {
    if (pageImage)
        ShowTexture(*pageImage, std::move(pageTexture));
}

void BookPage::ShowTexture(platform::RawImage& image, platform::TexturePtr texture) {
    // The reader shows one page after another in the same image, so the last picture's crop is
    // cleared first.
    image.uvRect = {0, 0, 1, 1};
    const platform::RectTransform* rect = platform::RectTransform::of(image.object());
    if (texture && rect && texture->width() > 0 && texture->height() > 0) {
        const platform::Vec2 size = rect->size();
        const float pictureRatio = float(texture->width()) / float(texture->height());
        // A box without height counts as having the picture's shape, which avoids a division by
        // zero.
        const float boxRatio = size.y > 0 ? size.x / size.y : pictureRatio;
        if (boxRatio > pictureRatio) {
            // An 800x600 picture in a 1600x900 box: 1.333 / 1.778 = 0.75 of the height shows, with
            // 0.125 cut at top and bottom.
            const float shown = pictureRatio / boxRatio;  // share of the height
            image.uvRect = {0, (1 - shown) / 2, 1, shown};
        } else if (boxRatio < pictureRatio) {
            const float shown = boxRatio / pictureRatio;  // share of the width
            image.uvRect = {(1 - shown) / 2, 0, shown, 1};
        }
    }
    image.texture = std::move(texture);
}

}  // namespace pomtik
