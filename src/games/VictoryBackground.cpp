/*
 * Shows the panel with its sound and a random colour, then starts the caller's follow-up routine
 * on the panel itself. Activation comes before that start, since the panel's object is what
 * carries the routine.
 */
#include "games/VictoryBackground.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

platform::Routine VictoryBackground::ShowVictoryBackground(
    std::function<platform::Routine()> onFinish) {
    if (!audioSource)
        audioSource = object().getComponent<platform::AudioSource>();
    PlayIfMusicOn();
    if (!backgroundColors.empty() && backgorundColorImage) {
        // With four colours the index must be 0 to 3, so this relies on Range leaving out its
        // upper bound.
        const int pick = platform::Random::Range(0, static_cast<int>(backgroundColors.size()));
        backgorundColorImage->color = backgroundColors[pick];
    }
    object().setActive(true);
    if (onFinish)
        platform::startRoutine(object(), onFinish());
    co_await platform::NextFrame();
}

void VictoryBackground::HidePanel() {
    object().setActive(false);
}

void VictoryBackground::OnEnable() {
    // The panel's first showing starts its sound once more, from the top.
    if (activatedBefore_)
        return;
    // Used up by the first enabling even if no sound plays then.
    activatedBefore_ = true;
    PlayIfMusicOn();
}

void VictoryBackground::PlayIfMusicOn() {
    if (audioSource && LocalStorageManager::backgroundMusicEnabled())
        audioSource->Play();
}

}  // namespace pomtik
