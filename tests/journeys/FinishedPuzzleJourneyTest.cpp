// A finished puzzle as a child sees it through the real program: the whole
// picture in view with its stars before the victory panel, again once the
// panel is closed, and the next picture only after a tap.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "journeys/SceneDump.h"
#include "journeys/Session.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

class FinishedPuzzleJourney : public ClockJourney {};

TEST_P(FinishedPuzzleJourney, ThePictureIsSeenBeforeTheVictoryAndAfterItUntilATap) {
    start({"--size", "1280x800", "--seed", "7"});
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    ASSERT_TRUE(tapUntilScene("Puzzle", "PuzzleSelectorScene"));
    ASSERT_TRUE(
        step({"until-hidden LoadingOverlay/Panel 30", "until-shown Picture2 30", "tap Picture2",
              "until-scene PuzzleScene 30", "until-hidden LoadingOverlay/Panel 30", "wait 2"}));
    const json board = seen();
    for (int i = 1; i <= 6; ++i) {
        const auto slot = centreOf(board, "Slot" + std::to_string(i));
        ASSERT_TRUE(slot) << i;
        ASSERT_TRUE(step(dropPiece("Piece" + std::to_string(i), *slot)));
    }

    struct Look {
        const char* when;
        bool panelUp, fitted, stars, goOn;
    };
    const auto expect = [&](const Look& l) {
        SCOPED_TRACE(l.when);
        const json& dump = seen();
        EXPECT_EQ(activeAt(dump, {"Canvas", "VictoryPanel"}), l.panelUp);
        EXPECT_EQ(activeAt(dump, {"FinishedPictureStars"}), l.stars);
        EXPECT_EQ(activeAt(dump, {"Canvas", "GoOnTap"}), l.goOn);
        for (int i = 1; i <= 6; ++i) {
            const std::string piece = "Piece" + std::to_string(i);
            EXPECT_EQ(activeAt(dump, {piece, "Fitted"}), l.fitted) << piece;
            EXPECT_EQ(activeAt(dump, {piece, "Moving"}), !l.fitted) << piece;
        }
    };
    const auto panelUp = [](const json& d) { return activeAt(d, {"Canvas", "VictoryPanel"}); };
    // On the simulated clock, a second after the last piece. On the real
    // one the last drop's own step may have taken those two seconds on a
    // busy machine, so the picture before the panel is looked at at once, and
    // only when the panel has not come yet.
    ASSERT_TRUE(step({simulated() ? "wait 1" : "frames 1",
                      "screenshot " + artefact("puzzle_finished_before_panel.png")}));
    if (simulated() || !panelUp(seen()))
        expect({"a second after the last piece", false, true, true, false});
    // The panel comes two seconds after the last piece.
    ASSERT_TRUE(settle(1.5, panelUp));
    ASSERT_TRUE(step({"screenshot " + artefact("puzzle_finished_panel.png")}));
    expect({"with the panel up", true, true, true, false});
    EXPECT_GE(played("victory"), 1);
    ASSERT_TRUE(step({"tap VictoryPanel/Card/CloseButton", "until-shown GoOnTap 30",
                      "screenshot " + artefact("puzzle_finished_after_panel.png")}));
    expect({"just after the panel closed", false, true, true, true});
    // Nothing but a tap moves on; how long nothing happens is the simulated
    // clock's to show.
    if (simulated()) {
        ASSERT_TRUE(step({"wait 6"}, 7));
        expect({"six seconds after that", false, true, true, true});
    }
    ASSERT_TRUE(step({"tap GoOnTap"}));
    ASSERT_TRUE(settle(0.5, [](const json& d) { return activeAt(d, {"Piece1", "Moving"}); }));
    ASSERT_TRUE(step({"screenshot " + artefact("puzzle_finished_next_picture.png")}));
    expect({"after the tap", false, false, false, false});
    ASSERT_TRUE(step({"tap BackButton", "until-scene PuzzleSelectorScene 30"}));
    finish();
}

// A puzzle finished is one of the journeys a window shows too.
INSTANTIATE_TEST_SUITE_P(Clocks, FinishedPuzzleJourney, testing::ValuesIn(everyClock()), clockName);

}  // namespace
}  // namespace pomtik::test
