// A parent in the settings dialog over the home: the language of every text,
// music and effects kept across a restart, outside pages only past the gate,
// and downloads freed from the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/PreferenceStore.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// The object's smaller side on screen, in pixels.
double sideOf(const json& dump, const std::string& object) {
    // findNamed gives null for a name that is not in the dump. That case, and a rect that is not
    // an array, end as side 0, so a missing control fails the size checks below under its own name
    // instead of stopping the test program.
    const json* o = findNamed(dump["objects"], object);
    if (!o || !(*o)["rect"].is_array())
        return 0;
    return std::min((*o)["rect"][2].get<double>(), (*o)["rect"][3].get<double>());
}

// Script for runApp, one command to a line. It ends with a line break so that a test can append
// its own commands directly.
const char* const kOpen = "until-scene HomeScene 15\nwait 0.5\ntap SettingsButton\nwait 0.5\n";
// The fixed seed matters to throughGate: its second run taps digits read in its first, which works
// only while both runs draw alike.
const std::vector<std::string> kEnglish = {"--size", "1280x800", "--system-language",
                                           "en_US",  "--seed",   "5"};

class SettingsJourney : public ClockJourney {
  protected:
    // The steps are joined with &&, so the first one that fails ends the opening and the caller's
    // ASSERT_TRUE stops the test. The close button proves that the tap was taken; the short wait
    // after it lets the dialog settle before sizes and texts are read from the dump.
    bool openSettings() {
        return step({"until-scene HomeScene 60"}, 30) &&
               tapUntilShown("SettingsButton", "SettingsCloseButton") &&
               step({"until-shown Dialog 30", "wait 0.3"});
    }
};

