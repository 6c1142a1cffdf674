/*
 * Sends both arrows through MoveTo, which starts a 0.6-second tween to the stop's position.
 * Without a stop the camera stays put, but navigation is still unlocked.
 */
#include "home/CameraMovement.h"

#include "home/HomeSceneManager.h"
#include "platform/anim/Tween.h"
#include "platform/core/Object.h"

namespace pomtik {

void CameraMovement::MoveLeft() {
    MoveTo(leftSnapPosition);
}

void CameraMovement::MoveRight() {
    MoveTo(rightSnapPosition);
}

void CameraMovement::MoveTo(const platform::Ref<platform::Object>& stop) {
    if (stop)
        platform::Tween::MoveTo(object(), stop->worldPosition(), MOVE_TIME);
    // At once, not when the camera arrives.
    if (sceneManager)
        sceneManager->setNavigationLocked(false);
}

}  // namespace pomtik
