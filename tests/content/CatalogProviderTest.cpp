/*
 * Checks how LocalInAppsProvider turns a catalog in the resource folder into collections and a
 * playlist of downloaded episodes. The fixture gives a test its own resource root and data folder,
 * writes the JSON and drops in files that count as downloads. The first collectionsList() call
 * reads the catalog, links and marks its videos and registers the downloaded ones with the shared
 * VideoProvider; later calls return what was kept. RefreshList() looks at the files again and
 * registers anew, but does not load a catalog that has yet to be read.
 */
#include <gtest/gtest.h>

#include "content/InAppsFactory.h"
#include "content/LocalInAppsProvider.h"
#include "content/VideoProvider.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

// The tests put files in place for b1 and b2, both in the Portuguese collection, and none for b3,
// so b3 stays out of the expected playlists.
constexpr const char* kCatalog = R"([
  {"group": "songs", "id": "s1", "name": "S1", "urlPrefix": "http://h/videos", "language": "pt",
   "order": 1, "items": [{"id": "1", "bundle": "b1"}, {"id": "2", "bundle": "b2"}]},
  {"group": "songs", "id": "e1", "name": "E1", "urlPrefix": "http://h/videos", "language": "en",
   "order": 1, "items": [{"id": "3", "bundle": "b3"}]}
])";

class CatalogProviderTest : public ::testing::Test {
  protected:
    // The placeholder video leaves the playlist with one entry at the start, so an empty playlist
    // seen later shows that the provider replaced it.
    void SetUp() override {
        platform::Resources::setRoot(resources.str());
        ASSERT_TRUE(platform::createDirectory(resources.file("ExternalAssets")));
        provider.inAppsJsonPath = "ExternalAssets/test_catalog";
        ProjectManager::setCurrentLanguage("pt");
        // Whatever an earlier test left in the shared playlist.
        playlist().RegisterVideos(
            std::make_shared<VideoList>(VideoList{std::make_shared<Video>()}));
    }

    void writeCatalog(const std::string& text) {
        ASSERT_TRUE(platform::writeFile(resources.file("ExternalAssets/test_catalog.json"), text));
    }
    // An empty file is enough: an episode is marked by the presence of its file, b1_video.m4v for
    // b1, not by what the file holds.
    void download(const std::string& bundle) {
        ASSERT_TRUE(platform::writeFile(harness.dataDir().file(bundle + "_video.m4v"), ""));
    }
    static VideoProvider& playlist() { return VideoProvider::instance(); }
    // The list is dereferenced unchecked, so the playlist has to hand one back even after a null
    // pointer was registered, as the first test does.
    static std::vector<std::string> playlistBundles() {
        std::vector<std::string> bundles;
        for (const auto& video : *playlist().videosList())
            bundles.push_back(video->bundle);
        return bundles;
    }

    test::Harness harness;
    test::TempDir resources;
    LocalInAppsProvider provider;
};

TEST_F(CatalogProviderTest, TheFirstReadValidatesAndRegistersTheSecondReturnsTheSameList) {
    writeCatalog(kCatalog);
    download("b1");
    const auto first = provider.collectionsList();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2u);
    // These refer into the first list, so the later checks through b2 see what RefreshList()
    // changes in place.
    const auto& b1 = (*first)[0]->items[0];
    const auto& b2 = (*first)[0]->items[1];
    EXPECT_TRUE(b1->isDownloaded);
    EXPECT_FALSE(b2->isDownloaded);
    EXPECT_EQ(b2->collection.lock(), (*first)[0]) << "every video is linked";
    EXPECT_EQ(playlistBundles(), std::vector<std::string>{"b1"});

    // Neither validation nor registration happens again on the second read.
    download("b2");
    // With the playlist cleared by hand, b1 would reappear in it if the second read registered
    // again.
    playlist().RegisterVideos(std::shared_ptr<VideoList>{});
    const auto second = provider.collectionsList();
    EXPECT_EQ(second, first);
    EXPECT_FALSE(b2->isDownloaded);
    EXPECT_TRUE(playlistBundles().empty());

    provider.RefreshList();
    EXPECT_TRUE(b2->isDownloaded);
    EXPECT_EQ(playlistBundles(), (std::vector<std::string>{"b1", "b2"}));

    // A file removed behind the app's back does not unmark the episode.
    ASSERT_TRUE(platform::deleteFile(harness.dataDir().file("b2_video.m4v")));
    provider.RefreshList();
    EXPECT_TRUE(b2->isDownloaded);
    EXPECT_EQ(playlistBundles(), (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(CatalogProviderTest, ARefreshBeforeTheFirstReadEmptiesThePlaylistAndReadsNothing) {
    download("b1");
    // b1's file is there, but no catalog has been read to match it with; the refresh still swaps
    // the placeholder for an empty playlist. It must not count as the first read, or the catalog
    // written below would be ignored.
    provider.RefreshList();
    EXPECT_TRUE(playlistBundles().empty());

    // The catalog appears only now: the first request still reads it.
    writeCatalog(kCatalog);
    const auto list = provider.collectionsList();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_TRUE((*list)[0]->items[0]->isDownloaded);
    EXPECT_EQ(playlistBundles(), std::vector<std::string>{"b1"});
}

TEST_F(CatalogProviderTest, AMissingOrUnreadableCatalogIsAnEmptyOneWithOneLogLine) {
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        const char* logged;
    };
    const Case cases[] = {
        {"missing", nullptr, "is missing"},
        {"not json", "[{\"group\": ", "cannot be read"},
        {"not an array", "{\"items\": []}", "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A provider remembers a failed read as an empty list, so a case needs a new one to read
        // its own file.
        LocalInAppsProvider fresh;
        fresh.inAppsJsonPath = "ExternalAssets/test_catalog";
        platform::deleteFile(resources.file("ExternalAssets/test_catalog.json"));
        if (c.text)
            writeCatalog(c.text);
        test::LogLines capture;
        const auto list = fresh.collectionsList();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->empty());
        EXPECT_TRUE(playlistBundles().empty());
        EXPECT_EQ(fresh.collectionsList(), list);
        fresh.RefreshList();
        const std::string log = capture.text();
        EXPECT_NE(log.find("ExternalAssets/test_catalog"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // Two reads and a refresh came before this, so a single line shows that the failure was
        // not tried again.
        EXPECT_EQ(capture.lines().size(), 1u) << log;
    }
}

TEST_F(CatalogProviderTest, TheFactoryGivesTheSingleProviderOfThePackagedCatalog) {
    EXPECT_EQ(&InAppsFactory::GetInappsProvider(), &LocalInAppsProvider::instance());
    // The path carries no extension; the provider finds test_catalog.json from "test_catalog" in
    // the tests above.
    EXPECT_EQ(LocalInAppsProvider::instance().inAppsJsonPath,
              "ExternalAssets/ondrix_inapps_android");
}

}  // namespace
}  // namespace pomtik
