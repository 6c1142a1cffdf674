// What an episode download does with each fault a real network or a broken
// content host brings: the one callback, why it failed (which the tile turns
// into its panel), what is left in the data folder, and that the next
// request for the same bundle is still served.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "content/VideoDownloader.h"
#include "platform/io/Files.h"
#include "support/DiskLimit.h"
#include "support/DownloadFaults.h"
#include "support/HostileBundles.h"

namespace pomtik {
namespace {

using platform::DownloadFailure;

class DownloadFaultTest : public test::BundleFaultTest {
  public:
    DownloadFaultTest() : BundleFaultTest("/videos/android/ep07/ep07.zip", "ep07") {
        // A real clip, then noise: about 200 kB that still plays.
        goodVideo = test::playableVideo();
        goodVideo += test::noise(200000 - goodVideo.size(), 11);
        otherVideo = test::playableVideo(150000, 'o');
        makeArchives({{"ep07/", ""}, {"ep07/ep07_video.m4v", goodVideo}},
                     {{"ep07/ep07_video.m4v", otherVideo}});
    }

    // The episode downloader as an episode tile drives it.
    test::DownloaderUnderFault episodes() {
        return {
            .address = VideoDownloader::ResolveZipPath("ep07", server.url("/videos")),
            .start =
                [](const std::string& url, DownloadCallback onFinish, DownloadCallback onError) {
                    VideoDownloader::instance().StartDownload(
                        url, "ep07", [](float) {}, std::move(onFinish), std::move(onError), {});
                },
            .lastFailure = [] { return VideoDownloader::instance().lastFailure; },
            // A bundle without a playable video is a failed download.
            .unusableBundleFinishes = false,
            .unpacked = {"ep07_video.m4v"},
            .expectInPlace =
                [this](const test::ServerFault& fault) {
                    EXPECT_FALSE(std::filesystem::exists(harness.dataDir().path().parent_path() /
                                                         "ep07_video.m4v"));
                    if (fault.failure == DownloadFailure::None) {
                        EXPECT_EQ(platform::readFile(harness.dataDir().file("ep07_video.m4v")),
                                  fault.otherVersion ? otherVideo : goodVideo);
                    }
                },
        };
    }

    std::string goodVideo;
    std::string otherVideo;
};

TEST_F(DownloadFaultTest, AHostileBundleWritesNothingButItsOneVideo) {
    test::expectHostileBundlesHarmless(*this, episodes(),
                                       {.entries = {{"ep07/ep07_video.m4v", goodVideo}},
                                        .ownedEntry = "ep07/ep07_video.m4v",
                                        .inPlace = "ep07_video.m4v"});
}

TEST_F(DownloadFaultTest, EachFaultEndsInOneCallbackAndTheNextRequestIsServed) {
    std::vector<test::ServerFault> faults = serverFaults();
    const test::ServerFault unusable[] = {
        {"an entry climbing out of its folder",
         [this] {
             serve("climbing.zip", {{"ep07/../../ep07_video.m4v", test::playableVideo()},
                                    {"../ep07_video.m4v", test::playableVideo()}});
         },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
        {"an archive missing its entry",
         [this] {
             serve("missing.zip", {{"ep07/readme.txt", "hello"}});
         },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
        {"a video that is not a video",
         [this] {
             serve("notvideo.zip", {{"ep07/ep07_video.m4v", std::string(5000, 'x')}});
         },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
    };
    faults.insert(faults.end(), std::begin(unusable), std::end(unusable));
    expectEach(faults, episodes());
}

TEST_F(DownloadFaultTest, AFullDiskOrNoNetworkFailsWithoutLeavingAnything) {
    expectFullDiskAndOfflineFail(episodes());
}

TEST_F(DownloadFaultTest, AVideoThatDoesNotFitOnceUnpackedIsAFullDiskAndLeavesNothing) {
    // The archive fits, but the video it holds does not once unpacked.
    serve("roomy.zip",
          {{"ep07/ep07_video.m4v", test::playableVideo() + std::string(4 << 20, '\0')}});
    ASSERT_LT(platform::fileSize(served.file("roomy.zip")).value_or(0), 2u << 20);
    {
        test::DiskLimit full(2u << 20);
        EXPECT_EQ(request(episodes(), episodes().address), "error");
    }
    EXPECT_EQ(VideoDownloader::instance().lastFailure, DownloadFailure::Storage)
        << "the storage panel, not the server's";
    EXPECT_EQ(harness.dataFolderNames(), std::set<std::string>{})
        << "neither the archive nor what was unpacked stays";
}

}  // namespace
}  // namespace pomtik
