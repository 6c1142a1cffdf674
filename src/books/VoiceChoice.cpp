/*
 * Shows and changes which voice a book's tile reads in. The choice itself lives in
 * FamilyRecording; a click writes it there and Refresh reads everything back, so the faces, icon
 * and name follow the stored state.
 */
#include "books/VoiceChoice.h"

#include "books/BookElement.h"
#include "books/FamilyRecording.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/SoundManager.h"

namespace pomtik {
namespace {

constexpr const char* kChosen = "button_face_active";
constexpr const char* kOther = "button_face";

}  // namespace

void VoiceChoice::Start() {
    Refresh();
}

// The tile's book follows the language; recordings change only in the
// reader, which another scene holds.
void VoiceChoice::Update() {
    // Looks recordings up again only when the bundle name changes, not at each update.
    if (tile && tile->GetBookBundle() != shownFor_)
        Refresh();
}

void VoiceChoice::OnPomtikClicked() {
    SoundManager::instance().PlayClickSound();
    if (tile)
        FamilyRecording::Choose(tile->GetBookBundle(), false);
    // Needed here because the bundle stays the same after a click, so Update would not notice the
    // new choice.
    Refresh();
}

void VoiceChoice::OnFamilyClicked() {
    SoundManager::instance().PlayClickSound();
    if (tile)
        FamilyRecording::Choose(tile->GetBookBundle(), true);
    Refresh();
}

void VoiceChoice::Refresh() {
    shownFor_ = tile ? tile->GetBookBundle() : std::string();
    const bool recorded = !shownFor_.empty() && FamilyRecording::HasAny(shownFor_);
    if (choices)
        choices->setActive(recorded);
    // A book without recordings counts as not chosen, so Pomtik's face is the lit one.
    const bool family = recorded && FamilyRecording::IsChosen(shownFor_);
    if (pomtikFace)
        pomtikFace->setArt(family ? kOther : kChosen);
    if (familyFace)
        familyFace->setArt(family ? kChosen : kOther);
    if (familyIcon && recorded)
        familyIcon->setArt(FamilyRecording::RecorderArt(shownFor_));
    // Without a recording the name is empty, which clears the last book's name and hides its band.
    const std::string name = recorded ? FamilyRecording::RecorderName(shownFor_) : std::string();
    if (familyName)
        familyName->text = name;
    if (familyNameBand)
        familyNameBand->setActive(!name.empty());
}

}  // namespace pomtik
