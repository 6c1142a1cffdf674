// Bedtime as a family meets it: a parent sets the wind-down timer past the
// gate; at the end of the time the episode on screen plays to its end, Pomtik
// falls asleep and nothing a child does wakes the app; the parent's answer at
// the gate brings home back with a new period.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/PreferenceStore.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// A dump without a time gives -1. Such a value in the past dump could not lie beyond a deadline of
// 900 seconds or so, so the bedtime journey would stop there.
double timeOf(const json& dump) {
    return dump.value("time", -1.0);
}

// Digits 3, 1, 4 become "tap Digit3\ntap Digit1\ntap Digit4\n". The closing newline lets callers
// put the next script line straight after.
std::string tapsFor(const std::vector<int>& digits) {
    std::string taps;
    for (int digit : digits)
        taps += "tap Digit" + std::to_string(digit) + "\n";
    return taps;
}

// A first run up to the gate reads its words; the same steps with the same
// seed draw the same digits again in the run that answers.
std::vector<int> readGate(const std::string& toGate, const std::vector<std::string>& args,
                          const std::string& dataDir, const std::string& extra = {}) {
    // The file lands in the run's own data folder, next to the preferences that the answering run
    // will open.
    const std::string look = dataDir + "/gate_words.json";
    // Both toGate and extra must end in a newline, since further script lines are joined on
    // directly. The run quits without tapping a digit, so the gate stays unanswered and the choice
    // behind it is left for the next run.
    AppRun first =
        runApp(toGate + "wait 0.3\n" + extra + "dump " + look + "\nquit\n", args, dataDir);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a vector cannot do.
    EXPECT_EQ(first.status, 0) << first.output;
    std::vector<int> digits = gateDigits(readJson(look));
    // The words run from one to nine, so 0 is no digit a child or parent could be asked to tap.
    EXPECT_EQ(std::count(digits.begin(), digits.end(), 0), 0) << "the words name digits";
    return digits;
}

// Ends with the settings on screen and a closing newline, ready for the next tap to be appended.
const char* const kOpenSettings =
    "until-scene HomeScene 15\nwait 0.5\ntap SettingsButton\nwait 0.5\n";

// Three runs share one data folder: the first reads the gate, the second answers it and picks 15
// minutes, the third taps a wrong digit. Seed and steps up to the gate must stay the same in all
// three, or the digits from the first run no longer fit the others.
TEST(WindDownJourney, TheTimerIsChosenPastTheGateAndKeptAcrossARestart) {
    TempDir data;
    const std::string dir = data.str() + "/";
    const std::vector<std::string> args = {"--size", "1280x800", "--system-language",
                                           "en_US",  "--seed",   "5"};
    // Every run that uses these steps writes off.json again before it reaches the gate.
    const std::string toGate = std::string(kOpenSettings) + "dump " + dir +
                               "off.json\nscreenshot " + artefactPath("wind_down_off.png") +
                               "\ntap WindDownButton\n";
    std::vector<int> digits = readGate(toGate, args, data.str());

    AppRun choose =
        runApp(toGate + "wait 0.3\n" + tapsFor(digits) + "wait 0.5\ndump " + dir +
                   "picker.json\nscreenshot " + artefactPath("wind_down_picker.png") +
                   "\ntap WindDown15\nwait 0.5\ndump " + dir + "chosen.json\nscreenshot " +
                   artefactPath("wind_down_15.png") + "\nquit\n",
               args, data.str());
    ASSERT_EQ(choose.status, 0) << choose.output;
    // The infinity sign stands on the button while no time is chosen. This has to be read before
    // the third run, which writes off.json anew with the 15 minutes already kept.
    EXPECT_EQ(textOf(readJson(dir + "off.json"), "WindDownButton", "Label"), "\u221E");
    json picker = readJson(dir + "picker.json");
    EXPECT_TRUE(shown(picker, "WindDownPicker")) << "the right digits open the choices";
    for (const char* choice : {"WindDown0", "WindDown15", "WindDown30", "WindDown60"})
        EXPECT_TRUE(shown(picker, choice)) << choice;
    json chosen = readJson(dir + "chosen.json");
    EXPECT_FALSE(shown(chosen, "WindDownPicker"));
    // Choosing closes the picker alone; the settings dialog beneath it stays open and shows the
    // new label.
    EXPECT_TRUE(shown(chosen, "Dialog"));
    EXPECT_EQ(textOf(chosen, "WindDownButton", "Label"), "15 min");
    {
        // The block closes the store before the next run opens the same file. The fallback of -1
        // tells a missing key from any of the choices, 0 included.
        platform::PreferenceStore prefs(dir + "preferences.sqlite");
        EXPECT_EQ(prefs.getInt("wind_down_minutes", -1), 15);
    }

    // Without the right digits nothing changes.
    AppRun wrong = runApp(toGate + "wait 0.3\ntap Digit" + std::to_string(digits[0] % 9 + 1) +
                              "\nwait 0.5\ndump " + dir + "wrong.json\nquit\n",
                          args, data.str());
    ASSERT_EQ(wrong.status, 0) << wrong.output;
    // One wrong digit is enough to close the gate: the run taps no more than that, and neither the
    // gate nor the picker is left on screen.
    json afterWrong = readJson(dir + "wrong.json");
    EXPECT_FALSE(shown(afterWrong, "WindDownPicker"));
    EXPECT_FALSE(shown(afterWrong, "ParentalGate"));
    EXPECT_EQ(textOf(afterWrong, "WindDownButton", "Label"), "15 min") << "kept after a restart";
}

