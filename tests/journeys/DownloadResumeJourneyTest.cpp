// A download through the videos scene that the network cuts part-way and
// the app does not survive: after a restart the same tile continues it, its
// bar starting where it stopped, and the server is asked only for the rest.
// Then the app killed at random moments of downloads, unpacking and
// preference writes: every restart is clean.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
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

}  // namespace
}  // namespace pomtik::test
