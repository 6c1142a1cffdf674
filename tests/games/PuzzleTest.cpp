/*
 * Plays the puzzle game on a headless board of two pieces: dropping them, finishing the picture,
 * restarting, and walking between selector and puzzle. The board is built as the content of the
 * puzzle scene, so each load of that scene builds it afresh and refills the pointers the tests
 * work through. Tests act by simulated touches or by calling the board directly, let fixed steps
 * pass, then check pieces, sounds and panels. The chosen picture lives in the static
 * BoardManager::puzzleIndex, which outlasts a scene and so has to be set before the load that
 * should show it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GamesTest.h"
#include "games/BoardManager.h"
#include "games/PuzzlePiece.h"
#include "games/SelectorSceneManager.h"
#include "games/VictoryBackground.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace pomtik::test {
namespace {

using platform::Object;
using platform::Vec2;

constexpr Vec2 kPieceSize{1.8f, 2.7f};
// The victory test accepts either colour, so it does not depend on which one the panel takes.
const std::vector<platform::Color> kColours = {platform::Color::hex(0xFFD23F),
                                               platform::Color::hex(0x4CC9F0)};

// A board of two slots side by side with their two pieces lying apart, left
// and right, and the victory panel hidden: the puzzle scene in small.
class PuzzleTest : public GamesTest {
  protected:
    // `picture` counts from zero while the art names count from one: openPuzzle(4) shows the
    // "puzzle_5_" pieces. Setting the index on each call keeps a value left by an earlier test
    // from leaking in.
    void openPuzzle(int picture = 0) {
        BoardManager::puzzleIndex = picture;
        open(Navigator::Scenes::PUZZLE_SCENE, [this] { buildBoard(); });
        seconds(2);  // the scattered pieces come to rest
    }
    void buildBoard() {
        platform::Physics2D::setGravity({0, 0});
        // Whatever lies on layer 0 passes through a fitted piece, so a piece already in its slot
        // neither blocks a drag nor gets shoved out of place.
        platform::Physics2D::IgnoreLayerCollision(0, PuzzlePiece::FITTED_LAYER);
        Object* boardObject = Object::create("Board");
        board = boardObject->addComponent<BoardManager>();
        // Has to match the number of pieces made below, as the victory is expected once both are
        // fitted.
        board->puzzlePiecesCount = 2;
        boardMusic = source(boardObject, "Audio/puzzle_music", true);

        Object* panelObject = Object::create("VictoryPanel");
        panel = panelObject->addComponent<VictoryBackground>();
        panel->backgorundColorImage = panelObject->addComponent<platform::Image>();
        panel->backgroundColors = kColours;
        victorySound = source(panelObject, "Audio/victory", false);
        panelObject->setActive(false);
        board->winPanel = panel;
        board->celebration = Object::create("Celebration");
        board->celebration->setActive(false);
        board->goOnTap = Object::create("GoOnTap");
        board->goOnTap->setActive(false);

        // A test may load the scene several times, and without clearing, the pieces and slots of
        // the previous load would stay at the front of these lists.
        pieces.clear();
        slots.clear();
        for (int i = 0; i < 2; ++i) {
            const std::string tag = "Piece" + std::to_string(i + 1);
            Object* slot = Object::create("Slot" + std::to_string(i + 1));
            // Slot and piece share one tag, so "Piece1" names both halves of the first pair. The
            // piece is also handed its slot's collider directly.
            slot->tag = tag;
            // With a width of 1.8 the slots span -1.9 to -0.1 and 0.1 to 1.9, leaving a gap of
            // 0.2. The pieces start at -5 and 5, well clear of both.
            slot->localPosition = {i == 0 ? -1.0f : 1.0f, 0};
            auto* slotCollider = slot->addComponent<platform::BoxCollider2D>();
            slotCollider->size = kPieceSize;
            // A trigger reports overlap without pushing back, so a piece can be dragged right over
            // the slot.
            slotCollider->isTrigger = true;
            slots.push_back(slot);
            pieces.push_back(makePiece(tag, {i == 0 ? -5.0f : 5.0f, 0}, slotCollider, i));
        }
    }
    // Puts together one loose piece at `at`, with the art names for all nine pictures. The scene
    // owns the result; `slot` must belong to the same scene, since the piece keeps hold of it.
    PuzzlePiece* makePiece(const std::string& tag, Vec2 at, platform::BoxCollider2D* slot, int i) {
        Object* o = Object::create(tag);
        o->tag = tag;
        o->localPosition = at;
        auto* body = o->addComponent<platform::Rigidbody2D>();
        body->setGravityScale(0);
        body->setFreezeRotation(true);
        body->setMass(7);
        // Drag lets the scattering push die out, which is what the two seconds in openPuzzle()
        // wait for.
        body->setDrag(3);
        o->addComponent<platform::BoxCollider2D>()->size = kPieceSize;
        o->addComponent<platform::AudioSource>();
        Object* shadow = Object::create("Shadow", o);
        Object* moving = Object::create("Moving", o);
        auto* picture = moving->addComponent<platform::SpriteRenderer>();
        picture->sortingOrder = 10 + i;
        auto* edge = Object::create("Edge", moving)->addComponent<platform::SpriteRenderer>();
        Object* fitted = Object::create("Fitted", o);
        auto* fittedPicture = fitted->addComponent<platform::SpriteRenderer>();
        fitted->setActive(false);

        // Added last, when the children its fields refer to exist. `rigidbody` and `audioSource`
        // are not set here although the tests read them: the piece finds those itself.
        auto* p = o->addComponent<PuzzlePiece>();
        p->pickSound = platform::AudioClip::load("Audio/puzzle_pick");
        p->failureSound = platform::AudioClip::load("Audio/puzzle_fail");
        p->successSound = platform::AudioClip::load("Audio/puzzle_snap");
        p->shadowSprite = shadow;
        p->mask = edge;
        p->graphic = picture;
        p->movingGraphic = moving;
        p->slotGraphic = fitted;
        p->movingSpriteRenderer = picture;
        p->slotSpriteRenderer = fittedPicture;
        p->slotCollider = slot;
        // One name per picture, in the order of puzzleIndex: for the second piece, k = 3 gives
        // "puzzle_4_piece_2".
        for (int k = 0; k < 9; ++k)
            p->puzzles.push_back("puzzle_" + std::to_string(k + 1) + "_piece_" +
                                 std::to_string(i + 1));
        return p;
    }

    static Vec2 at(const PuzzlePiece* p) { return p->object().worldPosition(); }
    static Vec2 at(const Object* o) { return o->worldPosition(); }
    // Demands every sign of a free piece at once, so one left halfway through a change is neither
    // loose nor fitted. Tests therefore check the state they expect instead of negating the other.
    static bool loose(const PuzzlePiece* p) {
        return !p->isFixed && p->rigidbody->bodyType() == platform::RigidbodyType2D::Dynamic &&
               p->movingGraphic->activeSelf() && !p->slotGraphic->activeSelf() &&
               p->shadowSprite->activeSelf() && p->slotCollider->enabled &&
               p->object().layer == p->initialLayer;
    }
    static bool fitted(const PuzzlePiece* p) {
        return p->isFixed && p->rigidbody->isKinematic() && !p->movingGraphic->activeSelf() &&
               p->slotGraphic->activeSelf() && !p->shadowSprite->activeSelf() &&
               !p->slotCollider->enabled && p->object().layer == PuzzlePiece::FITTED_LAYER;
    }
    // Positions are read just before each drag, because the push has moved the pieces from where
    // buildBoard() put them. The second piece's release is where the victory tests begin to count
    // time.
    void fitAll() {
        for (size_t i = 0; i < pieces.size(); ++i)
            dragTo(at(pieces[i]), at(slots[i]));
    }

    // None of these own anything: they point into the current scene and hold only until the next
    // load.
    BoardManager* board = nullptr;
    VictoryBackground* panel = nullptr;
    platform::AudioSource* boardMusic = nullptr;
    platform::AudioSource* victorySound = nullptr;
    std::vector<PuzzlePiece*> pieces;
    std::vector<Object*> slots;
};

TEST_F(PuzzleTest, TheBoardStartsFirstAndKnowsEveryPiece) {
    openPuzzle();
    EXPECT_EQ(&BoardManager::instance(), board);
    ASSERT_EQ(board->pieces.size(), 2u);
    EXPECT_EQ(board->pieces[0].get(), pieces[0]);
    EXPECT_EQ(board->pieces[1].get(), pieces[1]);
    // The puzzle's music replaces the app's.
    EXPECT_TRUE(boardMusic->isPlaying());
    EXPECT_FALSE(music->isPlaying());
    // The push scattered the pieces from where they were put.
    EXPECT_NE(at(pieces[0]), Vec2(-5, 0));
    // The starting place is remembered from before the push, which is what lets a restart lay the
    // piece back there.
    EXPECT_EQ(pieces[0]->initialPosition, Vec2(-5, 0));
    EXPECT_TRUE(loose(pieces[0]));
}

struct Drop {
    const char* what;
    int slot;  // -1: the empty board
    bool effects;
    bool snaps;
    const char* sound;  // what the piece plays last, "" for silence
};
// GoogleTest finds this by argument type and names a failing case by its description instead of
// dumping its bytes.
void PrintTo(const Drop& d, std::ostream* os) {
    *os << d.what;
}

class Drops : public PuzzleTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(Drops, APieceSnapsOnlyIntoItsOwnSlot) {
    const Drop& d = GetParam();
    openPuzzle();
    LocalStorageManager::setSoundEffectsEnabled(d.effects);
    PuzzlePiece* piece = pieces[0];
    // The offset keeps the piece's centre inside the slot, whose half size is 0.9 by 1.35, yet far
    // from its middle. For slot 0 the centre lands at (-0.4, -0.9), with the piece also
    // overlapping slot 1, and it must still snap into its own.
    const Vec2 target = d.slot < 0 ? Vec2{0, 3.5f} : at(slots[d.slot]) + Vec2{0.6f, -0.9f};
    // Held off its centre: the piece keeps that grip while it follows.
    const Vec2 grip{0.5f, 0.7f};
    // The grip adds to the offset, so over slot 0 the finger ends at x = 0.1, beyond the slot's
    // right edge at -0.1. A snap thus cannot hinge on the finger being inside the slot.
    dragTo(at(piece) + grip, target + grip);

    if (d.snaps) {
        EXPECT_TRUE(fitted(piece));
        // Exactly onto the slot, wherever in it the piece was let go.
        EXPECT_EQ(at(piece), at(slots[0]));
        EXPECT_EQ(board->piecesFittedCount, 1);
    } else {
        EXPECT_TRUE(loose(piece));
        // A loose piece is still a moving body, so a small tolerance applies here, while a snapped
        // one must match its slot exactly.
        EXPECT_NEAR(at(piece).x, target.x, 0.05f);
        EXPECT_NEAR(at(piece).y, target.y, 0.05f);
        EXPECT_EQ(board->piecesFittedCount, 0);
    }
    if (*d.sound)
        EXPECT_TRUE(plays(piece->audioSource.get(), d.sound));
    else
        EXPECT_FALSE(piece->audioSource->isPlaying());
    // Nothing counts twice: the piece stays as it is.
    steps(10);
    EXPECT_EQ(board->piecesFittedCount, d.snaps ? 1 : 0);
}

// The rows with effects off repeat earlier drops, showing that the setting changes the sound but
// not whether a piece snaps.
INSTANTIATE_TEST_SUITE_P(
    Puzzle, Drops,
    ::testing::Values(Drop{"own slot", 0, true, true, "puzzle_snap"},
                      Drop{"another piece's slot", 1, true, false, "puzzle_fail"},
                      Drop{"empty board", -1, true, false, "puzzle_fail"},
                      Drop{"own slot, effects off", 0, false, true, ""},
                      Drop{"another piece's slot, effects off", 1, false, false, ""}));

TEST_F(PuzzleTest, TouchesGrabOnlyWhatTheyLandOn) {
    openPuzzle();
    const Vec2 start0 = at(pieces[0]), start1 = at(pieces[1]);
    // Empty board, then an empty slot: nothing follows the finger.
    for (Vec2 from : {Vec2{0, 3.5f}, at(slots[1])}) {
        // The finger travels about 2.24 units, far more than the 0.05 allowed below, so a piece
        // that followed it could not pass.
        dragTo(from, from + Vec2{2, 1});
        // Still coasting to a stop, but not following the finger.
        EXPECT_LT((at(pieces[0]) - start0).length(), 0.05f);
        EXPECT_LT((at(pieces[1]) - start1).length(), 0.05f);
        EXPECT_FALSE(pieces[0]->audioSource->isPlaying());
    }
    // A fitted piece answers with the pick sound and stays put.
    dragTo(start0, at(slots[0]));
    ASSERT_TRUE(fitted(pieces[0]));
    steps(30);
    down(at(slots[0]));
    steps(1);
    EXPECT_TRUE(plays(pieces[0]->audioSource.get(), "puzzle_pick"));
    moveTo(at(slots[0]) + Vec2{3, 2});
    steps(3);
    EXPECT_EQ(at(pieces[0]), at(slots[0]));
    up(at(slots[0]) + Vec2{3, 2});
    steps(1);
    EXPECT_TRUE(fitted(pieces[0]));
    EXPECT_EQ(board->piecesFittedCount, 1);
}

// The finished picture is in view with its celebration for two seconds, then
// the panel; once the panel is gone (closed, or after its five seconds) the
// picture stays until the child taps to go on.
TEST_F(PuzzleTest, TheFinishedPictureIsSeenBeforeTheVictoryAndAfterItUntilATap) {
    struct Case {
        const char* name;
        bool closedByButton;
    };
    for (const Case& c : {Case{"the panel's time is up", false}, Case{"the panel closed", true}}) {
        SCOPED_TRACE(c.name);
        openPuzzle(4);
        fitAll();
        ASSERT_EQ(board->piecesFittedCount, 2);
        // The music stops half a second after the last piece fits, so it is checked on both sides
        // of that moment, at 0.4 and 0.6 s.
        seconds(0.4);
        EXPECT_FALSE(panel->object().activeSelf());
        EXPECT_TRUE(boardMusic->isPlaying());
        seconds(0.2);
        EXPECT_FALSE(boardMusic->isPlaying());
        EXPECT_TRUE(board->celebration->activeSelf());
        seconds(1.3);
        EXPECT_FALSE(panel->object().activeSelf()) << "1.9 s: the picture is still in view";
        EXPECT_TRUE(fitted(pieces[0]) && fitted(pieces[1]));
        // Now 2.1 s after the last fit, just past the two seconds the picture is left in view.
        seconds(0.2);
        ASSERT_TRUE(panel->object().activeSelf());
        EXPECT_NE(std::find(kColours.begin(), kColours.end(), panel->backgorundColorImage->color),
                  kColours.end());
        EXPECT_TRUE(plays(victorySound, "victory"));
        EXPECT_FALSE(board->goOnTap->activeSelf());

        if (c.closedByButton) {
            seconds(1);
            board->ShowFinishedPicture();
        } else {
            // The panel came up at about 2 s, so it has been showing for 4.9 s after this wait and
            // 5.2 s after the next, either side of its five seconds.
            seconds(4.8);
            EXPECT_TRUE(panel->object().activeSelf());
            seconds(0.3);
        }
        EXPECT_FALSE(panel->object().activeSelf());
        // The panel's time no longer runs, and nothing goes on by itself.
        seconds(6);
        // Six seconds is longer than the panel's whole showing, so a timer left running by an
        // early close would have acted by now.
        EXPECT_FALSE(panel->object().activeSelf());
        EXPECT_EQ(BoardManager::puzzleIndex, 4);
        EXPECT_TRUE(fitted(pieces[0]) && fitted(pieces[1]));
        EXPECT_TRUE(board->celebration->activeSelf());
        EXPECT_TRUE(board->goOnTap->activeSelf());
        EXPECT_FALSE(boardMusic->isPlaying());

        board->StartNewGameAction();  // the tap to go on
        steps(1);
        EXPECT_EQ(BoardManager::puzzleIndex, 5);
        EXPECT_EQ(board->piecesFittedCount, 0);
        EXPECT_TRUE(boardMusic->isPlaying());
        EXPECT_FALSE(board->celebration->activeSelf());
        EXPECT_FALSE(board->goOnTap->activeSelf());
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(loose(pieces[i])) << i;
            EXPECT_EQ(pieces[i]->movingSpriteRenderer->art(),
                      "puzzle_6_piece_" + std::to_string(i + 1));
            EXPECT_EQ(pieces[i]->slotSpriteRenderer->art(),
                      "puzzle_6_piece_" + std::to_string(i + 1));
        }
        // Back where they first lay, and pushed off again.
        EXPECT_EQ(pieces[0]->initialPosition, Vec2(-5, 0));
        // Checked one step after the tap, while the new push is still carrying the piece.
        EXPECT_NE(pieces[0]->rigidbody->velocity(), Vec2(0, 0));
    }
}

TEST_F(PuzzleTest, TheLastPictureIsFollowedByTheFirst) {
    // Index 8 is the ninth and last picture, so going on wraps round to 0.
    openPuzzle(8);
    board->StartNewGameAction();
    EXPECT_EQ(BoardManager::puzzleIndex, 0);
    EXPECT_EQ(pieces[1]->movingSpriteRenderer->art(), "puzzle_1_piece_2");
}

TEST_F(PuzzleTest, RestartDuringTheVictoryKeepsThePictureAndStopsTheNextOne) {
    // With the panel up, with the finished picture in view before it, and in
    // the half second before the music stops.
    for (double after : {2.5, 1.0, 0.2}) {
        openPuzzle(2);
        fitAll();
        seconds(after);
        // Only the 2.5 s case has reached the panel, which comes up at two seconds.
        ASSERT_EQ(panel->object().activeSelf(), after > 2);
        board->RestartGame();
        EXPECT_FALSE(panel->object().activeSelf());
        EXPECT_FALSE(board->celebration->activeSelf()) << after;
        // Long enough to catch a victory that was not called off: restarted at 0.2 s, the panel
        // would otherwise appear 1.8 s later and still be up when this wait ends.
        seconds(6);
        EXPECT_EQ(BoardManager::puzzleIndex, 2) << after;
        EXPECT_FALSE(panel->object().activeSelf()) << after;
        // Restart leaves the music as it finds it: playing on at 0.2 s, with the pending stop
        // cancelled, and silent in the cases where it had already stopped.
        EXPECT_EQ(boardMusic->isPlaying(), after < 0.5) << after;
        EXPECT_TRUE(loose(pieces[0])) << after;
        EXPECT_TRUE(loose(pieces[1])) << after;
    }
}

TEST_F(PuzzleTest, RestartWhilePlayingScattersEveryPieceFittedOnesToo) {
    openPuzzle(3);
    dragTo(at(pieces[0]), at(slots[0]));
    ASSERT_TRUE(fitted(pieces[0]));
    board->RestartGame();
    steps(1);
    EXPECT_EQ(board->piecesFittedCount, 0);
    EXPECT_EQ(BoardManager::puzzleIndex, 3);
    EXPECT_TRUE(boardMusic->isPlaying());
    for (PuzzlePiece* p : pieces) {
        EXPECT_TRUE(loose(p));
        EXPECT_EQ(p->movingSpriteRenderer->art().substr(0, 9), "puzzle_4_");
    }
    EXPECT_EQ(pieces[0]->initialPosition, Vec2(-5, 0));
    // One step of the new push may have moved the piece a little, hence the wide tolerance. Its
    // slot at -1 is four units away, so a piece left there would still fail.
    EXPECT_NEAR(at(pieces[0]).x, -5, 0.5f);
}

TEST_F(PuzzleTest, APieceWithoutABoardMakesOneOfItsOwn) {
    // Loads the puzzle scene without buildBoard(), so no BoardManager is placed in it.
    open(Navigator::Scenes::PUZZLE_SCENE, [this] {
        Object* slot = Object::create("Slot1");
        auto* collider = slot->addComponent<platform::BoxCollider2D>();
        collider->isTrigger = true;
        pieces = {makePiece("Piece1", {0, 0}, collider, 0)};
    });
    BoardManager& made = BoardManager::instance();
    EXPECT_EQ(made.object().name, "BoardManager");
    ASSERT_EQ(made.pieces.size(), 1u);
    EXPECT_EQ(made.pieces[0].get(), pieces[0]);
    // A second call has to return the same board, not make another.
    EXPECT_EQ(&BoardManager::instance(), &made);
}

TEST_F(PuzzleTest, TheSelectorOpensThePictureAndBackWalksOut) {
    SelectorSceneManager* selector = nullptr;
    open(Navigator::Scenes::PUZZLE_SELECTOR_SCENE, [&selector] {
        selector = Object::create("Selector")->addComponent<SelectorSceneManager>();
    });
    // Set by hand instead of through open(), because here the selector must load the puzzle scene
    // itself. The content has to be in place before OnPuzzleSelected().
    buildIn = Navigator::Scenes::PUZZLE_SCENE;
    build = [this] { buildBoard(); };
    selector->OnPuzzleSelected(3);
    steps(2);
    ASSERT_EQ(active(), Navigator::Scenes::PUZZLE_SCENE);
    EXPECT_EQ(BoardManager::puzzleIndex, 3);
    EXPECT_EQ(pieces[0]->movingSpriteRenderer->art(), "puzzle_4_piece_1");
    EXPECT_FALSE(music->isPlaying());

    // The back key leads to the selector and brings back the app's music.
    platform::Input::pressBack();
    // The selector scene comes up with just a camera this time, as `buildIn` still names the
    // puzzle scene. The music therefore returns without a SelectorSceneManager present.
    steps(2);
    EXPECT_EQ(active(), Navigator::Scenes::PUZZLE_SELECTOR_SCENE);
    EXPECT_TRUE(music->isPlaying());
    // The picture reached is kept for the next visit.
    BoardManager::puzzleIndex = 5;
    // Uses open() because openPuzzle() would overwrite the index whose survival is being checked.
    open(Navigator::Scenes::PUZZLE_SCENE, [this] { buildBoard(); });
    EXPECT_EQ(pieces[0]->movingSpriteRenderer->art(), "puzzle_6_piece_1");

    // Opened afresh with its manager, so that the back key is tried on a selector that has one.
    open(Navigator::Scenes::PUZZLE_SELECTOR_SCENE,
         [] { Object::create("Selector")->addComponent<SelectorSceneManager>(); });
    platform::Input::pressBack();
    steps(2);
    EXPECT_EQ(active(), Navigator::Scenes::HOME_SCENE);
}

}  // namespace
}  // namespace pomtik::test
