#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class SpriteRenderer;
}

namespace pomtik {

// The faint whole picture on the board under the slots, which shows a small
// child what the pieces make; it follows the board's current picture.
class BoardPicture : public platform::ComponentOf<BoardPicture> {
  public:
    platform::Ref<platform::SpriteRenderer> picture;
    // Art of each whole picture, by puzzle index.
    std::vector<std::string> puzzles;

    void Start() override { Update(); }
    void Update() override;
};

}  // namespace pomtik
