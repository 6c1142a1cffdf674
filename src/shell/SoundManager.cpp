/*
 * Plays the app's sounds through one component that is kept across scene loads. Start registers it
 * as the live instance, adds the two general sources and starts the music; instance() creates a
 * host when none is registered. The fixed sounds ask the preferences on each call, so a changed
 * setting counts from the next one.
 */
#include "shell/SoundManager.h"

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/media/AudioSource.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

SoundManager& SoundManager::instance() {
    auto& live = platform::live<SoundManager>();
    if (!live) {
        platform::Object* host = platform::Object::create("SoundManager");
        // A component made here has no music, click or error source assigned, and those calls pass
        // silently until one is set.
        live = host->addComponent<SoundManager>();
    }
    return *live;
}

void SoundManager::Start() {
    platform::Object::DontDestroyOnLoad(&object());
    platform::live<SoundManager>() = this;
    generalBackgroundAudioSource = object().addComponent<platform::AudioSource>();
    generalEffectAudioSource = object().addComponent<platform::AudioSource>();
    PlayBackgroundMusic();
}

void SoundManager::OnDestroy() {
    // Another instance may have registered itself since, and its entry must survive this one's
    // end.
    if (auto& live = platform::live<SoundManager>(); live.get() == this)
        live.reset();
}

void SoundManager::PlayBackgroundMusic() {
    if (!LocalStorageManager::backgroundMusicEnabled())
        return;
    // Music already playing is left to run on.
    if (auto* music = backgroundSound.get(); music && !music->isPlaying())
        music->Play();
}

void SoundManager::StopBackgroundMusic() {
    if (auto* music = backgroundSound.get())
        music->Stop();
}

void SoundManager::PlayClickSound() {
    if (!LocalStorageManager::soundEffectsEnabled())
        return;
    if (auto* click = clickSound.get())
        click->Play();
}

void SoundManager::PlayErrorSound() {
    if (!LocalStorageManager::soundEffectsEnabled())
        return;
    if (auto* error = errorSound.get())
        error->Play();
}

void SoundManager::PlayClip(std::shared_ptr<platform::AudioClip> clip, bool loop) {
    // Created in Start; an earlier call is dropped, not queued.
    auto* source = generalBackgroundAudioSource.get();
    if (!source)
        return;
    source->clip = std::move(clip);
    source->loop = loop;
    source->Play();
}

void SoundManager::StopClip() {
    if (auto* source = generalBackgroundAudioSource.get())
        source->Stop();
}

void SoundManager::PlayEffect(std::shared_ptr<platform::AudioClip> clip) {
    auto* source = generalEffectAudioSource.get();
    if (!source)
        return;
    source->clip = std::move(clip);
    source->Play();
}

}  // namespace pomtik
