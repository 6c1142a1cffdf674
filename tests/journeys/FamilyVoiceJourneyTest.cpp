// A family's voice reading a storybook, on both clocks: past the gate in the
// reader, three pages recorded from sound files standing in for the
// microphone by a reader picked as grandma and named as typed, the family's
// voice chosen on the book's tile (shown by grandma's face and name), the
// words lit in time with the recorded voice while a page without a
// recording keeps Pomtik's narration, and after a restart the recordings
// and the choice still there, the book read in the family's voice, the
// recordings on the storage shelf too, by grandma's face and name, where
// they are deleted past the gate.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "books/BookSubtitles.h"
#include "journeys/AppRun.h"
#include "journeys/LitWord.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "support/FamilyReading.h"
#include "support/Wav.h"

namespace pomtik::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kBundle = "acigarraeaformigaen";
constexpr const char* kPrefix = "acigarraeaformiga";
constexpr int kRecordedPages[] = {1, 2, 3};

std::string archivePath() {
    return std::string(POMTIK_BINARY_DIR) + "/content/pomtik/v4/historias/" + kBundle + "/" +
           kBundle + ".zip";
}

std::string number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.3f", v);
    return s;
}

const json* named(const json& dump, const std::string& name) {
    return dump.is_object() ? findNamed(dump["objects"], name) : nullptr;
}

std::string childText(const json* o, const std::string& child) {
    if (o)
        for (const auto& c : (*o)["children"])
            if (c["name"] == child)
                return c.value("text", "");
    return "";
}

// The picture an object (or its part) shows.
std::string artOf(const json& dump, const std::string& name, const std::string& part = "") {
    const json* o = named(dump, name);
    if (o && !part.empty())
        o = findNamed((*o)["children"], part);
    return o ? o->value("art", "") : "";
}

// The family's reading as a microphone stand-in reads it.
bool writeReading(const std::string& path, const std::vector<float>& samples, int rate) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (float s : samples)
        pcm.push_back(static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    return writeWav(path, pcm, rate);
}

// Whether a book's tile offers the choice of voices (its first part on show).
bool choiceOffered(const json& dump, const std::string& voice) {
    const json* o = named(dump, voice);
    return o && !(*o)["children"].empty() && (*o)["children"][0]["active"].get<bool>();
}

// The storage shelf's row of a family's recordings: a row on show whose
// recording mark is on show.
const json* recordingsRow(const json& shelf) {
    for (int i = 1; i <= 12; ++i) {
        const json* item = named(shelf, "Item" + std::to_string(i));
        const json* mark = item ? findNamed((*item)["children"], "RecordingMark") : nullptr;
        if (item && (*item)["active"].get<bool>() && mark && (*mark)["active"].get<bool>())
            return item;
    }
    return nullptr;
}

// A moment of the first recorded page: a word's middle, 100 ms before the
// next word is heard, and 100 ms after.
struct Moment {
    double at = 0;  // seconds into the page's recording
    int boundary = 0;
    char where = 'M';  // 'M'iddle, 'B'efore, 'A'fter
};

std::vector<Moment> momentsOf(const std::vector<double>& onsets) {
    std::vector<Moment> moments;
    const std::size_t n = onsets.size();
    for (std::size_t third = 0; third < 3; ++third) {
        for (std::size_t k = third * n / 3; k < std::min((third + 1) * n / 3, n - 2); ++k) {
            if (onsets[k + 1] - onsets[k] < 0.3 || onsets[k + 2] - onsets[k + 1] < 0.3)
                continue;
            const int b = static_cast<int>(third);
            moments.push_back({(onsets[k] + onsets[k + 1]) / 2, b, 'M'});
            moments.push_back({onsets[k + 1] - 0.1, b, 'B'});
            moments.push_back({onsets[k + 1] + 0.1, b, 'A'});
            break;
        }
    }
    return moments;
}

class FamilyVoiceJourney : public ClockJourney {};

