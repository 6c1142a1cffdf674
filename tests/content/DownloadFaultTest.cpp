// What an episode download does with each fault a real network or a broken
// content host brings: the one callback, why it failed (which the tile turns
// into its panel), what is left in the data folder, and that the next
// request for the same bundle is still served.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "ContentTestSupport.h"
#include "content/VideoDownloader.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "support/DiskLimit.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

using namespace std::chrono_literals;
using platform::DownloadFailure;
using test::FileServing;
using test::makeZip;

// Bytes that do not compress, so offsets in the archive are offsets in the video.
std::string noise(std::size_t size) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

class DownloadFaultTest : public ::testing::Test {
  public:
    static constexpr const char* kPath = "/videos/android/ep07/ep07.zip";

    DownloadFaultTest() {
        // A real clip, then noise: about 200 kB that still plays.
        goodVideo = test::playableVideo();
        goodVideo += noise(200000 - goodVideo.size());
        otherVideo = test::playableVideo(150000, 'o');
        makeZip(served.file("good.zip"), {{"ep07/", ""}, {"ep07/ep07_video.m4v", goodVideo}});
        makeZip(served.file("other.zip"), {{"ep07/ep07_video.m4v", otherVideo}});
        goodSize = platform::fileSize(served.file("good.zip")).value_or(0);
    }
    void bundle(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& entries) {
        makeZip(served.file(name), entries);
        server.serveFile(kPath, served.file(name));
    }
    void good(FileServing serving = {}) {
        server.serveFile(kPath, served.file("good.zip"), std::move(serving));
    }
    // The bundle's request as a tile makes it; the one callback it got.
    std::string request(const std::string& prefix) {
        std::string told;
        int callbacks = 0;
        VideoDownloader::instance().StartDownload(
            VideoDownloader::ResolveZipPath("ep07", prefix), "ep07", [](float) {},
            [&] {
                told = "finish";
                ++callbacks;
            },
            [&] {
                told = "error";
                ++callbacks;
            },
            {});
        test::runUntil(
            harness, [&] { return callbacks > 0; }, 30s);
        harness.seconds(0.3);
        EXPECT_EQ(callbacks, 1) << "exactly one callback";
        return told;
    }
    std::string prefix() const { return server.url("/videos"); }
    std::set<std::string> dataFolder() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(harness.dataDir().path())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("prefs.sqlite"))
                names.insert(name);
        }
        return names;
    }
    void emptyDataFolder() {
        for (const auto& name : dataFolder())
            platform::deleteFile(harness.dataDir().file(name));
    }
    void setOffline(bool offline) {
        platform::DeviceSettings settings = platform::Device::instance().settings();
        settings.offline = offline;
        platform::Device::instance().configure(settings);
    }

    test::Harness harness;
    test::HttpTestServer server;
    test::TempDir served;
    std::string goodVideo;
    std::string otherVideo;
    std::uint64_t goodSize = 0;
};

struct Fault {
    const char* name;
    std::function<void(DownloadFaultTest&)> serve;
    const char* callback;
    DownloadFailure failure;  // the tile shows the storage panel for Storage, else by network
    std::set<std::string> left;
    int requests;                // that reached the server
    bool nextContinues = false;  // the next request asks only for the rest
    const char* video = "good";  // for a finish: which video is in place
};

const std::set<std::string> kVideo = {"ep07_video.m4v"};
const std::set<std::string> kNothing = {};
const std::set<std::string> kPartial = {"ep07.zip", "ep07.zip.resume"};

