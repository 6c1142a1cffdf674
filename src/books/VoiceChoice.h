#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Object;
class Text;
}  // namespace platform

namespace pomtik {

class BookElement;

// The voice a book's tile reads in: Pomtik's narration or, once a family has
// recorded the book, the family's voice, shown by who reads it. Shown only
// when there is a choice; the chosen voice's face is lit.
class VoiceChoice : public platform::ComponentOf<VoiceChoice> {
  public:
    platform::Ref<BookElement> tile;
    platform::Ref<platform::Object> choices;  // shown when the book is recorded
    platform::Ref<platform::Image> pomtikFace;
    platform::Ref<platform::Image> familyFace;
    platform::Ref<platform::Image> familyIcon;       // who reads, as the parent picked
    platform::Ref<platform::Object> familyNameBand;  // shown when a name was typed
    platform::Ref<platform::Text> familyName;

    void Start() override;
    void Update() override;
    void OnPomtikClicked();
    void OnFamilyClicked();

  private:
    void Refresh();
    std::string shownFor_;  // the bundle last looked at
};

}  // namespace pomtik