TEST_P(FamilyVoiceJourney, RecordedPagesAreReadInTheFamilysVoiceWithTheirWordsLit) {
    platform::ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath())) << archivePath() << ": run `make content`";
    ASSERT_TRUE(zip.extractAll(dataDir())) << "the book is on the device";
    TempDir scratch;
    // The family's readings, one file a page, with their true word onsets.
    const auto& subtitles = *BookSubtitles::subtitles().at(kBundle);
    const FamilyStyle style{.variant = "grandma",
                            .speed = 175,
                            .pitch = 70,
                            .leadSeconds = 0.6,
                            .sentencePauseSeconds = 0.5,
                            .tailSeconds = 0.5};
    std::vector<std::string> args = {"--size", "1280x800", "--system-language",
                                     "en_US",  "--seed",   "5"};
    std::vector<double> lengths;
    std::vector<double> onsets;
    for (int page : kRecordedPages) {
        auto reading = MakeFamilyReading(subtitles[static_cast<std::size_t>(page)], "en", style);
        ASSERT_TRUE(reading) << "espeak-ng speaks English";
        const std::string wav = scratch.file("page" + std::to_string(page) + ".wav");
        ASSERT_TRUE(writeReading(wav, reading->samples, reading->rate));
        args.push_back("--mic-file");
        args.push_back(wav);
        lengths.push_back(static_cast<double>(reading->samples.size()) / reading->rate);
        if (onsets.empty())
            onsets = reading->onsets;
    }
    const std::string shot = std::string("family_") + (simulated() ? "simulated" : "real") + "_";
    const auto familyPlays = [&] { return played("page_01"); };

    // Past the gate in the reader, the recording mode opens on the cover;
    // three pages are recorded, the first listened to.
    start(args);
    ASSERT_TRUE(toPlace("Library", "LibraryScene", "Book4"));
    ASSERT_TRUE(tapUntilScene("Book4", "BookScene"));
    ASSERT_TRUE(
        step({"until-hidden LoadingOverlay/Panel 30", "until-shown FamilyRecordButton 30"}, 30));
    ASSERT_TRUE(tapUntilShown("FamilyRecordButton", "ParentalGate"));
    std::vector<std::string> taps;
    for (int digit : gateDigits(seen())) {
        ASSERT_NE(digit, 0) << "the gate names three digits";
        taps.push_back("tap Digit" + std::to_string(digit));
    }
    taps.insert(taps.end(), {"until-hidden ParentalGate 30", "until-shown RecordingMode 30"});
    ASSERT_TRUE(step(taps, 30));
    EXPECT_EQ(textOf("PageNumber"), "1 / 15");
    // The first time the book is recorded, who reads is asked first.
    EXPECT_TRUE(shown("RecorderPicker"));
    ASSERT_TRUE(step({"type Grandma Rosx", "key erase", "type a", "wait 0.2",
                      "screenshot " + artefactPath(shot + "recorder_picker.png"),
                      "tap Recorder_grandma", "until-hidden RecorderPicker 30"}));
    EXPECT_EQ(artOf(seen(), "RecorderButton", "Icon"), "icon_recorder_grandma");
    EXPECT_EQ(childText(named(seen(), "RecorderNameField"), "RecorderName"), "Grandma Rosa");
    ASSERT_TRUE(step({"tap NextPageButton", "wait 0.3"}));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // The sound file stands in for a reader at the microphone: it is
        // heard for as long as it lasts, on either clock.
        std::vector<std::string> page = {"tap RecordButton", "wait " + number(lengths[i] / 2)};
        if (i == 0)
            page.push_back("screenshot " + artefactPath(shot + "recording_mode.png"));
        page.insert(page.end(), {"wait " + number(lengths[i] / 2 + 0.3), "tap StopButton",
                                 "wait 0.3", "until-shown ListenButton 30"});
        ASSERT_TRUE(step(page, lengths[i] + 5));
        if (i == 0) {
            ASSERT_TRUE(step({"tap ListenButton", "wait 1",
                              "screenshot " + artefactPath(shot + "recorded_page.png")}));
        }
        ASSERT_TRUE(step({"tap NextPageButton", "wait 0.3"}));
    }
    ASSERT_TRUE(step({"tap RecorderCloseButton", "until-hidden RecordingMode 30"}, 30));
    ASSERT_TRUE(step({"tap HomeButton", "until-scene LibraryScene 30",
                      "until-hidden LoadingOverlay/Panel 30", "until-shown Book4FamilyVoice 30",
                      "wait 1.2", "screenshot " + artefactPath(shot + "voice_choice.png")},
                     30));
    const auto familyChosen = [](const json& dump) {
        return artOf(dump, "Book4FamilyVoice") == "button_face_active";
    };
    ASSERT_TRUE(step({"tap Book4FamilyVoice"}));
    ASSERT_TRUE(settle(0.3, familyChosen));
    ASSERT_TRUE(step({"screenshot " + artefactPath(shot + "voice_family.png")}));
    EXPECT_TRUE(choiceOffered(seen(), "Book4Voice")) << "the recorded book offers the choice";
    EXPECT_FALSE(choiceOffered(seen(), "Book3Voice")) << "a book not recorded does not";
    EXPECT_EQ(artOf(seen(), "Book4FamilyVoice", "Icon"), "icon_recorder_grandma")
        << "the family's voice by who reads";
    EXPECT_TRUE(familyChosen(seen()));
    EXPECT_EQ(childText(named(seen(), "Book4FamilyNameBand"), "Book4FamilyName"), "Grandma Rosa");

    // Read with the family's voice: the cover, never recorded, in Pomtik's
    // narration, then the first recorded page with its words lit.
    const std::vector<Moment> moments = momentsOf(onsets);
    ASSERT_EQ(moments.size(), 9u) << "three word boundaries to look at";
    // (Listening back in the recording mode played it once already.)
    const int listened = familyPlays();
    EXPECT_EQ(listened, 1);
    ASSERT_TRUE(tapUntilScene("Book4", "BookScene"));
    // The recorded page's sound starts in the frame its play is logged:
    // frame by frame (a dump is one), until it has.
    double pageStart = -1, now = 0;
    for (int frame = 0; frame < 60 * 30 && pageStart < 0; ++frame) {
        ASSERT_TRUE(step({}));
        now = seen()["time"].get<double>();
        if (familyPlays() > listened)
            pageStart = now;
    }
    ASSERT_GE(pageStart, 0) << "the first recorded page is read";
    // Each shot's own time, from the dump of the frame after it.
    std::vector<std::string> shots;
    std::vector<double> shotAt;
    for (const Moment& m : moments) {
        shots.push_back(
            artefactPath(shot + "lit_" + std::to_string(m.boundary) + m.where + ".png"));
        ASSERT_TRUE(step({"wait " + number(std::max(0.0, pageStart + m.at - now - 1.0 / 60)),
                          "screenshot " + shots.back()}));
        now = seen()["time"].get<double>();
        shotAt.push_back(now - seen().value("delta", 1.0 / 60) - pageStart);
    }
    const json page = seen();
    const std::string log = output();
    finish();

    const auto cover = log.find(std::string("sound played: ") + kPrefix + "_00");
    const auto family = log.find("sound played: page_01");
    EXPECT_NE(cover, std::string::npos) << "the cover in Pomtik's narration";
    EXPECT_NE(family, std::string::npos) << "the first page in the family's voice";
    EXPECT_LT(cover, family);
    for (int p : kRecordedPages) {
        const std::string base = dataDir() + "/" + kBundle + ".family/page_0" + std::to_string(p);
        EXPECT_TRUE(fs::exists(base + ".ogg")) << base;
        EXPECT_TRUE(fs::exists(base + ".json")) << base;
    }
    EXPECT_FALSE(fs::exists(dataDir() + "/" + kBundle + ".family/page_00.ogg"));

    const json* band = named(page, "SubtitleBand");
    ASSERT_TRUE(band && (*band)["active"].get<bool>());
    // The word lit at each shot is the word heard then by the true timing:
    // the same word for shots within one word's stretch, a later one for a
    // shot after the next word began. Shots fall 100 ms before and after
    // onsets, so a word lit 100 ms early or late shows.
    std::vector<LitBox> lit;
    std::vector<int> heard;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        lit.push_back(litPixels(shots[i], (*band)["rect"]));
        EXPECT_GT(lit.back().pixels, 40) << shots[i] << ": a word is lit";
        int word = -1;
        for (std::size_t k = 0; k < onsets.size() && onsets[k] <= shotAt[i]; ++k)
            word = static_cast<int>(k);
        heard.push_back(word);
    }
    // On the real clock the start is known to a frame or two, so the shots
    // 100 ms before an onset are looked at on the simulated one.
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j) {
            if (!simulated() && (moments[i].where == 'B' || moments[j].where == 'B'))
                continue;
            if (heard[i] == heard[j]) {
                EXPECT_TRUE(lit[j].same(lit[i]))
                    << shots[i] << " and " << shots[j] << " light word " << heard[i];
            } else if (heard[j] > heard[i]) {
                EXPECT_TRUE(lit[j].after(lit[i]))
                    << shots[j] << " lights word " << heard[j] << ", after " << heard[i];
            }
        }

    // After a restart: the recordings are still there, the tile still offers
    // them by who reads, with the family's voice still chosen, and the book
    // reads in it.
    start(args);
    ASSERT_TRUE(toPlace("Library", "LibraryScene", "Book4FamilyVoice"));
    ASSERT_TRUE(settle(0, familyChosen));
    EXPECT_TRUE(choiceOffered(seen(), "Book4Voice"));
    EXPECT_TRUE(familyChosen(seen()));
    EXPECT_EQ(artOf(seen(), "Book4PomtikVoice"), "button_face");
    EXPECT_EQ(artOf(seen(), "Book4FamilyVoice", "Icon"), "icon_recorder_grandma");
    EXPECT_EQ(childText(named(seen(), "Book4FamilyNameBand"), "Book4FamilyName"), "Grandma Rosa");
    ASSERT_TRUE(step({"screenshot " + artefactPath(shot + "voice_kept.png")}));
    ASSERT_TRUE(tapUntilScene("Book4", "BookScene"));
    ASSERT_TRUE(waitUntil([&] { return familyPlays() > 0; }, 300))
        << "the first page in the family's voice after the restart";
    finish();

    // The storage shelf, past the gate: the book's recordings on a row of
    // their own, deleted with its bin.
    start(args);
    ASSERT_TRUE(toStorageShelf());
    ASSERT_TRUE(step({"screenshot " + artefactPath(shot + "shelf.png")}));
    const json* row = recordingsRow(seen());
    ASSERT_TRUE(row) << "a row for the recordings";
    EXPECT_NE(row->dump().find("The Grasshopper and the Ant"), std::string::npos);
    const json* mark = findNamed((*row)["children"], "RecordingMark");
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->value("art", ""), "icon_recorder_grandma") << "by who reads";
    EXPECT_NE(row->dump().find("Grandma Rosa"), std::string::npos);
    const json* bin = findNamed((*row)["children"], "DeleteButton");
    ASSERT_TRUE(bin);
    const auto& r = (*bin)["rect"];
    ASSERT_TRUE(step({"tap " + number(r[0].get<double>() + r[2].get<double>() / 2) + " " +
                      number(r[1].get<double>() + r[3].get<double>() / 2)}));
    ASSERT_TRUE(settle(0.3, [](const json& dump) { return !recordingsRow(dump); }))
        << "the row has gone";
    finish();
    EXPECT_FALSE(fs::exists(dataDir() + "/" + kBundle + ".family"));
    EXPECT_TRUE(fs::exists(dataDir() + "/" + kBundle)) << "the book itself stays";
}

INSTANTIATE_TEST_SUITE_P(Clocks, FamilyVoiceJourney, testing::ValuesIn(headlessClocks()),
                         clockName);

}  // namespace
}  // namespace pomtik::test
