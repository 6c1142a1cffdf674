#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class AudioSource;
class Object;
}  // namespace platform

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
    // A small celebration on the finished picture, shown from the moment it
    // is complete until the next picture is laid out.
    platform::Ref<platform::Object> celebration;
    // Catches the tap that goes on to the next picture once the panel is gone.
    platform::Ref<platform::Object> goOnTap;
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
    // The panel is gone (closed, or its time is up): the finished picture
    // stays in view until the child taps to go on.
    void ShowFinishedPicture();

    // From the last snap to the panel: the finished picture in full view.
    static constexpr double FINISHED_PICTURE_SECONDS = 2.0;

  private:
    platform::Routine GameOver();
    platform::Routine NewGame();
    void ResetPieces();
    void EndCelebration();
    // The wait between the last snap and the panel; a restart within it
    // calls the celebration off.
    platform::RoutineHandle gameOver_;
};

}  // namespace pomtik
