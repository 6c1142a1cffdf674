// The journeys that cross scenes, run the way a child meets them and the way
// the tests are fastest: headless on the simulated clock (exact, quick),
// headless paced in real time, and a few in a real window. Each step waits
// for a state of the app (a scene, an object shown or hidden), never for a
// guessed number of seconds, so the same steps hold on every clock and on a
// busy machine.
//
// The app reads its commands from a pipe, so a step can look at what the
// last dump showed before choosing the next one (the gate's digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "platform/io/ZipArchive.h"
#include "stress/AppSession.h"

namespace pomtik::test {
namespace {

using nlohmann::json;
using stress::AppSession;
using stress::ClockMode;

std::string clockName(const testing::TestParamInfo<ClockMode>& info) {
    switch (info.param) {
        case ClockMode::Simulated:
            return "SimulatedClock";
        case ClockMode::Real:
            return "RealClock";
        case ClockMode::Window:
            return "Window";
    }
    return "Unknown";
}

bool haveDisplay() {
    return std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
}

// An episode's video and a book's folder, as a finished download leaves them.
void putEpisode(const std::string& dataDir, const std::string& bundle) {
    platform::ZipArchive zip;
    ASSERT_TRUE(zip.open(std::string(POMTIK_BINARY_DIR) + "/content/videos/android/" + bundle +
                         "/" + bundle + ".zip"))
        << zip.error();
    std::filesystem::create_directories(dataDir);
    ASSERT_TRUE(zip.extractEntry(bundle + "/" + bundle + "_video.m4v",
                                 dataDir + "/" + bundle + "_video.m4v"));
}

void putBook(const std::string& dataDir, const std::string& bundle) {
    platform::ZipArchive zip;
    ASSERT_TRUE(zip.open(std::string(POMTIK_BINARY_DIR) + "/content/pomtik/v4/historias/" + bundle +
                         "/" + bundle + ".zip"))
        << zip.error();
    std::filesystem::create_directories(dataDir + "/" + bundle);
    for (const auto& entry : zip.entries()) {
        if (entry.isFolder)
            continue;
        ASSERT_TRUE(zip.extractEntry(entry.name, dataDir + "/" + entry.name)) << entry.name;
    }
}

class BothClocks : public testing::TestWithParam<ClockMode> {
  protected:
    void SetUp() override {
        if (GetParam() == ClockMode::Window && !haveDisplay())
            GTEST_SKIP() << "no display: the window runs go through xvfb-run (WindowJourneys)";
    }

    // Starts the app in a data folder prepared by the test.
    void start(std::vector<std::string> args = {"--size", "1280x800", "--system-language", "en_US",
                                                "--seed", "5"}) {
        args.push_back("--log-sounds");
        session_.emplace(std::string(POMTIK_BINARY_DIR) + "/pomtik", args, work_->str(),
                         GetParam());
        ASSERT_TRUE(session_->start());
    }
    std::string dataDir() const { return work_->str() + "/data"; }
    // A fresh run: a new folder, and the last run's program gone.
    void afresh() {
        session_.reset();
        work_ = std::make_unique<TempDir>();
    }