// A single run visits all three languages from the open settings. Each round closes the gate
// again, so that the language button can be tapped in the next. English comes last although the
// app starts in it, so its words are checked after a real change back from Spanish.
TEST(WindDownJourney, TheGateSpeaksEachLanguage) {
    TempDir data;
    std::string script = kOpenSettings;
    const std::pair<const char*, const char*> languages[] = {
        {"LanguagePortuguese", "pt"}, {"LanguageSpanish", "es"}, {"LanguageEnglish", "en"}};
    for (auto [button, code] : languages)
        script += std::string("tap LanguageButton\nwait 0.5\ntap ") + button +
                  "\nwait 0.5\ntap WindDownButton\nwait 0.4\nscreenshot " +
                  artefactPath(std::string("wind_down_gate_") + code + ".png") + "\ndump " +
                  data.str() + "/gate_" + code + ".json\ntap GateCloseButton\nwait 0.4\n";
    AppRun run =
        runApp(script + "quit\n",
               {"--size", "1280x800", "--system-language", "en_US", "--seed", "3"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;
    struct Expected {
        const char* code;
        const char* instruction;
        std::vector<std::string> words;  // one to nine
    };
    // Titles are compared whole, punctuation included: the Portuguese one ends in a colon, the
    // other two do not.
    const Expected expected[] = {
        {"pt",
         "Para continuar, toque nos números:",
         {"um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"}},
        {"es",
         "Para continuar, pulse los números",
         {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}},
        {"en",
         "To proceed, tap the following numbers",
         {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.code);
        json gate = readJson(data.str() + "/gate_" + e.code + ".json");
        EXPECT_TRUE(shown(gate, "ParentalGate"));
        EXPECT_EQ(textOf(gate, "ParentalGate", "Title"), e.instruction);
        // The test does not foresee which digits are drawn; it asks that each of the three words
        // is one of that language's nine, so a word left over from another language fails.
        for (int i = 1; i <= 3; ++i) {
            const std::string word = textOf(gate, "Word" + std::to_string(i), "Text");
            EXPECT_NE(std::find(e.words.begin(), e.words.end(), word), e.words.end()) << word;
        }
    }
}

// 15 minutes of simulated time at a small size, which draws quickly.
const std::vector<std::string> kBedtimeArgs = {"--size", "400x250", "--system-language",
                                               "en_US",  "--seed",  "7"};

TEST(WindDownJourney, AnEpisodePlayingAtTheDeadlineEndsThenPomtikSleepsWhateverTheChildDoes) {
    TempDir data;
    const std::string dir = data.str() + "/";
    const std::string toGate = std::string(kOpenSettings) + "tap WindDownButton\n";
    // This run leaves the gate unanswered, so no period has begun when the real script starts.
    std::vector<int> digits = readGate(toGate, kBedtimeArgs, data.str());
    // The time starts when the choice is made; nearly all of it goes by at
    // home, then the child starts an episode a few seconds before the end.
    const std::string script =
        toGate + "wait 0.3\n" + tapsFor(digits) + "wait 0.5\ntap WindDown15\ndump " + dir +
        "set.json\nwait 0.2\nkey back\nwait 884\ntap Videos\nuntil-scene VideosScene 5\n"
        "wait 0.8\ntap CollectionButton1\nwait 0.5\ntap Episode_en_ant_dance\n"
        "until-scene VideoPlayer 5\ndump " +
        dir + "episode.json\nwait 14\ndump " + dir +
        "past.json\nuntil-scene GoodnightScene 30\ndump " + dir +
        "goodnight.json\nkey back\nwait 0.5\ntap AppName\ntap 200 125\ntap 60 200\nwait 0.5\n"
        "key back\nwait 2\ndump " +
        dir + "stays.json\nquit\n";
    AppRun run = runApp(script, kBedtimeArgs, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    // Dumped right after the tap on the 15 minutes, so its time marks the start of the period.
    // With the start at 20 s, say, the deadline is 20 + 900 = 920 s.
    const double set = timeOf(readJson(dir + "set.json"));
    json episode = readJson(dir + "episode.json");
    json past = readJson(dir + "past.json");
    json goodnight = readJson(dir + "goodnight.json");
    const double deadline = set + 15 * 60;
    // The run is laid out so the deadline falls inside the first episode.
    ASSERT_LT(timeOf(episode), deadline);
    // The fixed waits between set.json and episode.json add up to 0.2 + 884 + 0.8 + 0.5 = 885.5 s,
    // and past.json follows 14 s later, at 899.5 s. Taps and scene changes must therefore add more
    // than 0.5 s and less than 14.5 s for the deadline at 900 s to fall between the two dumps.
    // Change one wait and the others have to be worked out again.
    ASSERT_GT(timeOf(past), deadline);
    EXPECT_EQ(past.value("scene", ""), "VideoPlayer") << "the episode plays on past the end";
    // The same title on both sides of the deadline shows that it is still the first episode and
    // not another one started after it.
    EXPECT_EQ(textOf(past, "EpisodeTitle", ""), textOf(episode, "EpisodeTitle", ""));
    EXPECT_EQ(goodnight.value("scene", ""), "GoodnightScene");
    // An episode cut off at the deadline would give 14 s or so at most, because the deadline comes
    // before past.json. Asking for 25 and not 26 leaves a second for the dumps, which follow scene
    // changes and not the episode's exact first and last frame.
    EXPECT_GE(timeOf(goodnight) - timeOf(episode), 25) << "the 26 s episode ran to its end";
    // If the first message is missing, find gives npos, the largest value there is, and the
    // comparison fails.
    EXPECT_LT(run.output.find("Wind-down: the 15 minutes are used up"),
              run.output.find("Wind-down: goodnight"))
        << run.output;

    // By now the script has pressed back twice and tapped the name, the middle of the 400 by 250
    // screen and a spot at its lower left.
    json stays = readJson(dir + "stays.json");
    EXPECT_EQ(stays.value("scene", ""), "GoodnightScene") << "back and taps lead nowhere";
    EXPECT_FALSE(shown(stays, "ParentalGate"));
    EXPECT_EQ(textOf(stays, "AppName", ""), "Pomtik");
}

// Today on the local calendar, as the app keeps it.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // Year, month and day take ten characters, which fit in the 16 bytes with the closing null.
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The store is filled by hand, so no run has to sit through 15 minutes first. One run then reads
// the gate and a second, with the same seed and steps, answers it.
TEST(WindDownJourney, UsedUpTimeOutlivesARestartAndTheGateGivesANewPeriod) {
    TempDir data;
    const std::string dir = data.str() + "/";
    {
        platform::PreferenceStore prefs(dir + "preferences.sqlite");
        prefs.setInt("wind_down_minutes", 15);
        prefs.setString("wind_down_day", today());
        // 15 * 60 = 900 s is the whole period, so the app opens on the goodnight scene and not at
        // home. The store closes at the end of the block, before the app opens the file.
        prefs.setInt("wind_down_used_seconds", 15 * 60);
    }
    const std::vector<std::string> args = {"--size", "1280x800", "--system-language",
                                           "en_US",  "--seed",   "11"};
    // The dump comes after the back key and the tap on the sleeper but before the tap on the lock,
    // so a gate seen in it would have been opened by one of those two.
    const std::string toGate = "until-scene GoodnightScene 20\nwait 3\nscreenshot " +
                               artefactPath("goodnight.png") +
                               "\nkey back\ntap Sleeper\nwait 0.5\ndump " + dir +
                               "restart.json\ntap GoodnightGateButton\n";
    // The extra step pictures the open gate in the reading run; it comes after the steps that both
    // runs share.
    std::vector<int> digits = readGate(toGate, args, data.str(),
                                       "screenshot " + artefactPath("goodnight_gate.png") + "\n");
    // Written by the reading run and checked before the waking run overwrites it.
    json restart = readJson(dir + "restart.json");
    EXPECT_EQ(restart.value("scene", ""), "GoodnightScene");
    EXPECT_FALSE(shown(restart, "ParentalGate")) << "only the parent's lock opens the gate";

    // The five seconds at home give a period that was still used up the time to bring the
    // goodnight scene back.
    AppRun wake = runApp(toGate + "wait 0.3\n" + tapsFor(digits) +
                             "until-scene HomeScene 5\nwait 5\ndump " + dir + "home.json\nquit\n",
                         args, data.str());
    ASSERT_EQ(wake.status, 0) << wake.output;
    EXPECT_EQ(readJson(dir + "home.json").value("scene", ""), "HomeScene")
        << "a new period: home stays";
    platform::PreferenceStore prefs(dir + "preferences.sqlite");
    EXPECT_EQ(prefs.getInt("wind_down_minutes", -1), 15);
    // The count stood at 900 before the gate was answered. Below 60 means it began again, with
    // room for the seconds already spent at home.
    EXPECT_LT(prefs.getInt("wind_down_used_seconds", -1), 60);
}

// The same timer and the same gate on the real clock, where no two runs
// draw the same digits: they are read from what the gate shows in the run
// that answers it.
class WindDownOnTheRealClock : public ClockJourney {
  protected:
    // No seed here, unlike the scripted runs above.
    const std::vector<std::string> args_ = {"--size", "1280x800", "--system-language", "en_US"};
    // Stops at the first step that fails. On success the settings are open with the wind-down
    // button on show, which throughGate needs for its first tap.
    bool openSettings() {
        return step({"until-scene HomeScene 60"}, 30) &&
               tapUntilShown("SettingsButton", "SettingsCloseButton") &&
               step({"until-shown WindDownButton 30", "wait 0.3"});
    }
    // Taps the gate open from the button that asks it, reading its words.
    bool throughGate(const std::string& button) {
        if (!step({"tap " + button, "until-shown ParentalGate 30", "wait 0.3"}))
            return false;
        // Read once the gate is on show, from the same session that is about to answer it.
        const std::vector<int> digits = gateDigits(seen());
        EXPECT_EQ(std::count(digits.begin(), digits.end(), 0), 0) << "the words name digits";
        std::vector<std::string> taps;
        for (int digit : digits)
            taps.push_back("tap Digit" + std::to_string(digit));
        // The gate also closes on a wrong digit, so true means that it went away, not that the
        // answer was right. Callers have to check what comes after it: the picker or home.
        taps.push_back("until-hidden ParentalGate 30");
        return step(taps);
    }
};

TEST_P(WindDownOnTheRealClock, TheTimerIsChosenPastTheGateAndKeptAcrossARestart) {
    start(args_);
    ASSERT_TRUE(openSettings());
    EXPECT_EQ(textOf("WindDownButton", "Label"), "\u221E");
    ASSERT_TRUE(throughGate("WindDownButton"));
    ASSERT_TRUE(step({"until-shown WindDownPicker 30"}));
    for (const char* choice : {"WindDown0", "WindDown15", "WindDown30", "WindDown60"})
        EXPECT_TRUE(shown(choice)) << choice;
    ASSERT_TRUE(step({"tap WindDown15", "until-hidden WindDownPicker 30"}));
    EXPECT_TRUE(shown("Dialog"));
    EXPECT_EQ(textOf("WindDownButton", "Label"), "15 min");
    finish();
    {
        // Opened after finish, and closed again before the next session starts on the same folder.
        platform::PreferenceStore prefs(dataDir() + "/preferences.sqlite");
        EXPECT_EQ(prefs.getInt("wind_down_minutes", -1), 15);
    }

    // Without the right digits nothing changes.
    session_.reset();
    start(args_);
    ASSERT_TRUE(openSettings());
    ASSERT_TRUE(step({"tap WindDownButton", "until-shown ParentalGate 30", "wait 0.3"}));
    // Each session draws its own digits, so those of the first one are of no use here.
    const std::vector<int> digits = gateDigits(seen());
    // Moves the first right digit on by one and wraps after nine: 4 gives 5, 8 gives 9 and 9 gives
    // 1. The result is always a button from 1 to 9 and never the right one.
    ASSERT_TRUE(step({"tap Digit" + std::to_string(digits[0] % 9 + 1),
                      "until-hidden ParentalGate 30", "wait 0.3"}));
    EXPECT_FALSE(shown("WindDownPicker"));
    EXPECT_EQ(textOf("WindDownButton", "Label"), "15 min") << "kept after a restart";
    finish();
}

TEST_P(WindDownOnTheRealClock, UsedUpTimeOutlivesARestartAndTheGateGivesANewPeriod) {
    {
        // No session has started yet, so the folder may not be there, and SQLite creates a missing
        // file but not a missing folder.
        std::filesystem::create_directories(dataDir());
        platform::PreferenceStore prefs(dataDir() + "/preferences.sqlite");
        prefs.setInt("wind_down_minutes", 15);
        prefs.setString("wind_down_day", today());
        prefs.setInt("wind_down_used_seconds", 15 * 60);
    }
    start(args_);
    ASSERT_TRUE(step({"until-scene GoodnightScene 60", "until-shown GoodnightGateButton 30",
                      "key back", "tap Sleeper", "wait 0.5"},
                     30));
    EXPECT_EQ(scene(), "GoodnightScene");
    EXPECT_FALSE(shown("ParentalGate")) << "only the parent's lock opens the gate";
    ASSERT_TRUE(throughGate("GoodnightGateButton"));
    // Home has to last two seconds and not just appear, as a period still used up could send the
    // app back to sleep.
    ASSERT_TRUE(step({"until-scene HomeScene 30", "wait 2"}, 30));
    EXPECT_EQ(scene(), "HomeScene") << "a new period: home stays";
    finish();
    platform::PreferenceStore prefs(dataDir() + "/preferences.sqlite");
    EXPECT_EQ(prefs.getInt("wind_down_minutes", -1), 15);
    EXPECT_LT(prefs.getInt("wind_down_used_seconds", -1), 60);
}

// One clock only, as the seeded scripts above cover the same two journeys. The episode at the
// deadline has no twin here: its script alone waits 884 s.
INSTANTIATE_TEST_SUITE_P(Clocks, WindDownOnTheRealClock, testing::Values(stress::ClockMode::Real),
                         clockName);

}  // namespace
}  // namespace pomtik::test
