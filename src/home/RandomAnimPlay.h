#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Animator;
}

namespace pomtik {

// Fires "Play" on its object's animator again and again, 2 to 6 seconds
// apart, so idle things of a scene come alive now and then.
class RandomAnimPlay : public platform::ComponentOf<RandomAnimPlay> {
  public:
    static constexpr const char* TRIGGER_PLAY = "Play";
    static constexpr float MIN_INTERVAL = 2;
    static constexpr float MAX_INTERVAL = 6;

    platform::Ref<platform::Animator> animator;

    void Start() override;

  private:
    platform::Routine PlayAtRandom();
};

}  // namespace pomtik
