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
#include "journeys/SceneDump.h"
#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "support/FamilyReading.h"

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

// One run of the app driven line by line through its standard input, so the
// test can read what the gate asks before answering it on either clock.
class Session {
  public:
    Session(const std::vector<std::string>& args, const std::string& dataDir)
        : log_(dataDir + "/app.log") {
        std::string command = std::string(POMTIK_BINARY_DIR) + "/pomtik --headless --data-dir '" +
                              dataDir + "' --script -";
        for (const auto& a : args)
            command += " '" + a + "'";
        in_ = popen((command + " > '" + log_ + "' 2>&1").c_str(), "w");
    }
    ~Session() {
        if (in_)
            finish();
    }
    void send(const std::string& line) {
        if (!in_)
            return;
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }
    // Asks for a dump and waits for the app to have written all of it.
    json dump(const std::string& path) {
        fs::remove(path);
        send("dump " + path);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            json j = readJson(path);
            if (j.is_object())
                return j;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return json();
    }
    int finish() {
        send("quit");
        const int raw = pclose(in_);
        in_ = nullptr;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string output() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::string log_;
    FILE* in_ = nullptr;
};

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

// Looks until `name` is on show, tapping `tap` before each look when one is
// given: a scene still behind its opening curtain on a busy machine takes no
// tap, and nothing says when it will.
bool untilShown(Session& app, const std::string& name, const std::string& dumpPath,
                const std::string& tap = "") {
    for (int looks = 0; looks < 60; ++looks) {
        if (!tap.empty())
            app.send("tap " + tap);
        app.send("wait 0.5");
        const json dump = app.dump(dumpPath);
        const json* o = named(dump, name);
        if (o && o->value("active", false))
            return true;
    }
    return false;
}

// Taps the digits the gate on show asks for.
void passGate(Session& app, const std::string& dumpPath) {
    const std::map<std::string, int> words = {{"one", 1},   {"two", 2},   {"three", 3},
                                              {"four", 4},  {"five", 5},  {"six", 6},
                                              {"seven", 7}, {"eight", 8}, {"nine", 9}};
    const json gate = app.dump(dumpPath);
    for (int i = 1; i <= 3; ++i) {
        const std::string text = childText(named(gate, "Word" + std::to_string(i)), "Text");
        ASSERT_TRUE(words.contains(text)) << "the gate names a digit: " << text;
        app.send("tap Digit" + std::to_string(words.at(text)));
    }
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : samples)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    return static_cast<bool>(out);
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
    bool same(const Box& o) const {
        return std::abs(left - o.left) <= 3 && std::abs(top - o.top) <= 3 &&
               std::abs(right - o.right) <= 3 && std::abs(bottom - o.bottom) <= 3;
    }
    bool after(const Box& o) const { return top > o.bottom || (top <= o.bottom && left > o.right); }
};

// Where the lit word is: the pixels of the highlight colour inside the band.
Box litPixels(const std::string& png, const json& area) {
    Box box;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded)
        return box;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return box;
    const int x0 = static_cast<int>(area[0].get<double>()) + 24;
    const int y0 = static_cast<int>(area[1].get<double>()) + 24;
    const int x1 = x0 + static_cast<int>(area[2].get<double>()) - 48;
    const int y1 = y0 + static_cast<int>(area[3].get<double>()) - 48;
    for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
            const Uint8* p = row + x * 4;
            if (std::abs(p[0] - 0xB8) < 40 && std::abs(p[1] - 0x36) < 40 && p[2] < 50) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
        }
    }
    SDL_FreeSurface(s);
    return box;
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

