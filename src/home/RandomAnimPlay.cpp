#include "home/RandomAnimPlay.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace pomtik {

void RandomAnimPlay::Start() {
    animator = object().getComponent<platform::Animator>();
    platform::startRoutine(object(), PlayAtRandom());
}

platform::Routine RandomAnimPlay::PlayAtRandom() {
    // The routine stops with the object, so `this` outlives every wait.
    for (;;) {
        co_await platform::Wait(platform::Random::Range(MIN_INTERVAL, MAX_INTERVAL));
        if (animator)
            animator->SetTrigger(TRIGGER_PLAY);
    }
}

}  // namespace pomtik
