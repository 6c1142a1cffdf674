// A download through the videos scene that the network cuts part-way and
// the app does not survive: after a restart the same tile continues it, its
// bar starting where it stopped, and the server is asked only for the rest.
// Then the app killed at random moments of downloads, unpacking and
// preference writes: every restart is clean. And what a parent sees of
// unfinished downloads on the storage shelf.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "platform/io/Files.h"
#include "platform/media/MediaCheck.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace pomtik::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kBundle = "pt_sleepy_snail";

std::string archiveOnServer() {
    return std::string("/videos/android/") + kBundle + "/" + kBundle + ".zip";
}

std::string demoArchive() {
    return (fs::path(POMTIK_BINARY_DIR) / "content" / "videos" / "android" / kBundle /
            (std::string(kBundle) + ".zip"))
        .string();
}

// From the start into the Portuguese videos, past the news dialog of the first home.
std::string toVideos() {
    return "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Videos\n"
           "until-scene VideosScene 5\nwait 0.8\n";
}

// On the simulated clock: the app runs ahead of real time, the servers do not.
std::vector<std::string> options(const HttpTestServer& server) {
    std::vector<std::string> all = {"--size", "1280x800",       "--system-language",
                                    "pt_BR",  "--content-host", server.url("")};
    return all;
}

std::uint64_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Waits (real time) until `done` holds; false after `limit`.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(DownloadResumeJourney, ADownloadCutAndKilledContinuesFromWhereItStoppedAfterARestart) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    const std::uint64_t size = sizeOf(demoArchive());
    const std::uint64_t cut = size * 6 / 10;
    HttpTestServer server;
    // The first answer stops at 60 % and holds the line; the next one rests
    // at its start a moment, so the bar can be looked at, then sends the rest.
    server.inSequence([&] {
        server.serveFile(archiveOnServer(), demoArchive(), {.pauseAt = cut, .pause = 20s});
        server.serveFile(archiveOnServer(), demoArchive(), {.pauseAt = 0, .pause = 1000ms});
    });
    TempDir data;
    const std::string dir = data.str() + "/";
    const std::string partial = dir + kBundle + ".zip";

    const int first = startApp(toVideos() + "tap Episode_" + kBundle + "\nwait 60\n",
                               options(server), data.str());
    ASSERT_GT(first, 0);
    const bool reached = waitFor([&] { return sizeOf(partial) >= cut; }, 30s);
    kill(first, SIGKILL);
    finishApp(first);
    ASSERT_TRUE(reached) << platform::readFile(dir + "app.log").value_or("");
    EXPECT_EQ(sizeOf(partial), cut) << "every byte that arrived is on disk";
    EXPECT_TRUE(fs::exists(partial + ".resume"));
    EXPECT_FALSE(fs::exists(dir + kBundle + "_video.m4v"));

    // The app's clock runs far ahead of the server's rest: the tile is looked
    // at during it, and the run goes on until the episode is in place.
    const std::string video = dir + kBundle + "_video.m4v";
    const int second = startApp(toVideos() + "dump " + dir + "before.json\ntap Episode_" + kBundle +
                                    "\nwait 0.45\ndump " + dir + "resumed.json\nscreenshot " +
                                    artefactPath("download_resumed.png") + "\nwait 100000\n",
                                options(server), data.str());
    ASSERT_GT(second, 0);
    const bool downloaded = waitFor([&] { return fs::exists(video); }, 30s);
    std::this_thread::sleep_for(200ms);
    kill(second, SIGTERM);
    EXPECT_EQ(finishApp(second), 0) << "a headless run ends cleanly on SIGTERM";
    ASSERT_TRUE(downloaded) << platform::readFile(dir + "app.log").value_or("");
    EXPECT_TRUE(Dump::read(dir + "before.json").partShown(kBundle, "DownloadIcon"))
        << "a partial download does not count as on the device";
    Dump resumed = Dump::read(dir + "resumed.json");
    EXPECT_TRUE(resumed.partShown(kBundle, "DownloadProgress"));
    EXPECT_NEAR(resumed.progress(kBundle), 0.6, 0.05) << "the bar starts where it stopped";
    EXPECT_TRUE(platform::checkVideoFile(video));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(partial + ".resume"));

    const auto requests = server.requests(archiveOnServer());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(cut) + "-");
    EXPECT_EQ(requests[1].status, 206);
}

