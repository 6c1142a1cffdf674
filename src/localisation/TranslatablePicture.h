#pragma once
#include <functional>
#include <string>

#include "localisation/LanguageSubscription.h"
#include "platform/core/Bind.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "shell/Constants.h"
#include "shell/ProjectManager.h"

namespace pomtik {

// What TranslatableImage and TranslatableSprite share: one picture per
// language on a picture element of the same object (anything with setArt),
// put there at start and at every language change. Only SwitchLanguage()
// also shows or hides the object by the language's flag.
template <class Derived, class Element>
class TranslatablePicture : public platform::ComponentOf<Derived> {
  public:
    std::string portugueseSprite;
    std::string spanishSprite;
    std::string englishSprite;
    bool hasPt = true;
    bool hasEs = true;
    bool hasEn = true;
    platform::Ref<Element> imageComponent;
    std::function<void()> changeLanguage;

    void Start() override {
        changeLanguage = platform::bindWeak(static_cast<Derived*>(this),
                                            [](Derived& picture) { picture.Refresh(); });
        changeLanguage();
        subscription_.subscribe(changeLanguage);
    }

    void OnDestroy() override { subscription_.unsubscribe(); }

    void SwitchLanguage() {
        Element* element = imageComponent.get();
        if (!element)
            return;
        bool shown = false;
        const std::string* picture = pictureFor(ProjectManager::currentLanguage(), shown);
        if (!picture)
            return;
        element->setArt(*picture);
        this->object().setActive(shown);
    }

  private:
    void Refresh() {
        imageComponent = this->object().template getComponent<Element>();
        Element* element = imageComponent.get();
        if (!element)
            return;
        bool shown = false;
        if (const std::string* picture = pictureFor(ProjectManager::currentLanguage(), shown))
            element->setArt(*picture);
    }

    // The picture of `language` and whether the object shows in it; null for
    // a code that has no picture of its own.
    const std::string* pictureFor(const std::string& language, bool& shown) const {
        if (language == Constants::Languages::PORTUGUESE) {
            shown = hasPt;
            return &portugueseSprite;
        }
        if (language == Constants::Languages::SPANISH) {
            shown = hasEs;
            return &spanishSprite;
        }
        if (language == Constants::Languages::ENGLISH) {
            shown = hasEn;
            return &englishSprite;
        }
        return nullptr;
    }

    LanguageSubscription subscription_;
};

}  // namespace pomtik
