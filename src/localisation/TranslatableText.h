#pragma once
#include <functional>

#include "localisation/LanguageSubscription.h"
#include "localisation/Strings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
class RichText;
}  // namespace platform

namespace pomtik {

// Fills the text elements of its object with the text of one key, and again
// at every language change. An object may carry a plain text element, a rich
// one or both; each one present gets the text.
class TranslatableText : public platform::ComponentOf<TranslatableText> {
  public:
    Strings::StringEnum translatableText = Strings::StringEnum::videos;
    bool allCaps = false;
    platform::Ref<platform::Text> textComponent;
    platform::Ref<platform::RichText> textMeshComponent;
    std::function<void()> changeLanguage;

    void Start() override;
    void OnDestroy() override;
    void SwitchLanguage();

  private:
    void Refresh();
    LanguageSubscription subscription_;
};

}  // namespace pomtik