void recordReadAndDelete(const std::string& clock) {
    platform::ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath())) << archivePath() << ": run `make content`";
    TempDir data;
    ASSERT_TRUE(zip.extractAll(data.str())) << "the book is on the device";
    TempDir scratch;
    // The family's readings, one file a page, with their true word onsets.
    const auto& subtitles = *BookSubtitles::subtitles().at(kBundle);
    const FamilyStyle style{.variant = "grandma",
                            .speed = 175,
                            .pitch = 70,
                            .leadSeconds = 0.6,
                            .sentencePauseSeconds = 0.5,
                            .tailSeconds = 0.5};
    std::vector<std::string> args = {"--size", "1280x800", "--system-language", "en_US",
                                     "--seed", "5",        "--log-sounds"};
    if (clock == "real")
        args.push_back("--real-clock");
    std::vector<double> lengths;
    std::vector<double> onsets;
    for (int page : kRecordedPages) {
        auto reading = MakeFamilyReading(subtitles[static_cast<std::size_t>(page)], "en", style);
        ASSERT_TRUE(reading) << "espeak-ng speaks English";
        const std::string wav = scratch.file("page" + std::to_string(page) + ".wav");
        ASSERT_TRUE(writeWav(wav, reading->samples, reading->rate));
        args.push_back("--mic-file");
        args.push_back(wav);
        lengths.push_back(static_cast<double>(reading->samples.size()) / reading->rate);
        if (onsets.empty())
            onsets = reading->onsets;
    }
    const std::string shot = "family_" + clock + "_";

    // Past the gate in the reader, the recording mode opens on the cover;
    // three pages are recorded, the first listened to.
    {
        Session app(args, data.str());
        app.send("until-scene HomeScene 15");
        app.send("wait 1.1");
        app.send("tap Library");
        app.send("until-scene LibraryScene 30");
        app.send("wait 1");
        app.send("tap Book4");
        app.send("until-scene BookScene 30");
        app.send("wait 1");
        ASSERT_TRUE(
            untilShown(app, "ParentalGate", scratch.file("gate.json"), "FamilyRecordButton"))
            << app.output();
        passGate(app, scratch.file("gate.json"));
        ASSERT_TRUE(untilShown(app, "RecordingMode", scratch.file("mode.json"))) << app.output();
        const json mode = app.dump(scratch.file("mode.json"));
        ASSERT_TRUE(named(mode, "RecordingMode") && (*named(mode, "RecordingMode"))["active"]);
        EXPECT_EQ(named(mode, "PageNumber")->value("text", ""), "1 / 15");
        // The first time the book is recorded, who reads is asked first.
        ASSERT_TRUE(named(mode, "RecorderPicker"));
        EXPECT_TRUE((*named(mode, "RecorderPicker"))["active"].get<bool>());
        app.send("type Grandma Rosx");
        app.send("key erase");
        app.send("type a");
        app.send("wait 0.2");
        app.send("screenshot " + artefactPath(shot + "recorder_picker.png"));
        app.send("tap Recorder_grandma");
        app.send("wait 0.3");
        const json picked = app.dump(scratch.file("picked.json"));
        EXPECT_FALSE((*named(picked, "RecorderPicker"))["active"].get<bool>());
        EXPECT_EQ(artOf(picked, "RecorderButton", "Icon"), "icon_recorder_grandma");
        EXPECT_EQ(childText(named(picked, "RecorderNameField"), "RecorderName"), "Grandma Rosa");
        app.send("tap NextPageButton");
        app.send("wait 0.3");
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            app.send("tap RecordButton");
            app.send("wait " + number(lengths[i] / 2));
            if (i == 0)
                app.send("screenshot " + artefactPath(shot + "recording_mode.png"));
            app.send("wait " + number(lengths[i] / 2 + 0.3));
            app.send("tap StopButton");
            app.send("wait 0.3");
            if (i == 0) {
                app.send("tap ListenButton");
                app.send("wait 1");
                app.send("screenshot " + artefactPath(shot + "recorded_page.png"));
            }
            app.send("tap NextPageButton");
            app.send("wait 0.3");
        }
        app.send("tap RecorderCloseButton");
        app.send("wait 0.5");
        app.send("tap HomeButton");
        app.send("until-scene LibraryScene 30");
        app.send("wait 1.2");
        app.send("screenshot " + artefactPath(shot + "voice_choice.png"));
        app.send("tap Book4FamilyVoice");
        app.send("wait 0.3");
        app.send("screenshot " + artefactPath(shot + "voice_family.png"));
        const json library = app.dump(scratch.file("library.json"));
        EXPECT_TRUE((*named(library, "Book4Voice"))["children"][0]["active"].get<bool>())
            << "the recorded book offers the choice";
        EXPECT_FALSE((*named(library, "Book3Voice"))["children"][0]["active"].get<bool>())
            << "a book not recorded does not";
        EXPECT_EQ(artOf(library, "Book4FamilyVoice", "Icon"), "icon_recorder_grandma")
            << "the family's voice by who reads";
        EXPECT_EQ(artOf(library, "Book4FamilyVoice"), "button_face_active");
        EXPECT_EQ(childText(named(library, "Book4FamilyNameBand"), "Book4FamilyName"),
                  "Grandma Rosa");

        // Read with the family's voice: the cover, never recorded, in
        // Pomtik's narration, then the first recorded page with its words lit.
        const std::vector<Moment> moments = momentsOf(onsets);
        ASSERT_EQ(moments.size(), 9u) << "three word boundaries to look at";
        app.send("tap Book4");
        app.send("until-scene BookScene 30");
        // The recorded page's sound starts in the frame its play is logged:
        // frame by frame (a dump is one), until it has.
        // (Listening back in the recording mode played it once already.)
        const std::string sync = scratch.file("sync.json");
        const std::string played = "sound played: page_01";
        const auto plays = [&] {
            const std::string log = app.output();
            int n = 0;
            for (auto at = log.find(played); at != std::string::npos; at = log.find(played, at + 1))
                ++n;
            return n;
        };
        const int listened = plays();
        EXPECT_EQ(listened, 1);
        double start = -1, now = 0;
        for (int frame = 0; frame < 60 * 30 && start < 0; ++frame) {
            const json d = app.dump(sync);
            ASSERT_TRUE(d.is_object()) << app.output();
            now = d["time"].get<double>();
            if (plays() > listened)
                start = now;
        }
        ASSERT_GE(start, 0) << "the first recorded page is read";
        // Each shot's own time, from the dump of the frame after it.
        std::vector<std::string> shots;
        std::vector<double> shotAt;
        for (const Moment& m : moments) {
            app.send("wait " + number(std::max(0.0, start + m.at - now - 1.0 / 60)));
            shots.push_back(
                artefactPath(shot + "lit_" + std::to_string(m.boundary) + m.where + ".png"));
            app.send("screenshot " + shots.back());
            const json d = app.dump(sync);
            now = d["time"].get<double>();
            shotAt.push_back(now - d.value("delta", 1.0 / 60) - start);
        }
        const json page = app.dump(scratch.file("page.json"));
        EXPECT_EQ(app.finish(), 0) << app.output();

        const std::string log = app.output();
        const auto cover_ = log.find(std::string("sound played: ") + kPrefix + "_00");
        const auto family = log.find("sound played: page_01");
        EXPECT_NE(cover_, std::string::npos) << "the cover in Pomtik's narration";
        EXPECT_NE(family, std::string::npos) << "the first page in the family's voice";
        EXPECT_LT(cover_, family);
        for (int p : kRecordedPages) {
            const std::string base =
                data.str() + "/" + kBundle + ".family/page_0" + std::to_string(p);
            EXPECT_TRUE(fs::exists(base + ".ogg")) << base;
            EXPECT_TRUE(fs::exists(base + ".json")) << base;
        }
        EXPECT_FALSE(fs::exists(data.str() + "/" + kBundle + ".family/page_00.ogg"));

        const json* band = named(page, "SubtitleBand");
        ASSERT_TRUE(band && (*band)["active"].get<bool>());
        // The word lit at each shot is the word heard then by the true
        // timing: the same word for shots within one word's stretch, a later
        // one for a shot after the next word began. Shots fall 100 ms before
        // and after onsets, so a word lit 100 ms early or late shows.
        std::vector<Box> lit;
        std::vector<int> heard;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            lit.push_back(litPixels(shots[i], (*band)["rect"]));
            EXPECT_GT(lit.back().pixels, 40) << shots[i] << ": a word is lit";
            int word = -1;
            for (std::size_t k = 0; k < onsets.size() && onsets[k] <= shotAt[i]; ++k)
                word = static_cast<int>(k);
            heard.push_back(word);
        }
        // On the real clock the start is known to a frame or two, so the
        // shots 100 ms before an onset are looked at on the simulated one.
        for (std::size_t i = 0; i < shots.size(); ++i)
            for (std::size_t j = i + 1; j < shots.size(); ++j) {
                if (clock != "simulated" && (moments[i].where == 'B' || moments[j].where == 'B'))
                    continue;
                if (heard[i] == heard[j]) {
                    EXPECT_TRUE(lit[j].same(lit[i]))
                        << shots[i] << " and " << shots[j] << " light word " << heard[i];
                } else if (heard[j] > heard[i]) {
                    EXPECT_TRUE(lit[j].after(lit[i]))
                        << shots[j] << " lights word " << heard[j] << ", after " << heard[i];
                }
            }
    }

    // After a restart: the recordings are still there, the tile still offers
    // them by who reads, with the family's voice still chosen, and the book
    // reads in it.
    {
        Session app(args, data.str());
        app.send("until-scene HomeScene 15");
        app.send("wait 1.1");
        app.send("tap Library");
        app.send("until-scene LibraryScene 30");
        app.send("wait 1.2");
        const json library = app.dump(scratch.file("library2.json"));
        EXPECT_TRUE((*named(library, "Book4Voice"))["children"][0]["active"].get<bool>());
        EXPECT_EQ(artOf(library, "Book4FamilyVoice"), "button_face_active");
        EXPECT_EQ(artOf(library, "Book4PomtikVoice"), "button_face");
        EXPECT_EQ(artOf(library, "Book4FamilyVoice", "Icon"), "icon_recorder_grandma");
        EXPECT_EQ(childText(named(library, "Book4FamilyNameBand"), "Book4FamilyName"),
                  "Grandma Rosa");
        app.send("screenshot " + artefactPath(shot + "voice_kept.png"));
        app.send("tap Book4");
        app.send("until-scene BookScene 30");
        bool heard = false;
        for (int frame = 0; frame < 60 * 30 && !heard; ++frame) {
            ASSERT_TRUE(app.dump(scratch.file("sync2.json")).is_object()) << app.output();
            heard = app.output().find("sound played: page_01") != std::string::npos;
        }
        EXPECT_TRUE(heard) << "the first page in the family's voice after the restart";
        EXPECT_EQ(app.finish(), 0) << app.output();
    }

    // The storage shelf, past the gate: the book's recordings on a row of
    // their own, deleted with its bin.
    {
        Session app(args, data.str());
        app.send("until-scene HomeScene 15");
        app.send("wait 0.5");
        app.send("tap SettingsButton");
        app.send("wait 0.5");
        ASSERT_TRUE(
            untilShown(app, "ParentalGate", scratch.file("gate2.json"), "DeleteContentButton"))
            << app.output();
        passGate(app, scratch.file("gate2.json"));
        ASSERT_TRUE(untilShown(app, "LocalContentShelf", scratch.file("shelf.json")))
            << app.output();
        app.send("screenshot " + artefactPath(shot + "shelf.png"));
        const json shelf = app.dump(scratch.file("shelf.json"));
        const json* row = recordingsRow(shelf);
        ASSERT_TRUE(row) << "a row for the recordings";
        EXPECT_NE(row->dump().find("The Grasshopper and the Ant"), std::string::npos);
        const json* mark = findNamed((*row)["children"], "RecordingMark");
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->value("art", ""), "icon_recorder_grandma") << "by who reads";
        EXPECT_NE(row->dump().find("Grandma Rosa"), std::string::npos);
        const json* bin = findNamed((*row)["children"], "DeleteButton");
        ASSERT_TRUE(bin);
        const auto& r = (*bin)["rect"];
        app.send("tap " + number(r[0].get<double>() + r[2].get<double>() / 2) + " " +
                 number(r[1].get<double>() + r[3].get<double>() / 2));
        app.send("wait 0.3");
        const json after = app.dump(scratch.file("shelf2.json"));
        EXPECT_FALSE(recordingsRow(after)) << "the row has gone";
        EXPECT_EQ(app.finish(), 0) << app.output();
        EXPECT_FALSE(fs::exists(data.str() + "/" + kBundle + ".family"));
        EXPECT_TRUE(fs::exists(data.str() + "/" + kBundle)) << "the book itself stays";
    }
}

class FamilyVoiceJourney : public ::testing::TestWithParam<const char*> {};

TEST_P(FamilyVoiceJourney, RecordedPagesAreReadInTheFamilysVoiceWithTheirWordsLit) {
    recordReadAndDelete(GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothClocks, FamilyVoiceJourney, ::testing::Values("simulated", "real"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace pomtik::test
