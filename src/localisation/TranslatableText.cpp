/*
 * Writes the translation of one key into the text elements on the component's object, once at
 * start and again through the language subscription, which is dropped on destruction.
 */
#include "localisation/TranslatableText.h"

#include <string>

#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace pomtik {

void TranslatableText::Start() {
    changeLanguage = platform::bindWeak(this, &TranslatableText::Refresh);
    // Run once by hand, because the subscription only reports later changes.
    changeLanguage();
    subscription_.subscribe(changeLanguage);
}

void TranslatableText::OnDestroy() {
    subscription_.unsubscribe();
}

void TranslatableText::SwitchLanguage() {
    Refresh();
}

void TranslatableText::Refresh() {
    std::string value = Strings::GetTranslation(translatableText);
    if (allCaps)
        value = platform::toUpperUtf8(value);
    // Both elements are looked up at every refresh, so one added or removed since the last is
    // handled.
    textComponent = platform::Text::plainOf(object());
    if (platform::Text* plain = textComponent.get())
        plain->text = value;
    textMeshComponent = object().getComponent<platform::RichText>();
    if (platform::RichText* rich = textMeshComponent.get())
        rich->text = value;
}

}  // namespace pomtik