TEST_P(SettingsJourney, TheLanguageRelabelsDialogAndHomeAndMusicAndEffectsOutliveARestart) {
    const std::string dir = dataDir() + "/";
    start(kEnglish);
    ASSERT_TRUE(openSettings());
    // A copy, not a reference: seen() answers with the dump of the latest step, and this one is
    // compared only after many more steps and the end of the program.
    const json en = seen();
    // The places behind the open dialog take no tap.
    ASSERT_TRUE(step({"tap Videos", "wait 1.5"}));
    EXPECT_EQ(scene(), "HomeScene");
    // within(0.5) gives "0.500000" on the simulated clock, so a picker that opens late fails
    // there, and "30" on the real clock, where the machine may be slow.
    ASSERT_TRUE(step({"tap LanguageButton", "until-shown LanguagePicker " + within(0.5), "wait 0.2",
                      "screenshot " + artefact("settings_picker_en.png")}));
    const json picker = seen();
    // The order makes each tap a real change: the dialog starts in English, so Portuguese comes
    // first and English last. The code is both the key of the kept dump and a part of the
    // screenshot's name.
    const std::pair<const char*, const char*> choices[] = {
        {"LanguagePortuguese", "pt"}, {"LanguageSpanish", "es"}, {"LanguageEnglish", "en"}};
    std::map<std::string, json> chosen;
    for (auto [button, code] : choices) {
        ASSERT_TRUE(step(
            {std::string("tap ") + button, "until-hidden LanguagePicker " + within(0.5), "wait 0.2",
             "screenshot " + artefact(std::string("settings_dialog_") + code + ".png")}));
        chosen[code] = seen();
        // Opens the picker for the next turn. After the last turn it stays open, and that is the
        // picker the back key closes below.
        ASSERT_TRUE(step({"tap LanguageButton", "until-shown LanguagePicker " + within(0.5)}));
    }
    ASSERT_TRUE(step({"key back", "until-hidden LanguagePicker " + within(0.5)}));
    const json pickerClosed = seen();
    // Spanish is chosen last because the restart below runs with en_US: only a stored choice can
    // then bring up Spanish texts. Both switches go from on to off, and the back key now reaches
    // the dialog because the picker is already hidden.
    ASSERT_TRUE(step({"tap LanguageButton", "until-shown LanguagePicker " + within(0.5),
                      "tap LanguageSpanish", "until-hidden LanguagePicker " + within(0.5),
                      "tap MusicSwitch/Switch", "tap EffectsSwitch/Switch", "wait 0.3", "key back",
                      "until-hidden Dialog " + within(0.5)}));
    const json closed = seen();
    // The program has to end before its preferences are read below, so that the check sees what a
    // finished run leaves behind.
    finish();

    // The fixture's own textOf reads only the latest dump and hides the free function of that
    // name, so a kept dump needs the test:: in front.
    EXPECT_EQ(test::textOf(en, "Dialog", "Title"), "Settings");
    EXPECT_EQ(test::textOf(en, "LanguageButton", "Label"), "English");
    EXPECT_TRUE(test::shown(picker, "LanguagePicker"));
    // Measured in the dump with the picker open, which also holds the dialog's close button behind
    // it. The limit is 64 pixels on the smaller side, in a 1280x800 window.
    for (const char* control : {"LanguagePortuguese", "LanguageSpanish", "LanguageEnglish",
                                "PickerCloseButton", "SettingsCloseButton"})
        EXPECT_GE(sideOf(picker, control), 64) << control;
    for (const char* control : {"MusicSwitch", "EffectsSwitch", "ShareButton", "RateButton",
                                "SupportButton", "MakerSiteButton", "PartnerSiteButton",
                                "TermsButton", "PrivacyButton", "DeleteContentButton"})
        EXPECT_GE(sideOf(en, control), 64) << control;

    struct Expected {
        const char* code;
        const char* title;
        const char* music;
        const char* language;
    };
    const Expected expected[] = {{"pt", "Opções", "Música", "Português"},
                                 {"es", "Opciones", "Música de fondo", "Español"},
                                 {"en", "Settings", "Background Music", "English"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.code);
        const json& d = chosen[e.code];
        EXPECT_EQ(test::textOf(d, "Dialog", "Title"), e.title);
        // Only the start of the label is compared, so text after the name does not matter. The
        // size counts bytes, not letters, on both sides: "Música" is 7 bytes in UTF-8. A label
        // shorter than that comes back whole from substr and simply fails to match.
        EXPECT_EQ(test::textOf(d, "MusicSwitch", "Label").substr(0, std::string(e.music).size()),
                  e.music);
        EXPECT_EQ(test::textOf(d, "LanguageButton", "Label"), e.language);
        EXPECT_FALSE(test::shown(d, "LanguagePicker")) << "the choice closes the picker";
    }
    EXPECT_FALSE(test::shown(pickerClosed, "LanguagePicker"));
    EXPECT_TRUE(test::shown(pickerClosed, "Dialog")) << "one back press closes the picker only";
    EXPECT_FALSE(test::shown(closed, "Dialog"));
    EXPECT_EQ(closed.value("scene", ""), "HomeScene") << "the next closes the dialog, not the app";

    {
        // The inner block ends the life of this store before the program is started again on the
        // same file.
        platform::PreferenceStore prefs(dir + "preferences.sqlite");
        EXPECT_EQ(prefs.getString("language"), "es");
        // The fallback of -1 differs from both switch states, so a setting that was not stored
        // fails here instead of passing as off.
        EXPECT_EQ(prefs.getInt("bg_music", -1), 0);
        EXPECT_EQ(prefs.getInt("sound_effects", -1), 0);
    }

    // A restart on an English device keeps Spanish and both switches off;
    // turning them on again is kept too.
    session_.reset();
    // restart() is not used because it would call finish() a second time. Dropping the session
    // leaves work_ alone, so the new program finds the same data folder.
    start(kEnglish);
    ASSERT_TRUE(openSettings());
    EXPECT_EQ(textOf("Dialog", "Title"), "Opciones");
    ASSERT_TRUE(step({"screenshot " + artefact("settings_dialog_es_restart.png"),
                      "tap MusicSwitch/Switch", "tap EffectsSwitch/Switch", "wait 0.3"}));
    finish();
    platform::PreferenceStore prefs(dir + "preferences.sqlite");
    EXPECT_EQ(prefs.getInt("bg_music", -1), 1);
    EXPECT_EQ(prefs.getInt("sound_effects", -1), 1);
}

// The prefix makes this suite Clocks/SettingsJourney, which keeps it apart from the plain TEST
// cases named SettingsJourney further down.
INSTANTIATE_TEST_SUITE_P(Clocks, SettingsJourney, testing::ValuesIn(headlessClocks()), clockName);