    // Runs the commands and a dump; false (and a failure) when the app did
    // not get through them.
    bool step(const std::vector<std::string>& commands, double seconds = 5) {
        AppSession::Outcome outcome = session_->step(commands, seconds);
        EXPECT_EQ(outcome, AppSession::Outcome::Ok) << session_->ending() << "\n"
                                                    << session_->outputTail(40);
        return outcome == AppSession::Outcome::Ok;
    }
    // Home takes no tap until its opening zoom has ended, and nothing on
    // screen says when that is: the tap is given again until it shows.
    bool tapUntilShown(const std::string& name, const std::string& opens) {
        for (int tries = 0; tries < 20; ++tries) {
            if (!step({"until-shown " + name + " 30", "tap " + name, "wait 0.5"}, 1))
                return false;
            if (shown(opens))
                return true;
        }
        ADD_FAILURE() << name << " never opened " << opens;
        return false;
    }
    // The same for a place on home: a tap during the opening zoom or a glide
    // is not taken, so it is given again until the scene has changed.
    bool tapUntilScene(const std::string& name, const std::string& scene) {
        for (int tries = 0; tries < 20; ++tries) {
            if (!step({"until-hidden LoadingOverlay/Panel 30", "until-shown " + name + " 30",
                       "tap " + name, "wait 2"},
                      3))
                return false;
            if (this->scene() == scene)
                return true;
        }
        ADD_FAILURE() << name << " never led to " << scene;
        return false;
    }
    const json& seen() const { return session_->lastDump(); }
    std::string scene() const { return session_->scene(); }
    bool shown(const std::string& name) const {
        const json* o = findNamed(seen()["objects"], name);
        return o && o->value("active", false);
    }
    std::string textOf(const std::string& name) const {
        const json* o = findNamed(seen()["objects"], name);
        return o && o->value("active", false) ? o->value("text", "") : "";
    }
    // The text of `part` inside the object `name`.
    std::string textOf(const std::string& name, const std::string& part) const {
        const json* o = findNamed(seen()["objects"], name);
        const json* inner = o ? findNamed((*o)["children"], part) : nullptr;
        return inner ? inner->value("text", "") : "";
    }
    void finish() { EXPECT_EQ(session_->finish(), AppSession::Outcome::Ok) << session_->ending(); }
    // How many times a sound was played, from the run's log.
    int played(const std::string& sound) const {
        int count = 0;
        std::istringstream lines(session_->outputTail(100000));
        for (std::string line; std::getline(lines, line);)
            if (line.find("sound played: " + sound) != std::string::npos)
                ++count;
        return count;
    }

