/*
 * Forwards a back click to Navigator's static function, keeping no state.
 */
#include "shell/BackController.h"

#include "shell/Navigator.h"

namespace pomtik {

void BackController::OnClickBack() {
    Navigator::NavigateBack();
}

}  // namespace pomtik