// The same run up to the gate again (same seed, same steps), which draws the
// same digits, then the taps.
AppRun throughGate(const std::string& before, const std::string& dataDir,
                   const std::function<std::string(const std::vector<int>&)>& taps,
                   const std::vector<std::string>& args = kEnglish) {
    // Each call writes this file anew, so a later call in the same data folder does not read the
    // digits of an earlier one.
    const std::string look = dataDir + "/gate_words.json";
    // The first run only looks: it quits with the gate unanswered. Its dump comes after the gate
    // has been drawn, so this extra command cannot change which digits the second run gets.
    AppRun first = runApp(before + "wait 0.3\ndump " + look + "\nquit\n", args, dataDir);
    EXPECT_EQ(first.status, 0) << first.output;
    std::vector<int> digits = gateDigits(readJson(look), englishDigitWords());
    // A 0 marks a word that was not read as a digit. EXPECT is used because gtest's ASSERT macros
    // return without a value, which a function that returns an AppRun does not allow.
    EXPECT_EQ(std::count(digits.begin(), digits.end(), 0), 0) << "the words name digits";
    // The wait is repeated so that both runs take the same steps up to the gate. The text from
    // taps must bring its own quit.
    return runApp(before + "wait 0.3\n" + taps(digits), args, dataDir);
}

TEST(SettingsJourney, AnOutsidePageAsksTheGateAndOpensOnlyOnTheRightDigits) {
    TempDir data;
    const std::string dir = data.str() + "/";
    const std::string listing = POMTIK_LISTING_URL;
    const std::string toGate = std::string(kOpen) + "tap RateButton\n";

    // The first digit is right and the second wrong: d % 9 + 1 turns 4 into 5 and 9 into 1, so it
    // stays within 1 to 9 and differs from d. The third is left out, since the gate is expected to
    // close on the wrong one.
    AppRun wrong = throughGate(toGate, data.str(), [&](const std::vector<int>& d) {
        return "screenshot " + artefactPath("settings_gate_en.png") + "\ndump " + dir +
               "gate.json\ntap Digit" + std::to_string(d[0]) + "\ntap Digit" +
               std::to_string(d[1] % 9 + 1) + "\nwait 0.3\ndump " + dir + "wrong.json\nquit\n";
    });
    ASSERT_EQ(wrong.status, 0) << wrong.output;
    json gate = readJson(dir + "gate.json");
    EXPECT_TRUE(shown(gate, "ParentalGate"));
    EXPECT_EQ(textOf(gate, "ParentalGate", "Title"), "To proceed, tap the following numbers");
    for (int digit = 1; digit <= 9; ++digit)
        EXPECT_GE(sideOf(gate, "Digit" + std::to_string(digit)), 64);
    json afterWrong = readJson(dir + "wrong.json");
    EXPECT_FALSE(shown(afterWrong, "ParentalGate"));
    EXPECT_TRUE(shown(afterWrong, "Dialog")) << "the dialog stays";
    // The program writes this line to its output when it is asked to open an outside page, so its
    // absence shows that the wrong digits opened nothing.
    EXPECT_EQ(wrong.output.find("OpenURL recorded"), std::string::npos) << wrong.output;

    // This starts the program twice more in the same data folder, once to read the digits and once
    // to tap them all in the order the gate names them.
    AppRun right = throughGate(toGate, data.str(), [&](const std::vector<int>& d) {
        std::string taps;
        for (int digit : d)
            taps += "tap Digit" + std::to_string(digit) + "\n";
        return taps + "wait 0.3\ndump " + dir + "right.json\nquit\n";
    });
    ASSERT_EQ(right.status, 0) << right.output;
    EXPECT_NE(right.output.find("OpenURL recorded: " + listing), std::string::npos) << right.output;
    json afterRight = readJson(dir + "right.json");
    EXPECT_FALSE(shown(afterRight, "ParentalGate"));
    EXPECT_TRUE(shown(afterRight, "Dialog"));
}

