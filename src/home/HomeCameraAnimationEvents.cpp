/*
 * Turns the end of a camera glide into a scene change; the handlers hold no state and do nothing
 * else.
 */
#include "home/HomeCameraAnimationEvents.h"

#include "shell/Navigator.h"

namespace pomtik {

using Scenes = Navigator::Scenes;

void HomeCameraAnimationEvents::StartPlaylistSceneAfterAnimation() {
    Navigator::Navigate(Scenes::VIDEOS_SCENE);
}

void HomeCameraAnimationEvents::StartLibraryAfterAnimation() {
    Navigator::Navigate(Scenes::LIBRARY_SCENE);
}

void HomeCameraAnimationEvents::StartBeeGameAfterAnimation() {
    Navigator::Navigate(Scenes::HIDE_SEEK_GAME_SCENE);
}

// Opens the selector, not the board, so that a picture is chosen first.
void HomeCameraAnimationEvents::StartPuzzleGameAfterAnimation() {
    Navigator::Navigate(Scenes::PUZZLE_SELECTOR_SCENE);
}

}  // namespace pomtik
