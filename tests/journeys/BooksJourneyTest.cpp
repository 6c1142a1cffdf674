// A storybook as a child meets it, in each language, against a real content
// server on this machine: the library, the book coming down with its bar, the
// cover, reading to the end with autoplay, a page back by drag, the home
// control, and after a restart the same book opening without a download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/ZipArchive.h"
#include "stress/AppSession.h"
#include "support/HttpTestServer.h"

namespace pomtik::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kStory = "acigarraeaformiga";  // the fourth tile
constexpr int kPages = 15;

// `code` ends the bundle's name and names the test case; `system` is the locale handed to the
// program at its start.
struct Language {
    const char* code;
    const char* system;
};

std::string contentFolder() {
    return std::string(POMTIK_BINARY_DIR) + "/content";
}

// Seconds of MPEG audio in a constant-rate file of `size` bytes whose first
// frame header is at the start of `head`.
std::optional<double> mp3Seconds(const std::string& head, std::uint64_t size) {
    // Kilobits per second, indexed by the upper four bits of the header's third byte.
    static const int kBitratesV1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                      112, 128, 160, 192, 224, 256, 320};
    static const int kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // The bound keeps a whole four-byte header inside `head`; with the sum on the left, a short or
    // empty head cannot wrap below zero.
    for (std::size_t i = 0; i + 3 < head.size(); ++i) {
        const auto b1 = static_cast<unsigned char>(head[i + 1]);
        // A frame starts with eleven set bits: a full 0xFF and the top three bits of the next
        // byte.
        if (static_cast<unsigned char>(head[i]) != 0xFF || (b1 & 0xE0) != 0xE0)
            continue;
        // For a header starting FF FB 90, 0xFB & 0x18 is 0x18, so it is MPEG-1, and 0x90 >> 4 is
        // 9, which gives 128 kbps.
        const bool mpeg1 = (b1 & 0x18) == 0x18;
        const int index = static_cast<unsigned char>(head[i + 2]) >> 4;
        // Index 0 would lead to a division by zero and 15 lies past the end of both tables, so the
        // search goes on.
        if (index == 0 || index == 15)
            continue;
        const int kbps = mpeg1 ? kBitratesV1[index] : kBitratesV2[index];
        // Bytes before the first header are not counted as sound. With the header at 0, 160000
        // bytes at 128 kbps last 160000 * 8 / 128000 = 10 seconds.
        return double(size - i) * 8 / (kbps * 1000.0);
    }
    return std::nullopt;
}

// The narration length of every page of a bundle, from its archive.
std::vector<double> narrationSeconds(const std::string& archivePath, const std::string& bundle) {
    // Any failure returns an empty list, never a partial one, so the caller needs to check only
    // the size.
    std::vector<double> seconds;
    platform::ZipArchive zip;
    if (!zip.open(archivePath))
        return seconds;
    TempDir scratch;
    for (int page = 0; page < kPages; ++page) {
        char name[64];
        // The folder carries the language and the file does not: page 3 in Portuguese is
        // acigarraeaformigapt/acigarraeaformiga_03.mp3.
        std::snprintf(name, sizeof name, "%s/%s_%02d.mp3", bundle.c_str(), kStory, page);
        const std::string out = scratch.file("page.mp3");
        if (!zip.extractEntry(name, out))
            return {};
        std::ifstream in(out, std::ios::binary);
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // Cuts the buffer to what was read, so the zero padding of a short file is not searched.
        head.resize(static_cast<std::size_t>(in.gcount()));
        const auto size = std::filesystem::file_size(out);
        const auto length = mp3Seconds(head, size);
        if (!length)
            return {};
        seconds.push_back(*length);
    }
    return seconds;
}

// An unreadable table or an unknown bundle gives an empty list, which the test's check of the size
// turns into a failure.
std::vector<std::string> subtitlesOf(const std::string& bundle) {
    std::ifstream in(std::string(POMTIK_SOURCE_DIR) + "/src/books/subtitles/book_subtitles.json");
    json table = json::parse(in, nullptr, false);
    std::vector<std::string> lines;
    if (table.is_object() && table.contains(bundle))
        for (const auto& line : table[bundle])
            lines.push_back(line.get<std::string>());
    return lines;
}

// The page the reader shows: how far the strip has moved, in page widths.
int pageShown(const json& dump) {
    const json* strip = findNamed(dump["objects"], "Strip");
    const json* pager = findNamed(dump["objects"], "Pager");
    if (!strip || !pager)
        return -1;
    const double width = (*pager)["rect"][2].get<double>();
    return static_cast<int>(std::lround(-(*strip)["rect"][0].get<double>() / width));
}