// The same gate on the real clock, where no two runs draw alike: the digits
// are read from what the gate shows in the run that answers it.
class SettingsGateOnTheRealClock : public ClockJourney {
  protected:
    // Reads the latest dump, so it has to follow a step that ended with the gate on show.
    std::vector<int> digitsShown() const { return gateDigits(seen(), englishDigitWords()); }
};

TEST_P(SettingsGateOnTheRealClock, AnOutsidePageAsksTheGateAndOpensOnlyOnTheRightDigits) {
    start(kEnglish);
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    ASSERT_TRUE(tapUntilShown("SettingsButton", "SettingsCloseButton"));
    ASSERT_TRUE(step({"until-shown RateButton 30", "tap RateButton", "until-shown ParentalGate 30",
                      "wait 0.3", "screenshot " + artefact("settings_gate_en.png")}));
    EXPECT_EQ(textOf("ParentalGate", "Title"), "To proceed, tap the following numbers");
    for (int digit = 1; digit <= 9; ++digit)
        EXPECT_GE(sideOf(seen(), "Digit" + std::to_string(digit)), 64);
    std::vector<int> d = digitsShown();
    ASSERT_EQ(std::count(d.begin(), d.end(), 0), 0) << "the words name digits";
    // Same wrong second digit as in the scripted test: 9 becomes 1, others go up by one.
    ASSERT_TRUE(step({"tap Digit" + std::to_string(d[0]),
                      "tap Digit" + std::to_string(d[1] % 9 + 1), "until-hidden ParentalGate 30"}));
    EXPECT_TRUE(shown("Dialog")) << "the dialog stays";
    EXPECT_EQ(output().find("OpenURL recorded"), std::string::npos) << output();

    // The dialog is still open, so the button can be tapped at once. The digits are then read
    // again from this second gate, as those of the first may no longer hold.
    ASSERT_TRUE(step({"tap RateButton", "until-shown ParentalGate 30", "wait 0.3"}));
    d = digitsShown();
    ASSERT_EQ(std::count(d.begin(), d.end(), 0), 0);
    std::vector<std::string> taps;
    for (int digit : d)
        taps.push_back("tap Digit" + std::to_string(digit));
    taps.push_back("until-hidden ParentalGate 30");
    ASSERT_TRUE(step(taps));
    EXPECT_TRUE(shown("Dialog"));
    // Ending the program first means the search below covers all that the run has written.
    finish();
    EXPECT_NE(output().find("OpenURL recorded: " + std::string(POMTIK_LISTING_URL)),
              std::string::npos)
        << output();
}

