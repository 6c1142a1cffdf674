#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// The picture chooser in front of the puzzle.
class SelectorSceneManager : public platform::ComponentOf<SelectorSceneManager> {
  public:
    void Update() override;

    void OnPuzzleSelected(int index);
    void OnBackPressed();
};

}  // namespace pomtik
