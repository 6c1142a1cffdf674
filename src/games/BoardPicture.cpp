/*
 * Copies the art for BoardManager::puzzleIndex on every update; an index outside the list leaves
 * the art unchanged.
 */
#include "games/BoardPicture.h"

#include "games/BoardManager.h"
#include "platform/render/SpriteRenderer.h"

namespace pomtik {

void BoardPicture::Update() {
    const int index = BoardManager::puzzleIndex;
    if (picture && index >= 0 && index < static_cast<int>(puzzles.size()))
        picture->setArt(puzzles[index]);
}

}  // namespace pomtik
