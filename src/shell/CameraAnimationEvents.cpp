/*
 * Passes the camera animation's end on to the intro's shared manager.
 */
#include "shell/CameraAnimationEvents.h"

#include "shell/IntroSceneManager.h"

namespace pomtik {

void CameraAnimationEvents::OnCameraAnimationEnd() {
    IntroSceneManager::Instance().OnIntroAnimationEnd();
}

}  // namespace pomtik
