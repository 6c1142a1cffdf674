/*
 * Takes the puzzle from its last fitted piece to the next picture. PieceFitted starts GameOver,
 * which celebrates and opens the win panel with NewGame as its follow-up, and NewGame ends in
 * ShowFinishedPicture. StartNewGameAction then moves to the next picture, while RestartGame keeps
 * the current one; both clear the count and reset the registered pieces.
 */
#include "games/BoardManager.h"

#include "games/PuzzlePiece.h"
#include "games/VictoryBackground.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/media/AudioSource.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {

int BoardManager::puzzleIndex = 0;
// The index is static and outlives each board, so it needs a reset step of its own to return to 0.
static const platform::ResetStep firstPuzzle([] { BoardManager::puzzleIndex = 0; });

BoardManager& BoardManager::instance() {
    auto& live = platform::live<BoardManager>();
    if (!live)
        live = platform::Object::create("BoardManager")->addComponent<BoardManager>();
    return *live;
}

void BoardManager::Start() {
    // Makes the board that has started the live one, so instance() returns it instead of creating
    // another.
    platform::live<BoardManager>() = this;
    SoundManager::instance().StopBackgroundMusic();
    audioSource = object().getComponent<platform::AudioSource>();
    if (audioSource && LocalStorageManager::backgroundMusicEnabled())
        audioSource->Play();
}

void BoardManager::Update() {
    Navigator::HandleBack(&Navigator::NavigateBack);
}

void BoardManager::OnDestroy() {
    // Undoes the stop in Start, so the background music is asked for again when the board goes.
    SoundManager::instance().PlayBackgroundMusic();
}

void BoardManager::RegisterPiece(PuzzlePiece* piece) {
    pieces.push_back(piece);
}

void BoardManager::PieceFitted() {
    piecesFittedCount += 1;
    // Testing for equality starts the routine once a round, on the sixth piece with the default
    // count of 6. The count must go back to 0 before the next round.
    if (piecesFittedCount == puzzlePiecesCount)
        gameOver_ = platform::startRoutine(object(), GameOver());
}

platform::Routine BoardManager::GameOver() {
    constexpr double kSettle = 0.5;
    co_await platform::Wait(kSettle);
    if (audioSource)
        audioSource->Stop();
    if (celebration)
        celebration->setActive(true);
    // The first wait counts towards the total: 2.0 - 0.5 leaves 1.5 seconds until the panel.
    co_await platform::Wait(FINISHED_PICTURE_SECONDS - kSettle);
    if (VictoryBackground* panel = winPanel.get()) {
        // The callback keeps a Ref instead of a bare pointer, so if the board has gone when the
        // panel calls it, it hands back an empty routine.
        platform::Ref<BoardManager> self = this;
        platform::startRoutine(object(),
                               panel->ShowVictoryBackground([self]() -> platform::Routine {
                                   if (BoardManager* board = self.get())
                                       return board->NewGame();
                                   return {};
                               }));
    }
}

platform::Routine BoardManager::NewGame() {
    // Lays out no pieces itself: after 5 seconds it closes the panel through ShowFinishedPicture,
    // and the next picture waits for StartNewGameAction.
    co_await platform::Wait(5);
    ShowFinishedPicture();
}

void BoardManager::ShowFinishedPicture() {
    if (goOnTap)
        goOnTap->setActive(true);
    // Last: the panel runs the routine that may have called this.
    if (winPanel)
        winPanel->HidePanel();
}

void BoardManager::EndCelebration() {
    if (celebration)
        celebration->setActive(false);
    if (goOnTap)
        goOnTap->setActive(false);
}

void BoardManager::StartNewGameAction() {
    // Wraps after the last picture: with 9 puzzles, 7 becomes 8 and 8 becomes 0.
    puzzleIndex = puzzleIndex < puzzlesCount - 1 ? puzzleIndex + 1 : 0;
    piecesFittedCount = 0;
    ResetPieces();
    EndCelebration();
    if (winPanel)
        winPanel->HidePanel();
    // GameOver stopped the music, so it starts again here, unless it is already playing or is
    // turned off in the settings.
    if (audioSource && !audioSource->isPlaying() && LocalStorageManager::backgroundMusicEnabled())
        audioSource->Play();
}

void BoardManager::RestartGame() {
    SoundManager::instance().PlayClickSound();
    // Stopped before the pieces are reset; a GameOver still waiting would otherwise celebrate over
    // a board of loose pieces.
    gameOver_.stop();
    piecesFittedCount = 0;
    ResetPieces();
    EndCelebration();
    if (winPanel)
        winPanel->HidePanel();
}

void BoardManager::ResetPieces() {
    // The list holds Refs, so an entry whose piece no longer exists is skipped.
    for (const platform::Ref<PuzzlePiece>& piece : pieces)
        if (piece)
            piece->ResetGame();
}

void BoardManager::GoToSelection() {
    Navigator::NavigateBack();
}

void BoardManager::PauseClicked() {
    SoundManager::instance().PlayClickSound();
}

}  // namespace pomtik
