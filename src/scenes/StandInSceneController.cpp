/*
 * Passes NavigateBack to the navigator's back handling on every update.
 */
#include "scenes/StandInSceneController.h"

#include "shell/Navigator.h"

namespace pomtik {

void StandInSceneController::Update() {
    Navigator::HandleBack(&Navigator::NavigateBack);
}

}  // namespace pomtik
