// A finished puzzle as a child sees it through the real program: the whole
// picture in view with its stars before the victory panel, again once the
// panel is closed, and the next picture only after a tap.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "journeys/AppRun.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

struct Point {
    int x = 0, y = 0;
};

// The centre of a named object's rectangle on screen, from a dump.
std::optional<Point> centreOf(const json& dump, const std::string& name) {
    const json* o = findNamed(dump["objects"], name);
    if (!o || !o->at("rect").is_array())
        return std::nullopt;
    const auto& r = (*o)["rect"];
    return Point{static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2),
                 static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2)};
}

// Whether the object at `path` (names from the top) is active in a dump.
bool activeAt(const json& dump, const std::vector<std::string>& path) {
    const json* objects = &dump["objects"];
    const json* hit = nullptr;
    for (const std::string& name : path) {
        hit = nullptr;
        for (const auto& o : *objects)
            if (o.value("name", "") == name)
                hit = &o;
        if (!hit)
            return false;
        objects = &(*hit)["children"];
    }
    return hit && hit->value("active", false);
}

// A piece dragged onto a point: pressed and dragged twice and let go once
// more on the spot, since the pieces follow the finger one physics step
// behind and a frame can pass without a step.
std::string dropPiece(const std::string& piece, Point to) {
    const std::string x = std::to_string(to.x), y = std::to_string(to.y);
    const std::string drag =
        "press " + piece + "\nframes 1\ndrag " + piece + " to " + x + " " + y + "\n";
    return drag + drag + "drag " + x + " " + y + " to " + x + " " + y + " 0.1\nwait 0.2\n";
}

TEST(FinishedPuzzleJourney, ThePictureIsSeenBeforeTheVictoryAndAfterItUntilATap) {
    TempDir data;
    const std::vector<std::string> args = {"--size", "1280x800", "--seed", "7", "--log-sounds"};
    const std::string start =
        "until-scene HomeScene 60\nuntil-hidden LoadingOverlay/Panel 30\nuntil-shown Puzzle 30\n"
        "tap Puzzle\n"
        "until-scene PuzzleSelectorScene 30\nuntil-shown Picture2 30\ntap Picture2\n"
        "until-scene PuzzleScene 30\nwait 2\n";

    const std::string board = data.file("board.json");
    AppRun look = runApp(start + "dump " + board + "\n", args, data.str());
    ASSERT_EQ(look.status, 0) << look.output;
    const json boardDump = readJson(board);
    std::string script = start;
    for (int i = 1; i <= 6; ++i) {
        const auto slot = centreOf(boardDump, "Slot" + std::to_string(i));
        ASSERT_TRUE(slot) << i;
        script += dropPiece("Piece" + std::to_string(i), *slot);
    }
    const std::string before = data.file("before.json"), panel = data.file("panel.json"),
                      after = data.file("after.json"), later = data.file("later.json"),
                      next = data.file("next.json");
    script += "wait 1\nscreenshot " + artefactPath("puzzle_finished_before_panel.png") + "\ndump " +
              before + "\nwait 1.5\nscreenshot " + artefactPath("puzzle_finished_panel.png") +
              "\ndump " + panel +
              "\ntap VictoryPanel/Card/CloseButton\nuntil-shown GoOnTap 30\nscreenshot " +
              artefactPath("puzzle_finished_after_panel.png") + "\ndump " + after +
              "\nwait 6\ndump " + later + "\ntap GoOnTap\nwait 0.5\nscreenshot " +
              artefactPath("puzzle_finished_next_picture.png") + "\ndump " + next + "\n";
    AppRun run = runApp(script, args, data.str());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("sound played: victory"), std::string::npos);

    struct Look {
        const char* when;
        std::string dump;
        bool panelUp, fitted, stars, goOn;
    };
    const Look looks[] = {
        {"a second after the last piece", before, false, true, true, false},
        {"with the panel up", panel, true, true, true, false},
        {"just after the panel closed", after, false, true, true, true},
        {"six seconds after that", later, false, true, true, true},
        {"after the tap", next, false, false, false, false},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.when);
        const json dump = readJson(l.dump);
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_EQ(activeAt(dump, {"Canvas", "VictoryPanel"}), l.panelUp);
        EXPECT_EQ(activeAt(dump, {"FinishedPictureStars"}), l.stars);
        EXPECT_EQ(activeAt(dump, {"Canvas", "GoOnTap"}), l.goOn);
        for (int i = 1; i <= 6; ++i) {
            const std::string piece = "Piece" + std::to_string(i);
            EXPECT_EQ(activeAt(dump, {piece, "Fitted"}), l.fitted) << piece;
            EXPECT_EQ(activeAt(dump, {piece, "Moving"}), !l.fitted) << piece;
        }
    }
}

}  // namespace
}  // namespace pomtik::test
