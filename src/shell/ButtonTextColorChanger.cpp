/*
 * Looks the label up once in Start, then recolours it on pointer events; while the reference is
 * empty they do nothing.
 */
#include "shell/ButtonTextColorChanger.h"

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace pomtik {

void ButtonTextColorChanger::Start() {
    text = platform::Text::plainOf(object());
}

void ButtonTextColorChanger::OnPointerEnter(const platform::PointerEventData&) {
    if (auto* label = text.get())
        label->color = highlightColor;
}

void ButtonTextColorChanger::OnPointerExit(const platform::PointerEventData&) {
    // Sets normalColor, not the colour seen before entering.
    if (auto* label = text.get())
        label->color = normalColor;
}

}  // namespace pomtik
