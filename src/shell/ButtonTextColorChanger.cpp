#include "shell/ButtonTextColorChanger.h"

#include <typeinfo>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace pomtik {

namespace {
// The plain text element of an object; a rich text element is not one.
platform::Text* plainTextOf(const platform::Object& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        platform::Component* c = o.component(i);
        if (typeid(*c) == typeid(platform::Text))
            return static_cast<platform::Text*>(c);
    }
    return nullptr;
}
}  // namespace

void ButtonTextColorChanger::Start() {
    text = plainTextOf(object());
}

void ButtonTextColorChanger::OnPointerEnter(const platform::PointerEventData&) {
    if (auto* label = text.get())
        label->color = highlightColor;
}

void ButtonTextColorChanger::OnPointerExit(const platform::PointerEventData&) {
    if (auto* label = text.get())
        label->color = normalColor;
}

}  // namespace pomtik