TEST(DownloadResumeJourney, KilledAtRandomMomentsTheAppAlwaysStartsCleanAgain) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    // The demo episode padded with data that does not compress, so that
    // fetching and unpacking each last long enough to be hit.
    TempDir served;
    const fs::path unpacked = served.path() / "demo";
    ASSERT_EQ(
        std::system(("unzip -q -o '" + demoArchive() + "' -d '" + unpacked.string() + "'").c_str()),
        0);
    std::string video =
        platform::readFile((unpacked / kBundle / (std::string(kBundle) + "_video.m4v")).string())
            .value_or("");
    ASSERT_FALSE(video.empty());
    std::mt19937 random(2024);
    std::string padding(40 << 20, '\0');
    for (auto& byte : padding)
        byte = static_cast<char>(random());
    video += padding;
    const std::string big = served.file("big.zip");
    makeZip(big,
            {{std::string(kBundle) + "/", ""},
             {std::string(kBundle) + "/" + kBundle + "_video.m4v", video}},
            false);
    HttpTestServer server;
    server.serveFile(archiveOnServer(), big, {.trickle = 1ms, .trickleBytes = 256 << 10});

    TempDir data;
    const std::string dir = data.str() + "/";
    const std::string videoPath = dir + kBundle + "_video.m4v";
    // Favourites marked and unmarked over and over: each one a preference write.
    std::string toggles;
    for (int i = 0; i < 30; ++i)
        toggles +=
            "tap Episode_pt_raindrop_trip\nwait 0.12\ntap Episode_pt_raindrop_trip\nwait 0.5\n";
    const std::string script =
        toVideos() + "tap Episode_" + kBundle + "\nwait 0.5\n" + toggles + "wait 60\n";

    std::uniform_int_distribution<int> moment(0, 900);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int pid = startApp(script, options(server), data.str());
        ASSERT_GT(pid, 0);
        // From the moment the tap reaches the server, a random moment later.
        const int hits = server.hits(archiveOnServer());
        const bool tapped = waitFor(
            [&] { return server.hits(archiveOnServer()) > hits || fs::exists(videoPath); }, 30s);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        kill(pid, SIGKILL);
        finishApp(pid);
        ASSERT_TRUE(tapped) << platform::readFile(dir + "app.log").value_or("");
        // Nothing partial counts as on the device: the video is whole or absent.
        if (fs::exists(videoPath)) {
            EXPECT_EQ(platform::fileSize(videoPath), video.size());
            EXPECT_TRUE(platform::checkVideoFile(videoPath));
        }
        platform::deleteFile(dir + "app.log");
    }

    // A last, undisturbed run: it starts normally, the favourites read back
    // whole, and the episode ends up on the device.
    AppRun last = runApp(toVideos() + "dump " + dir + "after.json\ntap Episode_" + kBundle +
                             "\nwait 30\ndump " + dir + "done.json\n",
                         options(server), data.str());
    ASSERT_EQ(last.status, 0) << last.output;
    EXPECT_EQ(last.output.find("could not be read"), std::string::npos) << last.output;
    EXPECT_EQ(Dump::read(dir + "after.json").scene(), "VideosScene");
    EXPECT_FALSE(Dump::read(dir + "done.json").partShown(kBundle, "DownloadIcon"));
    EXPECT_TRUE(platform::checkVideoFile(videoPath));
    EXPECT_EQ(platform::fileSize(videoPath), video.size());
    EXPECT_FALSE(fs::exists(dir + kBundle + ".zip"));
}

// The settings' storage shelf on an English device, reached past the gate:
// the first run reads the digits the gate asks for, the second (same seed,
// same steps, so the same digits) taps them and goes on with `after`.
AppRun onTheStorageShelf(const std::string& dataDir, const std::string& after) {
    const std::vector<std::string> args = {"--size", "1280x800", "--system-language",
                                           "en_US",  "--seed",   "3"};
    const std::string toGate =
        "until-scene HomeScene 15\nwait 0.5\ntap SettingsButton\nwait 0.5\n"
        "tap DeleteContentButton\nwait 0.3\n";
    const std::string look = dataDir + "/gate_words.json";
    AppRun first = runApp(toGate + "dump " + look + "\nquit\n", args, dataDir);
    EXPECT_EQ(first.status, 0) << first.output;
    const std::map<std::string, int> words = {{"one", 1},   {"two", 2},   {"three", 3},
                                              {"four", 4},  {"five", 5},  {"six", 6},
                                              {"seven", 7}, {"eight", 8}, {"nine", 9}};
    std::string taps;
    for (int i = 1; i <= 3; ++i) {
        auto word = Dump::read(look).find("Word" + std::to_string(i));
        std::string text;
        for (const auto& child : word ? (*word)["children"] : nlohmann::json::array())
            if (child["name"] == "Text")
                text = child.value("text", "");
        EXPECT_TRUE(words.contains(text)) << "the gate names a digit: " << text;
        taps += "tap Digit" + std::to_string(words.contains(text) ? words.at(text) : 1) + "\n";
    }
    return runApp(toGate + taps + "wait 0.5\n" + after, args, dataDir);
}

