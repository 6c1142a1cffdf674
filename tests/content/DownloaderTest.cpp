/*
 * Drives VideoDownloader against a local HTTP server, from a request through the queue, the fetch
 * and the unpacking to the finish or error callback. EpisodeBundles describes the episode layout
 * to the shared suite and fixture, which supply the server, the receivers and the data folder.
 * Requests only queue work; the tests then run frames through runUntil until a callback has
 * arrived, and compare the data folder with what should remain. The last two tests leave the queue
 * out and call the unpacking functions directly on archives they build.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ContentTestSupport.h"
#include "content/VideoDownloader.h"
#include "platform/io/Files.h"
#include "support/BundleDownloaderSuite.h"
#include "support/DiskLimit.h"
#include "support/DownloadReceiver.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

using namespace std::chrono_literals;
using test::makeZip;

using Receiver = test::DownloadReceiver;

// Episode bundles, as the content host lays them out under a collection's
// prefix on the test's server.
struct EpisodeBundles {
    using Downloader = VideoDownloader;
    static constexpr const char* kHead = "ep01";
    static constexpr const char* kBack = "ep02";

    static void begin(const test::HttpTestServer&) {}
    static std::string prefix(const test::HttpTestServer& server) { return server.url("/videos"); }
    // The address requested and remotePath() must name the same place: for ep01 the prefix ends in
    // /videos and ResolveZipPath adds /android/ep01/ep01.zip, which gives the path the server
    // answers on.
    static std::string address(const test::HttpTestServer& server, const std::string& bundle) {
        return VideoDownloader::ResolveZipPath(bundle, prefix(server));
    }
    static std::string remotePath(const std::string& bundle) {
        return "/videos/android/" + bundle + "/" + bundle + ".zip";
    }
    // A bundle on the server as the content host lays it out.
    template <class Fixture>
    static std::string serveBundle(
        Fixture& t, const std::string& bundle,
        const std::vector<std::pair<std::string, std::string>>& entries) {
        // The archive's file name and its address depend on the bundle alone, so serving a bundle
        // again replaces its earlier version. ARepeatedRequestIsFetchedAndUnpackedAgain relies on
        // this.
        const std::string zipPath = t.served.file(bundle + ".zip");
        makeZip(zipPath, entries);
        t.server.serveFile(remotePath(bundle), zipPath);
        return remotePath(bundle);
    }
    // Bundle "a" becomes a folder entry "a/" followed by "a/a_video.m4v". The content should be a
    // playable video if the download is meant to finish, because unpacking rejects one that does
    // not play.
    template <class Fixture>
    static std::string serveVideo(Fixture& t, const std::string& bundle,
                                  const std::string& content) {
        return serveBundle(t, bundle,
                           {{bundle + "/", ""}, {bundle + "/" + bundle + "_video.m4v", content}});
    }
    template <class Fixture>
    static std::string serveWhole(Fixture& t, const std::string& bundle) {
        return serveVideo(t, bundle, test::playableVideo());
    }
};

// Runs the tests of the shared typed suite with EpisodeBundles as their type; "Episodes" becomes
// part of their names.
INSTANTIATE_TYPED_TEST_SUITE_P(Episodes, BundleDownloaderTest, EpisodeBundles);

// Passes itself to the templates of EpisodeBundles, which need its served folder to write archives
// and its server to publish them.
class DownloaderTest : public test::DownloaderFixture<EpisodeBundles> {
  public:
    std::string serveBundle(const std::string& bundle,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
        return EpisodeBundles::serveBundle(*this, bundle, entries);
    }
    std::string serveVideo(const std::string& bundle, const std::string& content) {
        return EpisodeBundles::serveVideo(*this, bundle, content);
    }
    std::string prefix() const { return EpisodeBundles::prefix(server); }
};

TEST_F(DownloaderTest, RequestsAreFetchedOneAfterAnotherInRequestOrder) {
    const std::string big = test::playableVideo(3 << 20);
    const std::string pathA = serveVideo("a", big);
    // A size of 0 asks for no padding, so the fill character has no effect here and this is the
    // bare clip.
    const std::string videoC = test::playableVideo(0, 'c');
    const std::string pathC = serveVideo("c", videoC);
    auto a = receiver("a");
    auto b = receiver("b");  // not on the server: 404
    auto c = receiver("c");
    // Starts at a value no hit count can have, so the check for 0 below fails if the callback did
    // not run.
    int hitsOfCWhenAFinished = -1;
    downloader().StartDownload(VideoDownloader::ResolveZipPath("a", prefix()), "a", a.onProgress(),
                               [&] {
                                   hitsOfCWhenAFinished = server.hits(pathC);
                                   a.onFinish()();
                               },
                               a.onError(), {});
    request(b, "b");
    request(c, "c");
    // Waiting for c is enough because it is last in the queue. The five extra frames give a
    // second, unwanted callback the time to show up in the counts below.
    test::runUntil(harness, [&] { return c.callbacks() == 1; });
    harness.frames(5);

    // The whole order matters: a bundle's closing event comes before the next one's progress, and
    // b's failure does not hold up c. Even b, answered with 404, reports progress before its
    // error.
    EXPECT_EQ(events, (std::vector<std::string>{"progress a", "finish a", "progress b", "error b",
                                                "progress c", "finish c"}));
    EXPECT_EQ(hitsOfCWhenAFinished, 0) << "the next fetch starts only after the callback";
    EXPECT_EQ(server.hits(pathA), 1);
    for (const auto* r : {&a, &b, &c}) {
        EXPECT_EQ(r->callbacks(), 1) << r->name;
        for (float value : r->progress) {
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
    EXPECT_EQ(platform::readFile(data("a_video.m4v")), big);
    EXPECT_EQ(platform::readFile(data("c_video.m4v")), videoC);
    EXPECT_EQ(dataFolder(), (std::set<std::string>{"a_video.m4v", "c_video.m4v"}))
        << "archives go once unpacked; a missing bundle leaves nothing";
}

TEST_F(DownloaderTest, ABundleCountsAsQueuedUntilItsCallbackRuns) {
    serveVideo("ep07", test::playableVideo());
    auto first = receiver("first");
    EXPECT_FALSE(downloader().IsInDownloadQueue("ep07")) << "no queue yet";
    // The queue is an optional that holds no value before the first request, and IsInDownloadQueue
    // has to answer false in that state too.
    EXPECT_FALSE(downloader().downloadQueue.has_value());

    std::vector<bool> queuedDuringProgress;
    // Starts as the opposite of what is expected, so false can only come from the finish callback.
    bool queuedInFinish = true;
    downloader().StartDownload(
        VideoDownloader::ResolveZipPath("ep07", prefix()), "ep07",
        [&](float) { queuedDuringProgress.push_back(downloader().IsInDownloadQueue("ep07")); },
        [&] {
            queuedInFinish = downloader().IsInDownloadQueue("ep07");
            first.onFinish()();
        },
        first.onError(), {});
    EXPECT_TRUE(downloader().IsInDownloadQueue("ep07"));
    // Bundle names are compared with their case.
    EXPECT_FALSE(downloader().IsInDownloadQueue("EP07"));
    test::runUntil(harness, [&] { return first.callbacks() == 1; });
    EXPECT_EQ(first.finished, 1);
    // Without this the loop below would pass with no progress call at all.
    ASSERT_FALSE(queuedDuringProgress.empty());
    for (bool queued : queuedDuringProgress)
        EXPECT_TRUE(queued);
    EXPECT_FALSE(queuedInFinish);
    EXPECT_FALSE(downloader().IsInDownloadQueue("ep07"));
    EXPECT_FALSE(downloader().isDownloading);
}

TEST_F(DownloaderTest, ARepeatedRequestIsFetchedAndUnpackedAgain) {
    // The fill is added beyond the clip's own length, so the two versions differ only while 40000
    // is larger than the clip.
    const std::string firstVersion = test::playableVideo(40000, '1');
    const std::string secondVersion = test::playableVideo(40000, '2');
    const std::string path = serveVideo("ep07", firstVersion);
    auto first = receiver("first");
    auto second = receiver("second");
    bool stillQueuedForTheSecond = false;
    downloader().StartDownload(
        VideoDownloader::ResolveZipPath("ep07", prefix()), "ep07", first.onProgress(),
        [&] {
            // The first request has already left the queue when its callback runs. The answer is
            // still true because the second has an entry of its own: finishing removes one
            // request, not every request for that bundle.
            stillQueuedForTheSecond = downloader().IsInDownloadQueue("ep07");
            EXPECT_EQ(platform::readFile(data("ep07_video.m4v")), firstVersion);
            // Swapping the archive here is early enough, since the next fetch starts after this
            // callback; the second request must therefore bring the second version.
            serveVideo("ep07", secondVersion);
            first.onFinish()();
        },
        first.onError(), {});
    request(second, "ep07");
    test::runUntil(harness, [&] { return second.callbacks() == 1; });
    EXPECT_TRUE(stillQueuedForTheSecond);
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(second.finished, 1);
    // Two hits show that requests for the same bundle are not merged into one fetch.
    EXPECT_EQ(server.hits(path), 2);
    EXPECT_EQ(platform::readFile(data("ep07_video.m4v")), secondVersion);
    EXPECT_FALSE(platform::fileExists(data("ep07.zip")));
}

TEST_F(DownloaderTest, AFailedFetchOrABundleWithoutItsVideoEndsInTheErrorCallback) {
    struct Case {
        const char* name;
        std::function<void(DownloaderTest&)> serve;
    };
    const Case cases[] = {
        {"video at the top level",
         [](DownloaderTest& t) {
             // The name is right but the folder is missing: the entry has to be exactly
             // ep07/ep07_video.m4v.
             t.serveBundle("ep07", {{"ep07_video.m4v", "video"}});
         }},
        {"video in another folder",
         [](DownloaderTest& t) {
             t.serveBundle("ep07", {{"other/", ""}, {"other/ep07_video.m4v", "video"}});
         }},
        {"folder entry with the video's name",
         [](DownloaderTest& t) {
             // In a zip a trailing slash marks a folder, so this entry resembles the video's path
             // but holds no data.
             t.serveBundle("ep07", {{"ep07/ep07_video.m4v/", ""}});
         }},
        {"not a zip",
         [](DownloaderTest& t) {
             t.server.serveText("/videos/android/ep07/ep07.zip", "<html>maintenance</html>");
         }},
        {"empty answer",
         [](DownloaderTest& t) { t.server.serveText("/videos/android/ep07/ep07.zip", ""); }},
        {"a video that is not one",
         [](DownloaderTest& t) {
             // Path and archive are both in order here; the bundle fails because its content does
             // not play as a video.
             t.serveBundle("ep07", {{"ep07/", ""}, {"ep07/ep07_video.m4v", "one byte? no, ten"}});
         }},
        {"404",
         [](DownloaderTest& t) { t.server.answerStatus("/videos/android/ep07/ep07.zip", 404); }},
        {"500",
         [](DownloaderTest& t) { t.server.answerStatus("/videos/android/ep07/ep07.zip", 500); }},
        {"cut short",
         [](DownloaderTest& t) {
             t.server.cutShort("/videos/android/ep07/ep07.zip", std::string(10000, 'z'), 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder, so a file found after the case was left by that case.
        for (const auto& name : dataFolder())
            platform::deleteFile(data(name));
        c.serve(*this);
        events.clear();
        auto r = receiver("ep07");
        request(r, "ep07");
        test::runUntil(harness, [&] { return r.callbacks() == 1; });
        harness.frames(3);
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(r.finished, 0);
        EXPECT_FALSE(downloader().IsInDownloadQueue("ep07"));
        EXPECT_EQ(dataFolder(), std::set<std::string>{}) << "no video, no partial file";
    }
}

// Among near misses, with another extension, another folder or no folder, the one matching entry
// is taken. It lands directly in the data folder, without the ep07/ it had in the archive.
TEST_F(DownloaderTest, OnlyTheVideoIsWrittenStraightIntoTheDataFolder) {
    serveBundle("ep07", {{"ep07/", ""},
                         {"ep07/notes/", ""},
                         {"ep07/notes/credits.txt", "credits"},
                         {"ep07/ep07_video.m4v", test::playableVideo()},
                         {"ep07/ep07_video.mp4", "not this"},
                         {"ep07_video.m4v", "nor this"},
                         {"readme.txt", "hello"}});
    auto r = receiver("ep07");
    request(r, "ep07");
    test::runUntil(harness, [&] { return r.callbacks() == 1; });
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(dataFolder(), std::set<std::string>{"ep07_video.m4v"});
    EXPECT_EQ(platform::readFile(data("ep07_video.m4v")), test::playableVideo());
    EXPECT_EQ(platform::readFile(VideoDownloader::ResolveVideoPath("ep07")), test::playableVideo());
}

TEST_F(DownloaderTest, UnpackingRunsBesideTheFramesAndShowsNoHalfWrittenVideo) {
    // Big enough that writing it out spans many frames; it is written under
    // a name of its own first.
    const std::size_t size = 48u << 20;
    serveVideo("ep07", test::playableVideo(size, 'k'));
    auto r = receiver("ep07");
    request(r, "ep07");
    int framesWithPartialFile = 0;
    bool sawHalfVideo = false;
    // The condition doubles as a probe that looks at the data folder each time it is evaluated,
    // while the unpacking is still going on.
    test::runUntil(harness, [&] {
        for (const auto& name : dataFolder()) {
            // The temporary file is recognised by a name that begins with the final one and goes
            // on; a temporary name of another form would leave the count at 0. The break makes
            // this count looks at the folder, not files.
            if (name.starts_with("ep07_video.m4v") && name != "ep07_video.m4v") {
                ++framesWithPartialFile;
                break;
            }
        }
        const auto written = platform::fileSize(data("ep07_video.m4v"));
        // Under its final name the video must have its full 48 MiB from the first moment it is
        // visible, so any other size before the callback is a half-written one.
        if (written && *written != size && r.callbacks() == 0)
            sawHalfVideo = true;
        return r.callbacks() == 1;
    });
    EXPECT_EQ(r.finished, 1);
    EXPECT_GT(framesWithPartialFile, 0) << "frames kept running while the video was written";
    EXPECT_FALSE(sawHalfVideo);
    EXPECT_EQ(platform::fileSize(data("ep07_video.m4v")), size);
    EXPECT_EQ(dataFolder(), std::set<std::string>{"ep07_video.m4v"});
}

TEST_F(DownloaderTest, CallbacksRunOnTheMainThread) {
    serveVideo("ep07", test::playableVideo(1 << 20, 'm'));
    const auto mainThread = std::this_thread::get_id();
    std::thread::id seen;
    // The progress and error callbacks are left empty, which the downloader has to accept.
    downloader().StartDownload(VideoDownloader::ResolveZipPath("ep07", prefix()), "ep07", {},
                               [&] { seen = std::this_thread::get_id(); }, {}, {});
    // A default-constructed id stands for no thread, so it serves as the sign that the callback
    // has not run yet.
    test::runUntil(harness, [&] { return seen != std::thread::id(); });
    EXPECT_EQ(seen, mainThread);
}

TEST_F(DownloaderTest, AddressesFollowTheContentHostsLayout) {
    EXPECT_EQ(VideoDownloader::ResolveZipPath("ep07", "http://cdn.example/videos"),
              "http://cdn.example/videos/android/ep07/ep07.zip");
    EXPECT_EQ(VideoDownloader::ResolveVideoPath("ep07"),
              platform::pathJoin(harness.dataDir().str(), "ep07_video.m4v"));
}

TEST_F(DownloaderTest, UnpackingAlwaysDeletesTheArchiveAndReportsWhatItWrote) {
    const std::string good = served.file("good.zip");
    // The archive is built again under the same name before the next call, because unpacking
    // deletes it on success as well as on failure.
    makeZip(good, {{"ep07/ep07_video.m4v", test::playableVideo()}});
    test::TempDir out;
    EXPECT_TRUE(VideoDownloader::ExtractZipContent(good, out.str(), "ep07"));
    EXPECT_EQ(platform::readFile(out.file("ep07_video.m4v")), test::playableVideo());
    EXPECT_FALSE(platform::fileExists(good));

    // A folder that cannot be written to: nothing appears, not even in part.
    makeZip(good, {{"ep07/ep07_video.m4v", test::playableVideo()}});
    EXPECT_FALSE(VideoDownloader::ExtractZipContent(good, out.file("missing/folder"), "ep07"));
    EXPECT_FALSE(platform::fileExists(good));

    ASSERT_TRUE(platform::writeFile(good, "PK not really"));
    EXPECT_FALSE(VideoDownloader::ExtractZipContent(good, out.str(), "ep08"));
    EXPECT_FALSE(platform::fileExists(good));
    // An archive that does not exist is an ordinary failure, reported as false.
    EXPECT_FALSE(VideoDownloader::ExtractZipContent(served.file("absent.zip"), out.str(), "ep09"));
    // The one entry is ep07_video.m4v from the first call; the failed calls for ep08 and ep09
    // added nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DownloaderTest, AnUnpackingThatFailsSaysWhyByKindAndLeavesNothing) {
    const std::string video = test::playableVideo();
    makeZip(served.file("whole.zip"), {{"ep07/ep07_video.m4v", video}});
    // A zip keeps its directory at the end, so the first 200 bytes used below still begin like an
    // archive but cannot be listed.
    const auto whole = *platform::readFile(served.file("whole.zip"));
    struct Case {
        const char* what;
        std::function<void(const std::string& archive)> make;
        std::uint64_t diskLimit;  // 0: the disk has room
        platform::ErrorKind kind;
    };
    const Case cases[] = {
        {"no archive", [](const std::string&) {}, 0, platform::ErrorKind::NotFound},
        {"an archive cut short",
         [&](const std::string& a) { ASSERT_TRUE(platform::writeFile(a, whole.substr(0, 200))); },
         0, platform::ErrorKind::Corrupt},
        {"an entry escaping the folder",
         [&](const std::string& a) {
             // The wanted video is present and good, yet one escaping entry is enough to refuse
             // the whole archive.
             makeZip(a, {{"ep07/ep07_video.m4v", video}, {"../ep07_video.m4v", video}});
         },
         0, platform::ErrorKind::Unsafe},
        {"no video of its own",
         [&](const std::string& a) {
             // Lacking the bundle's own video gives the same kind as lacking the archive,
             // NotFound.
             makeZip(a, {{"ep08/ep08_video.m4v", video}});
         },
         0, platform::ErrorKind::NotFound},
        {"a video that does not play",
         [](const std::string& a) {
             makeZip(a, {{"ep07/ep07_video.m4v", "not a video"}});
         },
         0, platform::ErrorKind::Corrupt},
        {"a video that does not fit",
         [&](const std::string& a) {
             // The trailing zeros add 4 MiB once unpacked, twice the 2 MiB limit, while the clip
             // at the front still plays. The failure is therefore about room and not about the
             // content.
             makeZip(a, {{"ep07/ep07_video.m4v", video + std::string(4 << 20, '\0')}});
         },
         2u << 20, platform::ErrorKind::NoRoom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = served.file("ep07.zip");
        c.make(archive);
        test::TempDir out;
        platform::Status unpacked;
        {
            // The limit is set after the archive was made, so it bears on the unpacking alone, and
            // the end of this block lifts it before the checks. With a limit of 0 the optional
            // stays empty and the disk is left as it is.
            std::optional<test::DiskLimit> full;
            if (c.diskLimit)
                full.emplace(c.diskLimit);
            unpacked = VideoDownloader::UnpackVideo(archive, out.str(), "ep07");
        }
        ASSERT_FALSE(unpacked);
        EXPECT_EQ(unpacked.error().kind, c.kind) << unpacked.error().message;
        EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "nothing half-written is left";
        EXPECT_FALSE(platform::fileExists(archive));
    }
}

}  // namespace
}  // namespace pomtik
