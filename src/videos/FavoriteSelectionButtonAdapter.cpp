/*
 * Remembers its opening picture at start and swaps it with the active one; a press only runs the
 * callback.
 */
#include "videos/FavoriteSelectionButtonAdapter.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace pomtik {

// The number, the active flag and the manager are ignored, so this button loads no collection
// itself.
void FavoriteSelectionButtonAdapter::init(int, bool, VideosSceneManager*,
                                          std::function<void()> onClick) {
    onClickAction = std::move(onClick);
}

void FavoriteSelectionButtonAdapter::Start() {
    buttonImage = object().getComponent<platform::Image>();
    if (buttonImage)
        unselectedSprite = buttonImage->art();
}

void FavoriteSelectionButtonAdapter::SwithCollection() {
    if (onClickAction)
        onClickAction();
}

void FavoriteSelectionButtonAdapter::Unselect() {
    if (buttonImage)
        buttonImage->setArt(unselectedSprite);
}

void FavoriteSelectionButtonAdapter::Select() {
    if (buttonImage)
        buttonImage->setArt(activeSprite);
}

}  // namespace pomtik
