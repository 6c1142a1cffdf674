// The two games as a child plays them: a picture chosen, every piece dragged
// into its slot (one first onto a wrong slot), the celebration and the next
// picture; three bees caught where they come out. Sounds are heard through
// the run's log of sounds played.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class GamesJourney : public ClockJourney {};

TEST_P(GamesJourney, EveryPieceIntoItsSlotThenTheVictoryAndTheNextPicture) {
    start({"--seed", "7"});
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    ASSERT_TRUE(tapUntilScene("Puzzle", "PuzzleSelectorScene"));
    ASSERT_TRUE(
        step({"until-hidden LoadingOverlay/Panel 30", "until-shown Picture3 30", "wait 0.5",
              "screenshot " + artefact("puzzle_selector.png"), "tap Picture3",
              "until-scene PuzzleScene 30", "until-hidden LoadingOverlay/Panel 30", "wait 2"}));

    // Where the slots are.
    const json board = seen();
    std::map<std::string, Point> slots;
    for (int i = 1; i <= 6; ++i) {
        const std::string slot = "Slot" + std::to_string(i);
        const auto centre = centreOf(board, slot);
        ASSERT_TRUE(centre && shown(slot)) << slot;
        slots[slot] = *centre;
    }

    // A wrong slot first, then every piece into its own.
    ASSERT_TRUE(step(dropPiece("Piece1", slots.at("Slot2"))));
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(
            step(dropPiece("Piece" + std::to_string(i), slots.at("Slot" + std::to_string(i)))));
        if (i == 3) {
            ASSERT_TRUE(step({"screenshot " + artefact("puzzle_half_done.png")}));
        }
    }
    // The finished picture alone for two seconds, then the panel.
    ASSERT_TRUE(settle(2.5, [](const json& d) { return activeAt(d, {"Canvas", "VictoryPanel"}); }));
    ASSERT_TRUE(step({"screenshot " + artefact("puzzle_victory.png")}));
    const json won = seen();
    // The panel closes by itself and leaves the picture until a tap.
    ASSERT_TRUE(
        step({"until-shown GoOnTap " + std::string(simulated() ? "5" : "30"), "tap GoOnTap"}, 30));
    ASSERT_TRUE(settle(0.3, [](const json& d) { return activeAt(d, {"Piece1", "Moving"}); }));
    ASSERT_TRUE(step({"screenshot " + artefact("puzzle_next_picture.png")}));
    const json next = seen();
    ASSERT_TRUE(step({"tap BackButton", "until-scene PuzzleSelectorScene 30",
                      "until-hidden LoadingOverlay/Panel 30", "wait 0.3", "key back",
                      "until-scene HomeScene 30"},
                     30));
    finish();

    // The wrong slot was heard as a failure before anything fitted.
    const std::string heard = output();
    const size_t failure = heard.find("sound played: puzzle_fail");
    ASSERT_NE(failure, std::string::npos) << heard;
    EXPECT_LT(failure, heard.find("sound played: puzzle_snap"));
    EXPECT_EQ(count(heard, "sound played: puzzle_snap"), 6u) << heard;
    EXPECT_NE(heard.find("sound played: victory"), std::string::npos);

    EXPECT_TRUE(activeAt(won, {"Canvas", "VictoryPanel"}));
    for (const std::string piece : {"Piece1", "Piece6"}) {
        EXPECT_TRUE(activeAt(won, {piece, "Fitted"})) << piece;
        EXPECT_FALSE(activeAt(won, {piece, "Moving"})) << piece;
    }
    // Once the panel is gone, a tap lays the pieces loose again.
    EXPECT_FALSE(activeAt(next, {"Canvas", "VictoryPanel"}));
    for (const std::string piece : {"Piece1", "Piece6"}) {
        EXPECT_FALSE(activeAt(next, {piece, "Fitted"})) << piece;
        EXPECT_TRUE(activeAt(next, {piece, "Moving"})) << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, GamesJourney, testing::ValuesIn(headlessClocks()), clockName);

// The bees' moments are the simulated clock's: each one is tapped at the
// second it is out.
TEST(BeeGameJourney, ThreeBeesCaughtWhereTheyComeOut) {
    TempDir data;
    // The first bee is out from 1.35 s to 4 s; after a catch the next is out
    // within 2.75 s and stays beyond 3.9 s, in the other look each time.
    const std::string script = R"(until-scene HomeScene 15
wait 0.3
tap BeeGame
until-scene HideAndSeekGameScene 3
wait 1.6
screenshot )" + artefactPath("bee_out.png") +
                               R"(
tap Bee1
wait 2.8
tap Bee2
wait 0.2
screenshot )" + artefactPath("bee_caught.png") +
                               R"(
wait 2.6
tap Bee1
wait 1
tap BackButton
until-scene HomeScene 3
)";
    AppRun run = runApp(script, {"--seed", "3", "--log-sounds"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "sound played: bee_laugh_"), 3u) << run.output;
    EXPECT_GE(count(run.output, "sound played: bee_up"), 3u);
    EXPECT_NE(run.output.find("sound played: bee_music"), std::string::npos);
}

// The look of the bee that is out ("Bee1" or "Bee2"), or "" while all hide:
// each hiding place holds one bee of each look.
std::string beeOut(const json& objects) {
    for (const auto& o : objects) {
        const std::string name = o.value("name", "");
        if ((name == "Bee1" || name == "Bee2") && o.value("active", false))
            return name;
        if (const std::string inner = beeOut(o["children"]); !inner.empty())
            return inner;
    }
    return "";
}

// The same bees on the real clock, each caught when it is seen out.
class BeeGameOnTheRealClock : public ClockJourney {};

TEST_P(BeeGameOnTheRealClock, ThreeBeesCaughtWhereTheyComeOut) {
    start({"--seed", "3"});
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    ASSERT_TRUE(tapUntilScene("BeeGame", "HideAndSeekGameScene"));
    for (int caught = 1; caught <= 3; ++caught) {
        SCOPED_TRACE("bee " + std::to_string(caught));
        for (int tries = 0; tries < 10 && played("bee_laugh_") < caught; ++tries) {
            ASSERT_TRUE(stepUntil(
                {"wait 0.1"}, [](const json& d) { return !beeOut(d["objects"]).empty(); }, 300));
            // Up out of its hiding place, then tapped.
            ASSERT_TRUE(step({"wait 0.3", "tap " + beeOut(seen()["objects"]), "wait 0.3"}));
        }
        EXPECT_EQ(played("bee_laugh_"), caught);
    }
    ASSERT_TRUE(step({"wait 0.7", "tap BackButton", "until-scene HomeScene 30"}, 30));
    finish();
    EXPECT_GE(played("bee_up"), 3);
    EXPECT_GE(played("bee_music"), 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, BeeGameOnTheRealClock, testing::Values(stress::ClockMode::Real),
                         clockName);

}  // namespace
}  // namespace pomtik::test
