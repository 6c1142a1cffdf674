#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
}

namespace pomtik {

// On the intro's animated character: its walk-in ends by zooming the camera.
class CharacterAnimationEvents : public platform::ComponentOf<CharacterAnimationEvents> {
  public:
    platform::Ref<platform::Animator> cameraAnimator;
    void OnIntroAnimationEnd();
};

}  // namespace pomtik