std::string textIn(const Dump& dump, const std::string& row, const std::string& part) {
    auto o = dump.find(row);
    if (o)
        for (const auto& child : (*o)["children"]) {
            if (child["name"] == part)
                return child.value("text", "");
            for (const auto& inner : child["children"])
                if (inner["name"] == part)
                    return inner.value("text", "");
        }
    return "";
}

TEST(DownloadResumeJourney, TheStorageShelfListsUnfinishedDownloadsAndAWeekOldOneIsGoneAtStart) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    TempDir data;
    const std::string dir = data.str() + "/";
    // An episode on the device, an episode and a book cut part-way with the
    // records of their downloads, and two that stopped more than a week ago.
    std::ofstream(dir + "en_goodnight_video.m4v") << std::string(1500000, 'v');
    const std::string whole = platform::readFile(demoArchive()).value_or("");
    const std::size_t cut = whole.size() * 6 / 10;
    ASSERT_TRUE(platform::writeFile(dir + "en_counting.zip", whole.substr(0, cut)));
    auto record = [](std::size_t bytes, std::size_t total) {
        return "{\"url\":\"http://127.0.0.1:9/x.zip\",\"validator\":\"\\\"v1\\\"\",\"bytes\":" +
               std::to_string(bytes) + ",\"total\":" + std::to_string(total) + "}";
    };
    ASSERT_TRUE(platform::writeFile(dir + "en_counting.zip.resume", record(cut, whole.size())));
    ASSERT_TRUE(platform::writeFile(dir + "os3porquinhosen.zip", std::string(300000, 'b')));
    ASSERT_TRUE(platform::writeFile(dir + "os3porquinhosen.zip.resume", record(300000, 1200000)));
    const auto weekAgo = fs::file_time_type::clock::now() - std::chrono::days(8);
    for (const char* old : {"en_raindrops.zip", "en_raindrops.zip.resume", "agalinharuivaen.zip"}) {
        ASSERT_TRUE(platform::writeFile(dir + old, std::string(1000, 'o')));
        fs::last_write_time(dir + old, weekAgo);
    }

    AppRun run = onTheStorageShelf(
        data.str(), "screenshot " + artefactPath("storage_shelf_unfinished.png") + "\ndump " + dir +
                        "shelf.json\ntap Item2/DeleteButton\nwait 0.3\ndump " + dir +
                        "deleted.json\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* old : {"en_raindrops.zip", "en_raindrops.zip.resume", "agalinharuivaen.zip"})
        EXPECT_FALSE(fs::exists(dir + old)) << old << " went at start-up";

    Dump shelf = Dump::read(dir + "shelf.json");
    ASSERT_TRUE(shelf.shown("LocalContentShelf"));
    struct Row {
        const char* row;
        const char* title;
        const char* size;
        bool unfinished;
        double kept;
    };
    const Row rows[] = {{"Item1", "Goodnight, Garden", "1.4 MB", false, 0},
                        {"Item2", "Counting to Ten", "", true, 0.6},
                        {"Item3", "The 3 Little Pigs", "293 KB", true, 0.25}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_TRUE(shelf.shown(row.row));
        EXPECT_EQ(textIn(shelf, row.row, "Title"), row.title);
        if (*row.size) {
            EXPECT_EQ(textIn(shelf, row.row, "Size"), row.size);
        }
        auto bar = shelf.find(std::string(row.row));
        std::optional<nlohmann::json> kept;
        for (const auto& words : bar ? (*bar)["children"] : nlohmann::json::array())
            for (const auto& child : words["children"])
                if (child["name"] == "Kept")
                    kept = child;
        ASSERT_TRUE(kept);
        EXPECT_EQ((*kept)["active"].get<bool>(), row.unfinished);
        if (row.unfinished) {
            const double fraction =
                (*kept)["children"][0]["rect"][2].get<double>() / (*kept)["rect"][2].get<double>();
            EXPECT_NEAR(fraction, row.kept, 0.03) << "how much of the whole has arrived";
        }
    }
    EXPECT_FALSE(shelf.shown("Item4"));

    // The bin of the unfinished episode takes its archive and its record.
    EXPECT_FALSE(fs::exists(dir + "en_counting.zip"));
    EXPECT_FALSE(fs::exists(dir + "en_counting.zip.resume"));
    EXPECT_TRUE(fs::exists(dir + "os3porquinhosen.zip"));
    EXPECT_TRUE(fs::exists(dir + "en_goodnight_video.m4v"));
    Dump deleted = Dump::read(dir + "deleted.json");
    EXPECT_EQ(textIn(deleted, "Item2", "Title"), "The 3 Little Pigs");
    EXPECT_FALSE(deleted.shown("Item3"));
}

}  // namespace
}  // namespace pomtik::test
