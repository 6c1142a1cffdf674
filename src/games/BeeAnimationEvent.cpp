/*
 * Passes animation events on: hiding goes to the spawner, and the two sounds play only while sound
 * effects are enabled. Unset references are skipped.
 */
#include "games/BeeAnimationEvent.h"

#include "games/BeeSpawner.h"
#include "platform/media/AudioSource.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

void BeeAnimationEvent::Hide() {
    if (spawner)
        spawner->Hide();
}

void BeeAnimationEvent::PlayUp() {
    if (audioSourceUp && LocalStorageManager::soundEffectsEnabled())
        audioSourceUp->Play();
}

void BeeAnimationEvent::PlayDown() {
    if (audioSourceDown && LocalStorageManager::soundEffectsEnabled())
        audioSourceDown->Play();
}

}  // namespace pomtik