TEST_P(SettingsGateOnTheRealClock, DeletingADownloadedEpisodeShowsItsTileAsNotOnTheDevice) {
    const std::string dir = dataDir() + "/";
    // This also makes the data folder itself when it is not there yet. It has to come before the
    // files, as an ofstream does not create folders and would fail without a word.
    std::filesystem::create_directories(dir + "historia_1");
    // Filler bytes stand in for the videos, as the test does not play them. The size is chosen
    // with the shelf in view: 300000 / 1024 is 292.97, which it shows as 293 KB.
    for (const char* bundle : {"pt_sleepy_snail", "pt_giant_leaf"})
        std::ofstream(dir + bundle + "_video.m4v") << std::string(300000, 'v');
    std::ofstream(dir + "historia_1/pagina_1.jpg") << std::string(120000, 'p');
    const std::map<std::string, int> words = {{"um", 1},     {"dois", 2},  {"três", 3},
                                              {"quatro", 4}, {"cinco", 5}, {"seis", 6},
                                              {"sete", 7},   {"oito", 8},  {"nove", 9}};
    // The search is limited to the children of this one tile, because other tiles may have an icon
    // of the same name. A missing tile or icon counts as not shown.
    const auto iconShown = [](const json& d) {
        const json* tile = findNamed(d["objects"], "Episode_pt_sleepy_snail");
        const json* icon = tile ? findNamed((*tile)["children"], "DownloadIcon") : nullptr;
        return icon && icon->value("active", false);
    };
    // Portuguese, so the shelf and the gate read in the second language.
    start({"--size", "1280x800", "--system-language", "pt_BR", "--seed", "9"});
    // In this language the home opens with the news dialog on top, which has to be gone before a
    // place behind it can be tapped.
    ASSERT_TRUE(step({"until-scene HomeScene 60", "until-shown EventDialog/Panel/Card 30",
                      "key back", "until-hidden EventDialog/Panel 30"},
                     30));
    ASSERT_TRUE(tapUntilScene("Videos", "VideosScene"));
    ASSERT_TRUE(
        step({"until-hidden LoadingOverlay/Panel 30", "until-shown Episode_pt_sleepy_snail 30"}));
    // The step before has waited for the tile, so a false here speaks of the icon and not of a
    // missing tile.
    EXPECT_FALSE(iconShown(seen())) << "on the device at first";
    ASSERT_TRUE(step({"key back", "until-scene HomeScene 30"}));
    ASSERT_TRUE(tapUntilShown("SettingsButton", "SettingsCloseButton"));
    ASSERT_TRUE(step({"until-shown DeleteContentButton 30", "tap DeleteContentButton",
                      "until-shown ParentalGate 30", "wait 0.3"}));
    const std::vector<int> digits = gateDigits(seen(), words);
    ASSERT_EQ(std::count(digits.begin(), digits.end(), 0), 0);
    std::vector<std::string> taps;
    for (int digit : digits)
        taps.push_back("tap Digit" + std::to_string(digit));
    taps.insert(taps.end(), {"until-hidden ParentalGate 30", "until-shown LocalContentShelf 30",
                             "wait 0.3", "screenshot " + artefact("settings_shelf_pt.png")});
    ASSERT_TRUE(step(taps));
    const json shelf = seen();
    EXPECT_TRUE(shown(shelf, "LocalContentShelf"));
    // Two videos and one book make three rows: the book is in the third, and no Item4 shows that
    // nothing else is listed.
    EXPECT_EQ(test::textOf(shelf, "Item3", "Title"), "historia_1");
    EXPECT_TRUE(shown(shelf, "Item3"));
    EXPECT_FALSE(shown(shelf, "Item4"));
    EXPECT_EQ(test::textOf(shelf, "Item2", "Size"), "293 KB");
    EXPECT_GE(sideOf(shelf, "DeleteButton"), 64);
    // The row is part of the path because the rows share the button's name. The rows left close up
    // after a deletion, so it is the last name, Item3, that disappears, although the second row
    // was deleted.
    ASSERT_TRUE(step({"tap Item2/DeleteButton", "until-hidden Item3 30"}));
    EXPECT_FALSE(shown("Item3")) << "two rows are left";
    EXPECT_FALSE(std::filesystem::exists(dir + "pt_sleepy_snail_video.m4v"));
    EXPECT_TRUE(std::filesystem::exists(dir + "pt_giant_leaf_video.m4v"));
    EXPECT_TRUE(std::filesystem::exists(dir + "historia_1"));
    // Both the shelf and the dialog have to close first, since the places on home take no tap
    // behind them.
    ASSERT_TRUE(step({"tap ShelfCloseButton", "until-hidden LocalContentShelf 30",
                      "tap SettingsCloseButton", "until-hidden SettingsCloseButton 30"}));
    ASSERT_TRUE(tapUntilScene("Videos", "VideosScene"));
    ASSERT_TRUE(
        step({"until-hidden LoadingOverlay/Panel 30", "until-shown Episode_pt_sleepy_snail 30"}));
    EXPECT_TRUE(iconShown(seen())) << "to be downloaded again";
    finish();
}

// Only the real clock is listed: the plain SettingsJourney tests cover the same two journeys as
// scripted runs with a fixed seed.
INSTANTIATE_TEST_SUITE_P(Clocks, SettingsGateOnTheRealClock,
                         testing::Values(stress::ClockMode::Real), clockName);

