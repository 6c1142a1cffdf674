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

namespace pomtik::test {
namespace {

// The centre of every object named in `names` that is on show, from a dump.
std::map<std::string, Point> centresIn(const std::string& dumpFile,
                                       const std::vector<std::string>& names) {
    std::map<std::string, Point> found;
    const nlohmann::json dump = readJson(dumpFile);
    for (const std::string& name : names)
        if (const auto centre = centreOf(dump, name); centre && shown(dump, name))
            found[name] = *centre;
    return found;
}

// Whether the object at `path` (names from the top) is active in a dump.
bool activeIn(const std::string& dumpFile, const std::vector<std::string>& path) {
    return activeAt(readJson(dumpFile), path);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const std::vector<std::string> kSlots = {"Slot1", "Slot2", "Slot3", "Slot4", "Slot5", "Slot6"};

const char* const kToThePuzzle = R"(until-scene HomeScene 15
wait 0.3
tap Puzzle
until-scene PuzzleSelectorScene 3
wait 0.5
)";

// Drags a piece by name to a screen point and lets go there. A piece
// follows the finger one physics step behind and lies where the last step
// before the release put it, so a long quick drag ends a little short: a
// second, short drag from where it lies brings it home. Each drag is pressed
// twice, and a tap on the spot lets go once more, because the pieces' touch
// handling runs at the fixed physics step and a frame can pass without one.
std::string dropPiece(const std::string& piece, Point to) {
    const std::string x = std::to_string(to.x), y = std::to_string(to.y);
    const std::string drag =
        "press " + piece + "\nframes 1\ndrag " + piece + " to " + x + " " + y + "\n";
    return drag + drag + "drag " + x + " " + y + " to " + x + " " + y + " 0.1\nwait 0.2\n";
}

TEST(GamesJourney, EveryPieceIntoItsSlotThenTheVictoryAndTheNextPicture) {
    TempDir data;
    const std::vector<std::string> args = {"--seed", "7", "--log-sounds"};
    const std::string start = std::string(kToThePuzzle) + "screenshot " +
                              artefactPath("puzzle_selector.png") +
                              "\ntap Picture3\nuntil-scene PuzzleScene 3\nwait 2\n";

    // Where the slots are.
    const std::string board = data.file("board.json");
    AppRun look = runApp(start + "dump " + board + "\n", args, data.str());
    ASSERT_EQ(look.status, 0) << look.output;
    const auto slots = centresIn(board, kSlots);
    ASSERT_EQ(slots.size(), 6u);

    // A wrong slot first, then every piece into its own.
    std::string script = start + dropPiece("Piece1", slots.at("Slot2"));
    for (int i = 1; i <= 6; ++i) {
        script += dropPiece("Piece" + std::to_string(i), slots.at("Slot" + std::to_string(i)));
        if (i == 3)
            script += "screenshot " + artefactPath("puzzle_half_done.png") + "\n";
    }
    const std::string won = data.file("won.json"), next = data.file("next.json");
    script += "wait 2.5\nscreenshot " + artefactPath("puzzle_victory.png") + "\ndump " + won +
              "\nwait 5\ntap GoOnTap\nwait 0.3\nscreenshot " +
              artefactPath("puzzle_next_picture.png") + "\ndump " + next +
              "\ntap BackButton\nuntil-scene PuzzleSelectorScene 3\nwait 0.3\nkey back\n"
              "until-scene HomeScene 3\n";
    AppRun run = runApp(script, args, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    // The wrong slot was heard as a failure before anything fitted.
    const size_t failure = run.output.find("sound played: puzzle_fail");
    ASSERT_NE(failure, std::string::npos) << run.output;
    EXPECT_LT(failure, run.output.find("sound played: puzzle_snap"));
    EXPECT_EQ(count(run.output, "sound played: puzzle_snap"), 6u) << run.output;
    EXPECT_NE(run.output.find("sound played: victory"), std::string::npos);

    EXPECT_TRUE(activeIn(won, {"Canvas", "VictoryPanel"}));
    for (const std::string piece : {"Piece1", "Piece6"}) {
        EXPECT_TRUE(activeIn(won, {piece, "Fitted"})) << piece;
        EXPECT_FALSE(activeIn(won, {piece, "Moving"})) << piece;
    }
    // Once the panel is gone, a tap lays the pieces loose again.
    EXPECT_FALSE(activeIn(next, {"Canvas", "VictoryPanel"}));
    for (const std::string piece : {"Piece1", "Piece6"}) {
        EXPECT_FALSE(activeIn(next, {piece, "Fitted"})) << piece;
        EXPECT_TRUE(activeIn(next, {piece, "Moving"})) << piece;
    }
}

TEST(GamesJourney, ThreeBeesCaughtWhereTheyComeOut) {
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

}  // namespace
}  // namespace pomtik::test
