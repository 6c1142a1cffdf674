#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class AudioSource;
}

namespace pomtik {

class PuzzlePiece;
class VictoryBackground;

// The puzzle board: counts the pieces that snap into place, celebrates a
// finished picture and then lays out the next one on the same pieces.
class BoardManager : public platform::ComponentOf<BoardManager> {
  public:
    // The live board; a board of its own is made when none has started.
    static BoardManager& instance();
    // The picture on the board, kept across visits to the puzzle.
    static int puzzleIndex;

    int puzzlesCount = 9;
    int puzzlePiecesCount = 6;
    platform::Ref<VictoryBackground> winPanel;
    platform::Ref<platform::AudioSource> audioSource;
    int piecesFittedCount = 0;
    std::vector<platform::Ref<PuzzlePiece>> pieces;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void RegisterPiece(PuzzlePiece* piece);
    void PieceFitted();
    void StartNewGameAction();
    void RestartGame();
    void GoToSelection();
    void PauseClicked();

  private:
    platform::Routine GameOver();
    platform::Routine NewGame();
    void ResetPieces();
    static platform::Ref<BoardManager> _instance;
    // The wait between the last snap and the panel; a restart within it
    // calls the celebration off.
    platform::RoutineHandle gameOver_;
};

}  // namespace pomtik
