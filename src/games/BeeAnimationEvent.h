#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
}

namespace pomtik {

class BeeSpawner;

// What a hiding place's animations call: the bee has gone back, and the
// sounds of coming out and going back.
class BeeAnimationEvent : public platform::ComponentOf<BeeAnimationEvent> {
  public:
    platform::Ref<BeeSpawner> spawner;
    platform::Ref<platform::AudioSource> audioSourceUp;
    platform::Ref<platform::AudioSource> audioSourceDown;

    void Hide();
    void PlayUp();
    void PlayDown();
};

}  // namespace pomtik
