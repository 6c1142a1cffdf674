/*
 * Hands the chosen picture to the puzzle scene through BoardManager's static index; the back key
 * and the back button both take the same way out.
 */
#include "games/SelectorSceneManager.h"

#include "games/BoardManager.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {

void SelectorSceneManager::Update() {
    Navigator::HandleBack(&Navigator::NavigateBack);
}

void SelectorSceneManager::OnPuzzleSelected(int index) {
    // Stored before navigating, so it is in place when the pieces start.
    BoardManager::puzzleIndex = index;
    SoundManager::instance().PlayClickSound();
    Navigator::Navigate(Navigator::Scenes::PUZZLE_SCENE);
}

void SelectorSceneManager::OnBackPressed() {
    Navigator::NavigateBack();
}

}  // namespace pomtik