    std::unique_ptr<TempDir> work_ = std::make_unique<TempDir>();
    std::optional<AppSession> session_;
};

const std::vector<std::string> kToHome = {"until-scene HomeScene 60"};

TEST_P(BothClocks, TheAppStartsOnHome) {
    start();
    ASSERT_TRUE(step(kToHome, 30));
    EXPECT_EQ(scene(), "HomeScene");
    EXPECT_TRUE(shown("Videos"));
    finish();
}

// The ways out of the player: the back key and the on-screen back button
// both lead to the videos scene once, with one click.
TEST_P(BothClocks, TheBackKeyAndTheBackButtonLeaveThePlayerOnce) {
    for (const char* wayOut : {"key back", "tap BackButton"}) {
        SCOPED_TRACE(wayOut);
        afresh();
        putEpisode(dataDir(), "en_counting");
        start();
        ASSERT_TRUE(step(kToHome, 30));
        ASSERT_TRUE(step({"tap Videos", "until-scene VideosScene 30",
                          "until-shown Episode_en_counting 30", "tap Episode_en_counting",
                          "until-scene VideoPlayer 30", "until-shown BackButton 30"}));
        const int clicksBefore = played("click");
        ASSERT_TRUE(step({wayOut, "until-scene VideosScene 30"}));
        EXPECT_EQ(scene(), "VideosScene");
        // Past the scene change: a way out taken more than once clicks on.
        ASSERT_TRUE(step({"frames 30"}, 1));
        EXPECT_EQ(played("click") - clicksBefore, 1) << "one click for one way out";
        ASSERT_TRUE(step({"key back", "until-scene HomeScene 30"}));
        finish();
    }
}

// A book on the device read two pages on, then left by its Home button.
TEST_P(BothClocks, ABookIsReadTwoPagesOnAndLeft) {
    putBook(dataDir(), "acigarraeaformigaen");
    start();
    ASSERT_TRUE(step(kToHome, 30));
    ASSERT_TRUE(step({"tap Library", "until-scene LibraryScene 30", "until-shown Book4 30",
                      "tap Book4", "until-scene BookScene 30", "until-shown NextButton 30"}));
    // Each tap turns one page: the subtitle shows the next page's text.
    std::vector<std::string> texts;
    for (int page = 1; page <= 2; ++page) {
        const std::string before = textOf("Subtitle");
        ASSERT_TRUE(step({"tap NextButton"}));
        for (int looks = 0; looks < 150 && textOf("Subtitle") == before; ++looks)
            ASSERT_TRUE(step({"wait 0.2"}, 0.2));
        texts.push_back(textOf("Subtitle"));
        EXPECT_NE(texts.back(), before) << "page " << page << " turned";
        EXPECT_FALSE(texts.back().empty());
    }
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(scene(), "BookScene");
    ASSERT_TRUE(step({"tap HomeButton", "until-scene LibraryScene 30"}));
    ASSERT_TRUE(step({"key back", "until-scene HomeScene 30"}));
    finish();
}

// The settings dialog and its gate: wrong digits close the gate, the right
// ones pass it to the page it guards; back closes the dialog, not the app.
TEST_P(BothClocks, TheSettingsGateOpensOnlyOnTheRightDigits) {
    const std::map<std::string, int> words = {{"one", 1},   {"two", 2},   {"three", 3},
                                              {"four", 4},  {"five", 5},  {"six", 6},
                                              {"seven", 7}, {"eight", 8}, {"nine", 9}};
    start();
    ASSERT_TRUE(step(kToHome, 30));
    ASSERT_TRUE(tapUntilShown("SettingsButton", "SettingsCloseButton"));
    ASSERT_TRUE(step({"tap DeleteContentButton", "until-shown ParentalGate 30"}));
    std::vector<int> digits;
    for (int i = 1; i <= 3; ++i) {
        const auto it = words.find(textOf("Word" + std::to_string(i), "Text"));
        ASSERT_NE(it, words.end()) << "the gate names three digits";
        digits.push_back(it->second);
    }
    const int wrong = digits[0] % 9 + 1;
    ASSERT_TRUE(step({"tap Digit" + std::to_string(wrong), "until-hidden ParentalGate 30"}))
        << "a wrong digit closes the gate";
    EXPECT_FALSE(shown("LocalContentShelf"));
    ASSERT_TRUE(step({"tap DeleteContentButton", "until-shown ParentalGate 30"}));
    std::vector<std::string> taps;
    for (int i = 1; i <= 3; ++i) {
        const auto it = words.find(textOf("Word" + std::to_string(i), "Text"));
        ASSERT_NE(it, words.end());
        taps.push_back("tap Digit" + std::to_string(it->second));
    }
    taps.push_back("until-hidden ParentalGate 30");
    ASSERT_TRUE(step(taps));
    EXPECT_TRUE(shown("LocalContentShelf")) << "the right digits open the storage shelf";
    ASSERT_TRUE(step({"tap ShelfCloseButton", "until-hidden LocalContentShelf 30"}));
    ASSERT_TRUE(step({"key back", "until-hidden SettingsCloseButton 30"}));
    EXPECT_EQ(scene(), "HomeScene") << "back closes the dialog, not the app";
    finish();
}

// Every way through the scenes the back table knows, on a phone-shaped
// screen so the variant rule is walked too: each place from home and back,
// by the back key and by the scenes' own back buttons.
TEST_P(BothClocks, EveryPlaceAndBackAgainOnAPhone) {
    putBook(dataDir(), "opatinhofeioen");
    start({"--size", "1280x720", "--system-language", "en_US", "--seed", "5"});
    const std::string home = "HomeScene_smartphone";
    ASSERT_TRUE(step({"until-scene " + home + " 60"}, 30));
    struct Way {
        std::string place, scene;         // tapped on home, and where it leads
        std::string inside, insideScene;  // tapped there, and where that leads ("" for none)
        std::string backInside;           // how the inner scene is left
        std::string backOut;              // how the place is left for home
    };
    const Way ways[] = {
        {"Videos", "VideosScene_smartphone", "Episode_en_rainbow", "VideoPlayer", "key back",
         "tap BackButton"},
        {"Library", "LibraryScene", "Book5", "BookScene", "key back", "key back"},
        {"Puzzle", "PuzzleSelectorScene", "Picture1", "PuzzleScene", "key back", "tap BackButton"},
        {"BeeGame", "HideAndSeekGameScene", "", "", "", "key back"},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.place);
        ASSERT_TRUE(tapUntilScene(w.place, w.scene));
        if (!w.inside.empty()) {
            ASSERT_TRUE(
                step({"until-hidden LoadingOverlay/Panel 30", "until-shown " + w.inside + " 30",
                      "tap " + w.inside, "until-scene " + w.insideScene + " 30"}));
            ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", w.backInside,
                              "until-scene " + w.scene + " 30"}));
        }
        ASSERT_TRUE(step(
            {"until-hidden LoadingOverlay/Panel 30", w.backOut, "until-scene " + home + " 30"}));
    }
    finish();
}

INSTANTIATE_TEST_SUITE_P(Clocks, BothClocks,
                         testing::Values(ClockMode::Simulated, ClockMode::Real, ClockMode::Window),
                         clockName);

}  // namespace
}  // namespace pomtik::test
