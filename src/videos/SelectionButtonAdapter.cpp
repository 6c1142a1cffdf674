/*
 * Swaps a button's picture between the art it had at start and the active art, and passes a press
 * on to its action; without an image, the picture calls do nothing.
 */
#include "videos/SelectionButtonAdapter.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace pomtik {

void SelectionButtonAdapter::Start() {
    buttonImage = object().getComponent<platform::Image>();
    if (!buttonImage)
        return;
    unselectedSprite = buttonImage->art();
    if (startsSelected())
        buttonImage->setArt(activeSprite);
}

void SelectionButtonAdapter::SwithCollection() {
    if (onClickAction)
        onClickAction();
}

void SelectionButtonAdapter::Unselect() {
    if (buttonImage)
        buttonImage->setArt(unselectedSprite);
}

void SelectionButtonAdapter::Select() {
    if (buttonImage)
        buttonImage->setArt(activeSprite);
}

}  // namespace pomtik
