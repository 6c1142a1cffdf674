/*
 * Runs the episode downloader against a local HTTP server and checks the order of fetches, the
 * callbacks and the files left in the data folder. A test serves a zip archive under the content
 * host's layout, starts a download with a receiver's callbacks, then runs frames until the
 * callback it waits for has come. The receivers write into one shared event list, which shows the
 * order across bundles. The downloader is a single shared instance with a queue: a request waits
 * there until those before it have had their callbacks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ContentTestSupport.h"
#include "content/VideoDownloader.h"
#include "platform/io/Files.h"
#include "support/DownloadReceiver.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

using namespace std::chrono_literals;
using test::makeZip;

using Receiver = test::DownloadReceiver;

// The members are public because the case table further down calls them through a DownloaderTest
// reference; a test class derived from this one could not reach protected members that way.
class DownloaderTest : public ::testing::Test {
  public:
    // A bundle on the server as the content host lays it out.
    std::string serveBundle(const std::string& bundle,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
        // The archive is named after the bundle, so serving a bundle again replaces the file
        // behind the same address.
        const std::string zipPath = served.file(bundle + ".zip");
        makeZip(zipPath, entries);
        // This must match what ResolveZipPath builds from prefix(): for ep07 both end in
        // "/videos/android/ep07/ep07.zip".
        const std::string path = "/videos/android/" + bundle + "/" + bundle + ".zip";
        server.serveFile(path, zipPath);
        return path;
    }
    std::string serveVideo(const std::string& bundle, const std::string& content) {
        return serveBundle(bundle,
                           {{bundle + "/", ""}, {bundle + "/" + bundle + "_video.m4v", content}});
    }
    std::string prefix() const { return server.url("/videos"); }
    void request(Receiver& receiver, const std::string& bundle) {
        // Passes a cancel callback that fails the test, so each request made through this helper
        // also checks that cancel stays silent.
        downloader().StartDownload(VideoDownloader::ResolveZipPath(bundle, prefix()), bundle,
                                   receiver.onProgress(), receiver.onFinish(), receiver.onError(),
                                   [] { FAIL() << "cancel is never called"; });
    }
    // Every receiver made here gets the same event list, which allows one comparison to check the
    // order of callbacks across several downloads.
    Receiver receiver(const std::string& name) { return Receiver{name, &events, {}}; }
    std::string data(const std::string& name) const { return harness.dataDir().file(name); }
    std::set<std::string> dataFolder() const { return harness.dataFolderNames(); }
    static VideoDownloader& downloader() { return VideoDownloader::instance(); }

    test::Harness harness;
    test::HttpTestServer server;
    test::TempDir served;
    std::vector<std::string> events;
};

TEST_F(DownloaderTest, RequestsAreFetchedOneAfterAnotherInRequestOrder) {
    // 3 << 20 is 3145728 bytes. The large first file leaves time for a wrongly early fetch of the
    // others to show.
    const std::string big = test::playableVideo(3 << 20);
    const std::string pathA = serveVideo("a", big);
    const std::string videoC = test::playableVideo(0, 'c');
    const std::string pathC = serveVideo("c", videoC);
    auto a = receiver("a");
    auto b = receiver("b");  // not on the server: 404
    auto c = receiver("c");
    // Starts at -1 so that a callback that never ran cannot pass for the expected 0 hits.
    int hitsOfCWhenAFinished = -1;
    downloader().StartDownload(VideoDownloader::ResolveZipPath("a", prefix()), "a", a.onProgress(),
                               [&] {
                                   // Read inside the finish callback, the last moment before the
                                   // next fetch may start. The call below has two pairs of
                                   // parentheses because onFinish() returns the callback and the
                                   // second pair runs it.
                                   hitsOfCWhenAFinished = server.hits(pathC);
                                   a.onFinish()();
                               },
                               a.onError(), {});
    // The failing request stands between two good ones to show that an error does not stop the
    // queue.
    request(b, "b");
    request(c, "c");
    // Waiting for c is enough, as it is last in the queue. The frames after it give a late or
    // repeated callback the chance to be counted.
    test::runUntil(harness, [&] { return c.callbacks() == 1; });
    harness.frames(5);

    // Even b, which the server does not have, reports progress before its error.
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
    // Before the first request the queue is an optional without a value, and the question must be
    // answered with false in that state too.
    EXPECT_FALSE(downloader().IsInDownloadQueue("ep07")) << "no queue yet";
    EXPECT_FALSE(downloader().downloadQueue.has_value());

    std::vector<bool> queuedDuringProgress;
    // Starts as true, so only a finish callback that ran and found the bundle gone from the queue
    // can make it false.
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
    ASSERT_FALSE(queuedDuringProgress.empty());
    for (bool queued : queuedDuringProgress)
        EXPECT_TRUE(queued);
    // The entry leaves the queue before the finish callback runs, so code in that callback already
    // sees the bundle as no longer queued.
    EXPECT_FALSE(queuedInFinish);
    EXPECT_FALSE(downloader().IsInDownloadQueue("ep07"));
    EXPECT_FALSE(downloader().isDownloading);
}

TEST_F(DownloaderTest, ARepeatedRequestIsFetchedAndUnpackedAgain) {
    // The padding after the clip differs, so comparing the files tells which version was unpacked.
    const std::string firstVersion = test::playableVideo(40000, '1');
    const std::string secondVersion = test::playableVideo(40000, '2');
    const std::string path = serveVideo("ep07", firstVersion);
    auto first = receiver("first");
    auto second = receiver("second");
    bool stillQueuedForTheSecond = false;
    downloader().StartDownload(
        VideoDownloader::ResolveZipPath("ep07", prefix()), "ep07", first.onProgress(),
        [&] {
            // The first request's entry is gone by now, but the second one for the same bundle
            // still waits, so the bundle goes on counting as queued.
            stillQueuedForTheSecond = downloader().IsInDownloadQueue("ep07");
            EXPECT_EQ(platform::readFile(data("ep07_video.m4v")), firstVersion);
            // Replacing the archive here is in time for the second request, because its fetch
            // starts only after this callback has returned.
            serveVideo("ep07", secondVersion);
            first.onFinish()();
        },
        first.onError(), {});
    request(second, "ep07");
    test::runUntil(harness, [&] { return second.callbacks() == 1; });
    EXPECT_TRUE(stillQueuedForTheSecond);
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(second.finished, 1);
    // Two hits show that the second request was fetched again although the video was already in
    // the data folder.
    EXPECT_EQ(server.hits(path), 2);
    EXPECT_EQ(platform::readFile(data("ep07_video.m4v")), secondVersion);
    EXPECT_FALSE(platform::fileExists(data("ep07.zip")));
}

TEST_F(DownloaderTest, AFailedFetchOrABundleWithoutItsVideoEndsInTheErrorCallback) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the table's lambdas capture nothing.
        std::function<void(DownloaderTest&)> serve;
    };
    const Case cases[] = {
        {"video at the top level",
         [](DownloaderTest& t) {
             // The name is right, but the video has to sit in a folder named after its bundle.
             t.serveBundle("ep07", {{"ep07_video.m4v", "video"}});
         }},
        {"video in another folder",
         [](DownloaderTest& t) {
             t.serveBundle("ep07", {{"other/", ""}, {"other/ep07_video.m4v", "video"}});
         }},
        {"folder entry with the video's name",
         [](DownloaderTest& t) {
             // The slash at the end makes this a folder entry in a zip, so there is no file
             // content to unpack.
             t.serveBundle("ep07", {{"ep07/ep07_video.m4v/", ""}});
         }},
        {"not a zip",
         [](DownloaderTest& t) {
             // The fetch itself succeeds here, and it is the unpacking that must turn the page
             // into an error.
             t.server.serveText("/videos/android/ep07/ep07.zip", "<html>maintenance</html>");
         }},
        {"empty answer",
         [](DownloaderTest& t) { t.server.serveText("/videos/android/ep07/ep07.zip", ""); }},
        {"a video that is not one",
         [](DownloaderTest& t) {
             // The entry is in the right place, so this error comes from the content, which does
             // not open as a video.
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
        // dataFolder() returns a set of its own, so deleting files during the loop does not
        // disturb it. Without the clean-up, a file left by one case would be blamed on the next.
        for (const auto& name : dataFolder())
            platform::deleteFile(data(name));
        c.serve(*this);
        events.clear();
        auto r = receiver("ep07");
        request(r, "ep07");
        test::runUntil(harness, [&] { return r.callbacks() == 1; });
        // A few more frames let a second callback arrive, which the counts below would show.
        harness.frames(3);
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(r.finished, 0);
        EXPECT_FALSE(downloader().IsInDownloadQueue("ep07"));
        EXPECT_EQ(dataFolder(), std::set<std::string>{}) << "no video, no partial file";
    }
}

TEST_F(DownloaderTest, OnlyTheVideoIsWrittenStraightIntoTheDataFolder) {
    // One wanted entry among near misses: another extension, the right name outside the bundle's
    // folder, and a text file in a subfolder.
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
    // The bundle's folder is dropped from the path, so the video lies directly in the data folder
    // and no empty folder is left either.
    EXPECT_EQ(dataFolder(), std::set<std::string>{"ep07_video.m4v"});
    EXPECT_EQ(platform::readFile(data("ep07_video.m4v")), test::playableVideo());
    EXPECT_EQ(platform::readFile(VideoDownloader::ResolveVideoPath("ep07")), test::playableVideo());
}

TEST_F(DownloaderTest, ARebindAtTheHeadRedirectsTheRunningFetchFurtherBackOnlyItsCallbacks) {
    // ep01 stalls for a while, then the connection drops, and the retry
    // finds it gone: an error.
    server.inSequence([&] {
        // The stall keeps ep01 at the head of the queue while both rebinds take place. The 404
        // queued after it makes the retry end in an error, which frees the queue for ep02.
        server.stall("/videos/android/ep01/ep01.zip", 100000, 1000, 1500ms);
        server.answerStatus("/videos/android/ep01/ep01.zip", 404);
    });
    serveVideo("ep02", test::playableVideo());
    auto oldHead = receiver("old ep01");
    auto newHead = receiver("new ep01");
    auto oldBack = receiver("old ep02");
    auto newBack = receiver("new ep02");
    request(oldHead, "ep01");
    request(oldBack, "ep02");
    // The first progress report shows that ep01 is being fetched, so ep02 is certainly still
    // waiting when it is rebound.
    test::runUntil(harness, [&] { return !oldHead.progress.empty(); });
    harness.frames(3);

    const auto url = VideoDownloader::ResolveZipPath("ep02", prefix());
    // Rebinding a waiting bundle must leave the running fetch alone: oldHead has to go on
    // receiving progress in the next frames.
    downloader().RebindView(url, "ep02", newBack.onProgress(), newBack.onFinish(),
                            newBack.onError(), {});
    harness.frames(3);
    // Taken right before the head is rebound, so that any later report to the old receiver would
    // change the count.
    const std::size_t beforeHeadRebind = oldHead.progress.size();
    EXPECT_GT(beforeHeadRebind, 1u) << "the running fetch still reports to its receiver";

    // ep01 is already being fetched, so the new callbacks have to take effect in the middle of the
    // transfer and not just at its end.
    downloader().RebindView(VideoDownloader::ResolveZipPath("ep01", prefix()), "ep01",
                            newHead.onProgress(), newHead.onFinish(), newHead.onError(), {});
    harness.frames(3);
    EXPECT_EQ(oldHead.progress.size(), beforeHeadRebind);
    EXPECT_FALSE(newHead.progress.empty());

    // ep02 comes after ep01 in the queue, so once it has finished, ep01 has had its callback too.
    test::runUntil(harness, [&] { return newBack.callbacks() == 1; });
    EXPECT_EQ(oldHead.callbacks(), 0);
    EXPECT_EQ(newHead.errors, 1);
    // Adds the callbacks and the progress reports, so 0 means that the replaced receiver heard
    // nothing at all.
    EXPECT_EQ(oldBack.callbacks() + static_cast<int>(oldBack.progress.size()), 0);
    EXPECT_EQ(newBack.finished, 1);
    EXPECT_FALSE(newBack.progress.empty());
}

TEST_F(DownloaderTest, UnpackingRunsBesideTheFramesAndShowsNoHalfWrittenVideo) {
    // Big enough that writing it out spans many frames; it is written under
    // a name of its own first.
    const std::size_t size = 48u << 20;
    // 48 << 20 is 50331648 bytes, almost all of it padding after the clip.
    serveVideo("ep07", test::playableVideo(size, 'k'));
    auto r = receiver("ep07");
    request(r, "ep07");
    int framesWithPartialFile = 0;
    bool sawHalfVideo = false;
    test::runUntil(harness, [&] {
        for (const auto& name : dataFolder()) {
            // Matches a file whose name starts with the video's name and goes on after it. The
            // archive, ep07.zip, does not match, and the finished video is left out.
            if (name.starts_with("ep07_video.m4v") && name != "ep07_video.m4v") {
                ++framesWithPartialFile;
                break;
            }
        }
        const auto written = platform::fileSize(data("ep07_video.m4v"));
        // A file under the final name with another size before the callback would be a
        // half-written video. While there is no such file, fileSize gives no value and the check
        // is skipped.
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
    // A default thread id stands for no thread, so it serves as the sign that the callback has not
    // run yet.
    std::thread::id seen;
    // Progress, error and cancel are empty here, so the downloader must also manage with a request
    // that only listens for the finish.
    downloader().StartDownload(VideoDownloader::ResolveZipPath("ep07", prefix()), "ep07", {},
                               [&] { seen = std::this_thread::get_id(); }, {}, {});
    test::runUntil(harness, [&] { return seen != std::thread::id(); });
    EXPECT_EQ(seen, mainThread);
}

TEST_F(DownloaderTest, AddressesFollowTheContentHostsLayout) {
    EXPECT_EQ(VideoDownloader::ResolveZipPath("ep07", "http://cdn.example/videos"),
              "http://cdn.example/videos/android/ep07/ep07.zip");
    // The path depends on the bundle alone, without the language or the collection, and this is
    // why bundles have to be unique in the catalog.
    EXPECT_EQ(VideoDownloader::ResolveVideoPath("ep07"),
              platform::pathJoin(harness.dataDir().str(), "ep07_video.m4v"));
}

TEST_F(DownloaderTest, CancellingIsNotImplementedAndChangesNothing) {
    auto r = receiver("ep07");
    request(r, "ep07");
    // The address does not belong to the queued request; the call throws all the same, and the
    // checks below show that the queue was not touched.
    EXPECT_THROW(downloader().CancelDownload("http://x/ep07.zip"), NotImplementedError);
    EXPECT_THROW(downloader().CancelAllDownloads(), NotImplementedError);
    EXPECT_TRUE(downloader().IsInDownloadQueue("ep07"));
    EXPECT_EQ(downloader().downloadQueue->size(), 1u);
}

TEST_F(DownloaderTest, UnpackingAlwaysDeletesTheArchiveAndReportsWhatItWrote) {
    const std::string good = served.file("good.zip");
    makeZip(good, {{"ep07/ep07_video.m4v", test::playableVideo()}});
    test::TempDir out;
    // Called directly, without queue or server. The target folder is an argument, so the data
    // folder plays no part here.
    EXPECT_TRUE(VideoDownloader::ExtractZipContent(good, out.str(), "ep07"));
    EXPECT_EQ(platform::readFile(out.file("ep07_video.m4v")), test::playableVideo());
    EXPECT_FALSE(platform::fileExists(good));

    // A folder that cannot be written to: nothing appears, not even in part.
    makeZip(good, {{"ep07/ep07_video.m4v", test::playableVideo()}});
    // The parent folder does not exist either, so nothing can be written. The archive was made
    // again because the first call deleted it, and it has to go this time as well.
    EXPECT_FALSE(VideoDownloader::ExtractZipContent(good, out.file("missing/folder"), "ep07"));
    EXPECT_FALSE(platform::fileExists(good));

    // The text starts with the letters of a zip signature but has no archive behind them, so
    // looking at the first bytes alone would not be enough.
    ASSERT_TRUE(platform::writeFile(good, "PK not really"));
    EXPECT_FALSE(VideoDownloader::ExtractZipContent(good, out.str(), "ep08"));
    EXPECT_FALSE(platform::fileExists(good));
    // An archive that is not there gives false like the others and does not throw.
    EXPECT_FALSE(VideoDownloader::ExtractZipContent(served.file("absent.zip"), out.str(), "ep09"));
    // Counts the entries in the folder; the default iterator marks the end. The one entry is
    // ep07_video.m4v from the first call, so the failed calls left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace pomtik
