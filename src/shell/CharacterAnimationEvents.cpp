/*
 * Triggers the camera's zoom once the character's animation ends; without a camera animator
 * nothing happens.
 */
#include "shell/CharacterAnimationEvents.h"

#include "platform/anim/Animator.h"
#include "shell/IntroSceneManager.h"

namespace pomtik {

void CharacterAnimationEvents::OnIntroAnimationEnd() {
    if (auto* camera = cameraAnimator.get())
        camera->SetTrigger(IntroAnimatorConstants::TRIGGER_ZOOM_IN);
}

}  // namespace pomtik