TEST_F(DownloadFaultTest, EachFaultEndsInOneCallbackAndTheNextRequestIsServed) {
    const auto half = [](DownloadFaultTest& t) { return t.goodSize / 2; };
    const Fault faults[] = {
        {"refused", [](DownloadFaultTest&) {}, "error", DownloadFailure::Network, kNothing, 0},
        {"reset part-way every time", [&](DownloadFaultTest& t) { t.good({.cutAt = half(t)}); },
         "error", DownloadFailure::Network, kPartial, 4, true},
        {"reset part-way once",
         [&](DownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.cutAt = half(t)});
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kVideo, 2},
        {"404", [](DownloadFaultTest& t) { t.server.answerStatus(kPath, 404); }, "error",
         DownloadFailure::Server, kNothing, 1},
        {"500 then 200",
         [](DownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.server.answerStatus(kPath, 500);
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kVideo, 2},
        {"503 with Retry-After",
         [](DownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.server.answerStatus(kPath, 503, {}, {{"Retry-After", "2"}});
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kVideo, 2},
        {"stall past the limit",
         [&](DownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.pauseAt = half(t), .pause = 2500ms});
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kVideo, 2},
        {"a trickle", [](DownloadFaultTest& t) { t.good({.trickle = 1ms, .trickleBytes = 4096}); },
         "finish", DownloadFailure::None, kVideo, 1},
        {"not a zip",
         [](DownloadFaultTest& t) { t.server.serveText(kPath, "<html>maintenance</html>"); },
         "error", DownloadFailure::BadBundle, kNothing, 1},
        {"a truncated archive",
         [](DownloadFaultTest& t) {
             const auto whole = platform::readFile(t.served.file("good.zip")).value_or("");
             ASSERT_TRUE(platform::writeFile(t.served.file("truncated.zip"),
                                             whole.substr(0, whole.size() * 2 / 3)));
             t.server.serveFile(kPath, t.served.file("truncated.zip"));
         },
         "error", DownloadFailure::BadBundle, kNothing, 1},
        {"an entry climbing out of its folder",
         [](DownloadFaultTest& t) {
             t.bundle("climbing.zip", {{"ep07/../../ep07_video.m4v", test::playableVideo()},
                                       {"../ep07_video.m4v", test::playableVideo()}});
         },
         "error", DownloadFailure::BadBundle, kNothing, 1},
        {"an archive missing its entry",
         [](DownloadFaultTest& t) {
             t.bundle("missing.zip", {{"ep07/readme.txt", "hello"}});
         },
         "error", DownloadFailure::BadBundle, kNothing, 1},
        {"a video that is not a video",
         [](DownloadFaultTest& t) {
             t.bundle("notvideo.zip", {{"ep07/ep07_video.m4v", std::string(5000, 'x')}});
         },
         "error", DownloadFailure::BadBundle, kNothing, 1},
        {"a server that ignores Range",
         [&](DownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.ranges = false, .cutAt = half(t)});
                 t.good({.ranges = false});
             });
         },
         "finish", DownloadFailure::None, kVideo, 2},
        {"a validator that changes between attempts",
         [&](DownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.etag = "\"v1\"", .cutAt = half(t)});
                 t.server.serveFile(kPath, t.served.file("other.zip"), {.etag = "\"v2\""});
             });
         },
         "finish", DownloadFailure::None, kVideo, 2, false, "other"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        emptyDataFolder();
        fault.serve(*this);
        platform::HttpClient::instance().setStallLimitSeconds(1);
        const bool refused = std::string(fault.name) == "refused";
        const std::string from =
            refused ? "http://127.0.0.1:" + std::to_string(test::closedLocalPort()) + "/videos"
                    : prefix();
        const int before = server.hits(kPath);
        EXPECT_EQ(request(from), fault.callback);
        platform::HttpClient::instance().setStallLimitSeconds(30);
        EXPECT_EQ(VideoDownloader::instance().lastFailure, fault.failure);
        EXPECT_EQ(dataFolder(), fault.left);
        EXPECT_EQ(server.hits(kPath) - before, fault.requests);
        EXPECT_FALSE(
            std::filesystem::exists(harness.dataDir().path().parent_path() / "ep07_video.m4v"));
        if (std::string(fault.callback) == "finish") {
            EXPECT_EQ(platform::readFile(harness.dataDir().file("ep07_video.m4v")),
                      std::string(fault.video) == "good" ? goodVideo : otherVideo);
        }

        // The next request for the bundle, from a server that has it.
        good();
        EXPECT_EQ(request(prefix()), "finish");
        EXPECT_EQ(dataFolder(), kVideo);
        EXPECT_EQ(platform::readFile(harness.dataDir().file("ep07_video.m4v")), goodVideo);
        const auto requests = server.requests(kPath);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().range.empty(), !fault.nextContinues) << requests.back().range;
    }
}

TEST_F(DownloadFaultTest, AFullDiskOrNoNetworkFailsWithoutLeavingAnything) {
    good();
    {
        test::DiskLimit full(goodSize / 3);
        EXPECT_EQ(request(prefix()), "error");
    }
    EXPECT_EQ(VideoDownloader::instance().lastFailure, DownloadFailure::Storage);
    EXPECT_EQ(dataFolder(), kNothing) << "the partial archive goes at once";
    EXPECT_EQ(server.hits(kPath), 1) << "a full disk is not retried";

    setOffline(true);
    EXPECT_EQ(request(prefix()), "error");
    setOffline(false);
    EXPECT_EQ(VideoDownloader::instance().lastFailure, DownloadFailure::Offline);
    EXPECT_EQ(server.hits(kPath), 1) << "offline, nothing is tried";

    EXPECT_EQ(request(prefix()), "finish");
    EXPECT_EQ(dataFolder(), kVideo);
}

}  // namespace
}  // namespace pomtik
