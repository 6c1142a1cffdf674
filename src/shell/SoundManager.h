#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
class AudioClip;
}  // namespace platform

namespace pomtik {

// The shared sounds: background music across scenes, the click, the error
// sound, and two channels for clips chosen by the caller. The music and
// effects preferences apply to the fixed sounds only.
class SoundManager : public platform::ComponentOf<SoundManager> {
  public:
    static SoundManager& instance();

    platform::Ref<platform::AudioSource> backgroundSound;
    platform::Ref<platform::AudioSource> clickSound;
    platform::Ref<platform::AudioSource> errorSound;
    platform::Ref<platform::AudioSource> generalBackgroundAudioSource;
    platform::Ref<platform::AudioSource> generalEffectAudioSource;

    void Start() override;
    void OnDestroy() override;

    void PlayBackgroundMusic();
    void StopBackgroundMusic();
    void PlayClickSound();
    void PlayErrorSound();
    void PlayClip(std::shared_ptr<platform::AudioClip> clip, bool loop);
    void StopClip();
    void PlayEffect(std::shared_ptr<platform::AudioClip> clip);
};

}  // namespace pomtik