// How far the tile's bar is filled, 0..1, or nothing while it is hidden.
std::optional<double> barOf(const json& dump, const std::string& tile) {
    const json* t = findNamed(dump["objects"], tile);
    if (!t)
        return std::nullopt;
    for (const auto& part : (*t)["children"]) {
        if (part["name"] != "DownloadProgress" || !part["active"].get<bool>())
            continue;
        for (const auto& fill : part["children"])
            if (fill["name"] == "Fill")
                return fill["rect"][2].get<double>() / part["rect"][2].get<double>();
    }
    return std::nullopt;
}

bool iconOf(const json& dump, const std::string& tile) {
    const json* t = findNamed(dump["objects"], tile);
    if (!t)
        return false;
    for (const auto& part : (*t)["children"])
        if (part["name"] == "DownloadIcon")
            return part["active"].get<bool>();
    return false;
}

// Each language runs as a test of its own, with its own server and data folder.
class BooksJourney : public ::testing::TestWithParam<Language> {};

TEST_P(BooksJourney, DownloadReadToTheEndFlipBackAndComeBackAfterARestart) {
    const Language language = GetParam();
    const std::string bundle = std::string(kStory) + language.code;
    const std::string archive =
        contentFolder() + "/pomtik/v4/historias/" + bundle + "/" + bundle + ".zip";
    const std::vector<double> narration = narrationSeconds(archive, bundle);
    ASSERT_EQ(narration.size(), static_cast<std::size_t>(kPages)) << archive;
    const std::vector<std::string> subtitles = subtitlesOf(bundle);
    ASSERT_EQ(subtitles.size(), static_cast<std::size_t>(kPages));

    // The server holds the second half of the archive back until the bar
    // has been looked at on its way.
    HttpTestServer server;
    const std::string remote = "/pomtik/v4/historias/" + bundle + "/" + bundle + ".zip";
    auto halfWay = std::make_shared<Gate>();
    server.serveFile(remote, archive, std::filesystem::file_size(archive) / 2, halfWay);
    const std::vector<std::string> args = {"--system-language", language.system, "--content-host",
                                           server.url("")};
    TempDir work;
    const std::string dataDir = work.str() + "/data";
    TempDir dumps;
    const auto shot = [&](const std::string& what) {
        return artefactPath("books_" + what + "_" + language.code + ".png");
    };

    // The download and its unpacking take real time, so the first run is on
    // the real clock, each step waiting on what the app shows; reading runs
    // on the simulated one.
    stress::AppSession app(std::string(POMTIK_BINARY_DIR) + "/pomtik", args, work.str(),
                           stress::ClockMode::Real);
    ASSERT_TRUE(app.start());
    const auto step = [&](const std::vector<std::string>& commands, const std::string& keep = {}) {
        const auto outcome = app.step(commands, 30);
        EXPECT_EQ(outcome, stress::AppSession::Outcome::Ok) << app.ending() << app.outputTail();
        if (!keep.empty())
            std::ofstream(dumps.file(keep)) << app.lastDump().dump();
        return outcome == stress::AppSession::Outcome::Ok;
    };
    // A Portuguese first home opens under the news dialog; back closes it.
    const std::string closeNews = language.code == std::string("pt") ? "key back" : "wait 0";
    ASSERT_TRUE(step({"until-scene HomeScene 60", "wait 0.3", closeNews, "wait 0.8"}));
    ASSERT_TRUE(tapUntilScene(app, "Library", "LibraryScene"));
    ASSERT_TRUE(
        step({"until-hidden LoadingOverlay/Panel 30", "wait 1", "screenshot " + shot("library")},
             "library.json"));
    ASSERT_TRUE(step({"tap Book4", "until-shown Book4/DownloadProgress 30"}));
    for (int looks = 0; looks < 300 && !halfWay->reached(); ++looks)
        ASSERT_TRUE(step({"wait 0.1"}));
    ASSERT_TRUE(halfWay->reached()) << "the download reached the middle of the archive";
    ASSERT_TRUE(step({"wait 0.1"}, "coming1.json"));
    ASSERT_TRUE(step({"wait 0.1", "screenshot " + shot("downloading")}, "coming2.json"));
    ASSERT_TRUE(step({"wait 0.1"}, "coming3.json"));
    halfWay->open();
    ASSERT_TRUE(step({"until-hidden Book4/DownloadProgress 60"}, "downloaded.json"));
    ASSERT_TRUE(step({"tap Book4", "until-scene BookScene 30",
                      "wait 1.2",  // past the opening transition
                      "screenshot " + shot("cover")},
                     "cover.json"));
    EXPECT_EQ(app.finish(), stress::AppSession::Outcome::Ok) << app.ending();

    const json library = readJson(dumps.file("library.json"));
    EXPECT_TRUE(iconOf(library, "Book4"));
    EXPECT_FALSE(barOf(library, "Book4"));
    std::vector<double> bar;
    for (const char* name : {"coming1.json", "coming2.json", "coming3.json"}) {
        const json dump = readJson(dumps.file(name));
        EXPECT_FALSE(iconOf(dump, "Book4")) << name;
        const auto value = barOf(dump, "Book4");
        ASSERT_TRUE(value) << name << ": the bar shows while the book comes";
        if (!bar.empty()) {
            EXPECT_GE(*value, bar.back()) << name;
        }
        bar.push_back(*value);
    }
    EXPECT_GT(bar.back(), 0.2) << "the bar rose";
    EXPECT_LT(bar.back(), 1.0);
    const json downloaded = readJson(dumps.file("downloaded.json"));
    EXPECT_FALSE(iconOf(downloaded, "Book4"));
    EXPECT_FALSE(barOf(downloaded, "Book4"));
    const json cover = readJson(dumps.file("cover.json"));
    EXPECT_EQ(pageShown(cover), 0);
    EXPECT_EQ(server.hits(remote), 1);

    // A restart: the book is on the device and reads aloud to its end, on
    // the simulated clock. Each page's narration is made ready off the main
    // thread, which a busy machine slows down, so the reading is followed
    // page by page instead of predicted: no page turns before its narration
    // has played, and autoplay reaches the last page and stays there.
    stress::AppSession reader(std::string(POMTIK_BINARY_DIR) + "/pomtik", args, work.str(),
                              stress::ClockMode::Simulated);
    ASSERT_TRUE(reader.start());
    const auto look = [&](const std::vector<std::string>& commands) {
        return stepped(reader, commands);
    };
    ASSERT_TRUE(look({"until-scene HomeScene 60", "wait 0.3", closeNews, "wait 0.8"}));
    ASSERT_TRUE(tapUntilScene(reader, "Library", "LibraryScene"));
    ASSERT_TRUE(look({"until-hidden LoadingOverlay/Panel 30", "wait 1"}));
    EXPECT_FALSE(iconOf(reader.lastDump(), "Book4"));
    ASSERT_TRUE(look({"tap Book4", "until-scene BookScene 30"}));
    std::vector<double> firstSeen(kPages, -1);
    std::vector<std::string> textSeen(kPages);
    bool screenshot = false;
    for (int looks = 0; looks < 3000; ++looks) {
        ASSERT_TRUE(look({"wait 0.1"}));
        const json& now = reader.lastDump();
        const int page = pageShown(now);
        if (page < 0 || page >= kPages || firstSeen[page] >= 0)
            continue;
        firstSeen[page] = now["time"].get<double>();
        // The subtitle of a page is read once the strip has settled on it.
        ASSERT_TRUE(look({"wait 0.6"}));
        textSeen[page] = shownText(reader.lastDump(), "Subtitle");
        if (page == kPages / 2 && !screenshot) {
            ASSERT_TRUE(look({"screenshot " + shot("page")}));
            screenshot = true;
        }
        if (page == kPages - 1)
            break;
    }
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_GE(firstSeen[page], 0) << "autoplay shows every page";
        EXPECT_EQ(textSeen[page], subtitles[page]);
        if (page > 0) {
            EXPECT_GE(firstSeen[page] - firstSeen[page - 1], narration[page - 1] - 0.05)
                << "a page turns only when its narration ends";
        }
    }
    ASSERT_TRUE(look({"wait 5"}));
    EXPECT_EQ(pageShown(reader.lastDump()), kPages - 1)
        << "autoplay reads to the last page and stays there";
    EXPECT_TRUE(shown(reader.lastDump(), "SoundToggle"))
        << "the controls come back on the last page";
    ASSERT_TRUE(look({"drag 300 400 to 1000 400 0.4"}));
    for (int looks = 0; looks < 100 && pageShown(reader.lastDump()) != kPages - 2; ++looks)
        ASSERT_TRUE(look({"wait 0.1"}));
    ASSERT_TRUE(look({"wait 0.6"}));
    EXPECT_EQ(pageShown(reader.lastDump()), kPages - 2);
    EXPECT_EQ(shownText(reader.lastDump(), "Subtitle"), subtitles[kPages - 2]);
    ASSERT_TRUE(look({"tap HomeButton", "until-scene LibraryScene 30",
                      "until-hidden LoadingOverlay/Panel 30", "wait 1"}));
    EXPECT_FALSE(iconOf(reader.lastDump(), "Book4"));
    EXPECT_EQ(reader.finish(), stress::AppSession::Outcome::Ok) << reader.ending();
    EXPECT_EQ(server.hits(remote), 1) << "a book on the device is not fetched again";
}

// The code becomes the end of each test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EachLanguage, BooksJourney,
                         ::testing::Values(Language{"pt", "pt_BR"}, Language{"es", "es_ES"},
                                           Language{"en", "en_US"}),
                         [](const auto& info) { return std::string(info.param.code); });

}  // namespace
}  // namespace pomtik::test
