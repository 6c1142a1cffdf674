/*
 * Opens the intro with a plain load, without the overlay, when the animation's end is reported.
 */
#include "shell/SplashAnimationEvents.h"

#include "shell/Navigator.h"

namespace pomtik {

void SplashAnimationEvents::OnAnimationEnd() {
    Navigator::Navigate(Navigator::Scenes::INTRO_SCENE);
}

}  // namespace pomtik
