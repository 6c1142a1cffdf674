/*
 * Holds the on/off state and mirrors it in the image's art and the graphic's visibility; both
 * setters end in show.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Image.h"

namespace platform {

void Toggle::setIsOn(bool on) {
    // Setting the current state again raises nothing, so a listener that repeats the value cannot
    // loop.
    if (on == isOn_)
        return;
    setIsOnWithoutNotify(on);
    onValueChanged.raise(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    show();
}

Image* Toggle::targetImage() const {
    if (Image* i = image_.get(object()))
        return i;
    return object().getComponent<Image>();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (isActiveAndInteractable())
        setIsOn(!isOn_);
}

void Toggle::show() {
    if (Image* image = targetImage()) {
        const std::string& art = isOn_ ? onArt : offArt;
        if (!art.empty())
            image->setArt(art);
    }
    if (Object* g = graphic())
        g->setActive(isOn_);
}

}  // namespace platform