TEST(SettingsJourney, DeletingADownloadedEpisodeShowsItsTileAsNotOnTheDevice) {
    TempDir data;
    const std::string dir = data.str() + "/";
    // Here the data folder is the TempDir itself, so the videos can be written before any folder
    // is made.
    for (const char* bundle : {"pt_sleepy_snail", "pt_giant_leaf"})
        std::ofstream(dir + bundle + "_video.m4v") << std::string(300000, 'v');
    std::filesystem::create_directories(dir + "historia_1");
    std::ofstream(dir + "historia_1/pagina_1.jpg") << std::string(120000, 'p');
    // Portuguese, so the shelf and the gate read in the second language.
    const std::vector<std::string> args = {"--size", "1280x800", "--system-language",
                                           "pt_BR",  "--seed",   "9"};
    // Both runs below begin with this text. It stops at the open gate, so the first run deletes
    // nothing and the second finds the same files and draws the same digits. Each run writes
    // before.json, and the second one's is the one checked.
    const std::string toGate =
        "until-scene HomeScene 15\nwait 0.5\nkey back\nwait 0.8\ntap Videos\n"
        "until-scene VideosScene 5\nwait 0.5\ndump " +
        dir +
        "before.json\nkey back\nuntil-scene HomeScene 5\nwait 0.5\n"
        "tap SettingsButton\nwait 0.5\ntap DeleteContentButton\n";
    const std::map<std::string, int> words = {{"um", 1},     {"dois", 2},  {"três", 3},
                                              {"quatro", 4}, {"cinco", 5}, {"seis", 6},
                                              {"sete", 7},   {"oito", 8},  {"nove", 9}};
    const std::string look = dir + "gate_words.json";
    // throughGate reads English words only, so its two runs are spelled out here with the
    // Portuguese ones.
    AppRun first = runApp(toGate + "wait 0.3\nscreenshot " + artefactPath("settings_gate_pt.png") +
                              "\ndump " + look + "\nquit\n",
                          args, data.str());
    ASSERT_EQ(first.status, 0) << first.output;
    std::vector<int> digits = gateDigits(readJson(look), words);
    ASSERT_EQ(std::count(digits.begin(), digits.end(), 0), 0);
    std::string script = toGate + "wait 0.3\n";
    for (int digit : digits)
        script += "tap Digit" + std::to_string(digit) + "\n";
    // The dumps are taken at three points: the full shelf, the shelf after the deletion, and the
    // videos scene entered anew. They are read only after the program has ended, so each point
    // needs a file of its own.
    script += "wait 0.5\nscreenshot " + artefactPath("settings_shelf_pt.png") + "\ndump " + dir +
              "shelf.json\ntap Item2/DeleteButton\nwait 0.3\ndump " + dir +
              "deleted.json\nscreenshot " + artefactPath("settings_shelf_pt_deleted.png") +
              "\ntap ShelfCloseButton\nwait 0.3\ntap SettingsCloseButton\nwait 0.5\n"
              "tap Videos\nuntil-scene VideosScene 5\nwait 0.5\ndump " +
              dir + "after.json\nquit\n";
    AppRun run = runApp(script, args, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    json shelf = readJson(dir + "shelf.json");
    EXPECT_TRUE(shown(shelf, "LocalContentShelf"));
    EXPECT_EQ(textOf(shelf, "Item3", "Title"), "historia_1");
    EXPECT_TRUE(shown(shelf, "Item3"));
    EXPECT_FALSE(shown(shelf, "Item4"));
    EXPECT_EQ(textOf(shelf, "Item2", "Size"), "293 KB");
    EXPECT_GE(sideOf(shelf, "DeleteButton"), 64);
    // Checked after the whole run: only the chosen video may be gone, with the other video and the
    // book's folder left in place.
    EXPECT_FALSE(std::filesystem::exists(dir + "pt_sleepy_snail_video.m4v"));
    EXPECT_TRUE(std::filesystem::exists(dir + "pt_giant_leaf_video.m4v"));
    EXPECT_TRUE(std::filesystem::exists(dir + "historia_1"));
    EXPECT_FALSE(shown(readJson(dir + "deleted.json"), "Item3")) << "two rows are left";

    auto iconShown = [](const json& d) {
        const json* tile = findNamed(d["objects"], "Episode_pt_sleepy_snail");
        const json* icon = tile ? findNamed((*tile)["children"], "DownloadIcon") : nullptr;
        return icon && icon->value("active", false);
    };
    EXPECT_FALSE(iconShown(readJson(dir + "before.json"))) << "on the device at first";
    EXPECT_TRUE(iconShown(readJson(dir + "after.json"))) << "to be downloaded again";
}

}  // namespace
}  // namespace pomtik::test
