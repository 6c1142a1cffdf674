/*
 * Checks how episodes, book folders, family recordings and unfinished archives in the data folder
 * are listed, removed, and refused while a download holds them. SetUp fills the folder with real
 * files, and the tests act on it through LocalContent, the two downloaders and a
 * LocalContentShelfManager, then look at the disk again. No frame runs between a StartDownload and
 * the checks that follow it, so a request keeps its bundle busy until the test empties the queue
 * or ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "books/BookDownloader.h"
#include "content/Collection.h"
#include "content/InAppsFactory.h"
#include "content/VideoDownloader.h"
#include "content/VideoProvider.h"
#include "home/HomeTest.h"
#include "home/LocalContent.h"
#include "home/LocalContentShelfManager.h"
#include "platform/io/Files.h"

namespace pomtik::test {
namespace {

using platform::Object;
using Kind = LocalContent::Kind;

// A data folder with two downloaded episodes of the catalog, a book's folder,
// the archive of an unfinished download and the preference file beside them.
class LocalContentTest : public HomeTest {
  protected:
    // The order matters: boot resets the services, so the language, the catalog and the files come
    // after it, and RefreshList has to follow the writes for isDownloaded to see them.
    void SetUp() override {
        boot();
        ProjectManager::setCurrentLanguage("en");
        builders[Navigator::Scenes::HOME_SCENE] = [](platform::Scene&) {};
        open(Navigator::Scenes::HOME_SCENE);
        // Picks the first two English episodes that are not embedded and whose bundles differ,
        // since two entries with one bundle would share one file on disk.
        for (auto& collection : *InAppsFactory::GetInappsProvider().collectionsList())
            if (collection && collection->language == "en")
                for (auto& video : collection->items)
                    if (video && !video->isEmbedded && episodes.size() < 2 &&
                        (episodes.empty() || episodes[0]->bundle != video->bundle))
                        episodes.push_back(video);
        ASSERT_EQ(episodes.size(), 2u);
        write(episodes[0]->bundle + VideoDownloader::VIDEO_SUFIX, 3000);
        write(episodes[1]->bundle + VideoDownloader::VIDEO_SUFIX, 2 * 1024 * 1024);
        // 1000 bytes here and 500 in the subfolder make the book's expected size of 1500, so sizes
        // must be summed through nested folders.
        write("historia_1/pagina_1.jpg", 1000);
        write("historia_1/audio/pagina_1.mp3", 500);
        write("historia_2.unpacking/pagina_1.jpg", 700);  // not a book until it is whole
        write("arriving.zip", 100);  // left by a download that stopped part-way
        InAppsFactory::GetInappsProvider().RefreshList();
        ASSERT_TRUE(episodes[0]->isDownloaded);
    }
    // Fills the file with that many letters, so just names and sizes are real and nothing here can
    // be unpacked or played. The stream is a temporary and is closed at the end of the statement,
    // so the size on disk is final when write returns.
    static void write(const std::string& name, size_t bytes) {
        std::string path = platform::pathJoin(platform::dataFolder(), name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << std::string(bytes, 'x');
    }
    static bool exists(const std::string& name) {
        return std::filesystem::exists(platform::pathJoin(platform::dataFolder(), name));
    }
    // Compares shared pointers, so it looks for the catalog's very object and not for an equal
    // bundle. A null playlist counts as not holding it.
    static bool inPlaylist(const std::shared_ptr<Video>& video) {
        auto list = VideoProvider::instance().videosList();
        return list && std::find(list->begin(), list->end(), video) != list->end();
    }
    std::string file(int i) const { return episodes[i]->bundle + VideoDownloader::VIDEO_SUFIX; }

    std::vector<std::shared_ptr<Video>> episodes;
};

TEST_F(LocalContentTest, ListsEpisodesByTheirCatalogNameAndBookFoldersWithTheirSizes) {
    write("acigarraeaformigapt/acigarraeaformiga_00.jpg", 800);
    std::vector<LocalContent::Item> items = LocalContent::List();
    ASSERT_EQ(items.size(), 4u) << "the archive and the preference file are not content";
    std::vector<LocalContent::Item> expected = {
        {Kind::Episode, episodes[0]->bundle, episodes[0]->name, 3000},
        {Kind::Episode, episodes[1]->bundle, episodes[1]->name, 2 * 1024 * 1024},
    };
    // The episodes were picked in catalog order, while the list is expected in order of bundle.
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.bundle < b.bundle; });
    // A book by its title in the language the app speaks, a folder the
    // library does not know by its name.
    expected.push_back({Kind::Book, "acigarraeaformigapt", "The Grasshopper and the Ant", 800});
    expected.push_back({Kind::Book, "historia_1", "historia_1", 1500});
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, expected[i].kind);
        EXPECT_EQ(items[i].bundle, expected[i].bundle);
        EXPECT_EQ(items[i].title, expected[i].title);
        EXPECT_EQ(items[i].bytes, expected[i].bytes);
    }
    // 2 * 1024 * 1024 divides evenly into 2.0 units of 1024 * 1024. The 1500 bytes below are about
    // 1.46 units of 1024 and still read as 2 KB, so the size is not cut down to 1.
    EXPECT_EQ(LocalContent::FormatSize(2 * 1024 * 1024), "2.0 MB");
    EXPECT_EQ(LocalContent::FormatSize(1500), "2 KB");
}

TEST_F(LocalContentTest, ARemovedEpisodeIsNoLongerOnTheDeviceNorInThePlaylist) {
    // Without this the playlist check after the removal could pass for an episode that was never
    // in it.
    ASSERT_TRUE(inPlaylist(episodes[0]));
    // A newer version that stopped part-way goes with it, resume record and all.
    write(episodes[0]->bundle + ".zip", 100);
    write(episodes[0]->bundle + ".zip.resume", 10);
    // Title and size are left blank, as kind and bundle are enough for Remove to find what to
    // delete.
    LocalContent::Item item{Kind::Episode, episodes[0]->bundle, "", 0};
    EXPECT_EQ(LocalContent::Remove(item), LocalContent::Removal::Removed);
    EXPECT_FALSE(exists(file(0)));
    EXPECT_FALSE(exists(episodes[0]->bundle + ".zip"));
    EXPECT_FALSE(exists(episodes[0]->bundle + ".zip.resume"));
    EXPECT_FALSE(episodes[0]->isDownloaded);
    EXPECT_FALSE(inPlaylist(episodes[0]));
    EXPECT_TRUE(episodes[1]->isDownloaded) << "the other stays";
    EXPECT_TRUE(exists(file(1)));

    EXPECT_EQ(LocalContent::Remove({Kind::Book, "historia_1", "", 0}),
              LocalContent::Removal::Removed);
    EXPECT_FALSE(exists("historia_1"));
    // Nothing outside the data folder's own entries can be named.
    for (const char* name : {"", "..", "../x", "a/b", ".hidden"})
        EXPECT_EQ(LocalContent::Remove({Kind::Book, name, "", 0}), LocalContent::Removal::Failed)
            << name;
    EXPECT_FALSE(VideoDownloader::instance().RemoveDownload("../" + episodes[1]->bundle));
    EXPECT_TRUE(exists(file(1)));
}

TEST_F(LocalContentTest, ADownloadThatWaitsOrRunsIsRefusedAndDeleteAllLeavesOnlyIt) {
    // The episode's earlier file is already on disk, so a refusal has something to protect: it
    // must still be there after both attempts to remove it.
    VideoDownloader::instance().StartDownload("http://127.0.0.1:9/none.zip", episodes[1]->bundle,
                                              {}, {}, {}, {});
    EXPECT_FALSE(VideoDownloader::instance().RemoveDownload(episodes[1]->bundle));
    EXPECT_EQ(LocalContent::Remove({Kind::Episode, episodes[1]->bundle, "", 0}),
              LocalContent::Removal::Busy);
    EXPECT_TRUE(exists(file(1)));

    Object* host = Object::create("Shelf");
    auto* shelf = host->addComponent<LocalContentShelfManager>();
    shelf->shelf = host;
    int shown = 0;
    shelf->onItemsChanged = [&] { ++shown; };
    shelf->Open();
    EXPECT_EQ(shelf->items.size(), 4u) << "three on the device and one unfinished";
    // The episodes come in bundle order, so the busy one may be either of the first two.
    EXPECT_TRUE(LocalContentShelfManager::IsBusy(shelf->items[1]) ||
                LocalContentShelfManager::IsBusy(shelf->items[0]));
    clicked();
    shelf->OnDeleteAllClicked();
    EXPECT_TRUE(clicked());
    ASSERT_EQ(shelf->items.size(), 1u) << "only the busy one is left";
    EXPECT_EQ(shelf->items[0].bundle, episodes[1]->bundle);
    // One call came from Open and one from the whole Delete All, so the list is announced once
    // after three removals and not after each.
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(exists(file(0)));
    EXPECT_FALSE(exists("historia_1"));
    EXPECT_FALSE(exists("arriving.zip")) << "an unfinished download goes with the rest";
}

TEST_F(LocalContentTest, UnfinishedDownloadsFollowTheContentNamedAsWhatTheyWillBe) {
    std::shared_ptr<Video> arriving;
    for (auto& collection : *InAppsFactory::GetInappsProvider().collectionsList())
        for (auto& video : collection->items)
            if (!arriving && video && collection->language == "en" && !video->isEmbedded &&
                video->bundle != episodes[0]->bundle && video->bundle != episodes[1]->bundle)
                arriving = video;
    ASSERT_TRUE(arriving);
    // Cut at a quarter, with the record a cut download keeps beside it.
    write(arriving->bundle + ".zip", 1000);
    // The record's 1000 bytes agree with the archive's size, and its total of 4000 is what the
    // list should give as totalBytes.
    ASSERT_TRUE(platform::writeFile(
        platform::pathJoin(platform::dataFolder(), arriving->bundle + ".zip.resume"),
        R"({"url":"http://127.0.0.1:9/x.zip","validator":"\"v1\"","bytes":1000,"total":4000})"));
    write("os3porquinhoses.zip", 500);  // a Spanish book, its record lost
    InAppsFactory::GetInappsProvider().RefreshList();
    ASSERT_FALSE(arriving->isDownloaded) << "an archive is never an episode on the device";

    Object* host = Object::create("Shelf");
    auto* shelf = host->addComponent<LocalContentShelfManager>();
    shelf->shelf = host;
    shelf->Open();
    struct Row {
        Kind kind;
        std::string bundle;
        std::string title;
        std::uintmax_t bytes;
        std::uintmax_t total;
    };
    // arriving.zip is expected as an episode under its own bare name. The Spanish book takes its
    // title from the current language, English. A total of 0 means that no record tells the full
    // length.
    const Row expected[] = {
        {Kind::Episode, "arriving", "arriving", 100, 0},
        {Kind::Episode, arriving->bundle, arriving->name, 1000, 4000},
        {Kind::Book, "os3porquinhoses", "The 3 Little Pigs", 500, 0},
    };
    // Three whole items and three unfinished ones make six, so row i sits at index 3 + i: the cut
    // episode at 4 and the book at 5.
    ASSERT_EQ(shelf->items.size(), 3u + std::size(expected));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(shelf->items[i].unfinished) << "what is on the device comes first";
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].bundle);
        const LocalContent::Item& item = shelf->items[3 + i];
        EXPECT_TRUE(item.unfinished);
        EXPECT_EQ(item.kind, expected[i].kind);
        EXPECT_EQ(item.bundle, expected[i].bundle);
        EXPECT_EQ(item.title, expected[i].title);
        EXPECT_EQ(item.bytes, expected[i].bytes);
        EXPECT_EQ(item.totalBytes, expected[i].total);
    }

    // The book's download runs again: its archive stays while it does.
    BookDownloader::instance().StartDownload("http://127.0.0.1:9/none.zip", "os3porquinhoses", {},
                                             {}, {}, {});
    EXPECT_TRUE(LocalContentShelfManager::IsBusy(shelf->items[5]));
    EXPECT_FALSE(LocalContentShelfManager::IsBusy(shelf->items[4]));
    EXPECT_EQ(LocalContent::Remove(shelf->items[5]), LocalContent::Removal::Busy);
    EXPECT_TRUE(exists("os3porquinhoses.zip"));
    // An unfinished item goes by its archive's name and not by a folder's, so bad names are tried
    // on this path as well.
    for (const char* name : {"", "..", "../arriving", "a/b"})
        EXPECT_EQ(LocalContent::Remove({.bundle = name, .unfinished = true}),
                  LocalContent::Removal::Failed)
            << name;

    clicked();
    shelf->OnDeleteClicked(4);
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(exists(arriving->bundle + ".zip"));
    EXPECT_FALSE(exists(arriving->bundle + ".zip.resume")) << "the next request starts afresh";
    EXPECT_FALSE(arriving->isDownloaded);
    // With index 4 gone the book moves up from 5, so an index taken before a deletion no longer
    // fits.
    ASSERT_EQ(shelf->items.size(), 5u);
    EXPECT_EQ(shelf->items[4].bundle, "os3porquinhoses");
    EXPECT_TRUE(exists(file(0))) << "only the unfinished download went";
    EXPECT_TRUE(exists(file(1)));
    BookDownloader::instance().downloadQueue->clear();
}

TEST_F(LocalContentTest, ABookThatWaitsOrDownloadsIsRefusedAndGoesWithItsArchiveOnceDone) {
    write("historia_1.zip", 100);  // left by a stopped run
    write("historia_1.zip.resume", 10);
    BookDownloader::instance().StartDownload("http://127.0.0.1:9/none.zip", "historia_1", {}, {},
                                             {}, {});
    // The same item is asked about before and after the queue is emptied, so busy has to be looked
    // up at each call and not kept in the item.
    const LocalContent::Item book{Kind::Book, "historia_1", "", 0};
    EXPECT_TRUE(LocalContentShelfManager::IsBusy(book));
    EXPECT_FALSE(BookDownloader::instance().RemoveDownload("historia_1"));
    EXPECT_EQ(LocalContent::Remove(book), LocalContent::Removal::Busy);
    EXPECT_TRUE(exists("historia_1/audio/pagina_1.mp3"));
    EXPECT_TRUE(exists("historia_1.zip"));

    // An empty queue stands for a finished download here. The book is then free, and one Remove
    // takes its folder, archive and resume record together.
    BookDownloader::instance().downloadQueue->clear();
    EXPECT_FALSE(LocalContentShelfManager::IsBusy(book));
    EXPECT_EQ(LocalContent::Remove(book), LocalContent::Removal::Removed);
    for (const char* name : {"historia_1", "historia_1.zip", "historia_1.zip.resume"})
        EXPECT_FALSE(exists(name)) << name;
    EXPECT_TRUE(exists(file(0))) << "episodes are not touched";
    EXPECT_FALSE(BookDownloader::instance().RemoveDownload("../" + episodes[0]->bundle));
}

}  // namespace
}  // namespace pomtik::test

namespace pomtik::test {
namespace {

// A family's recordings are listed by their book's title after the books, go
// one by one, and never with all the downloads: they cannot be fetched again.
TEST_F(LocalContentTest, AFamilysRecordingsAreListedByBookAndGoOnlyOneByOne) {
    // The sound and the file beside it count together: 800 + 200 give the 1000 bytes expected
    // below.
    write("agalinharuivaen.family/page_01.ogg", 800);
    write("agalinharuivaen.family/page_01.json", 200);
    write("os3porquinhoses.family/page_02.ogg", 400);
    write("opatinhofeiopt.family/notes.txt", 10);  // no recording in it: nothing to list

    Object* host = Object::create("Shelf");
    auto* shelf = host->addComponent<LocalContentShelfManager>();
    shelf->shelf = host;
    shelf->Open();
    // Episodes are left out because their titles come from the catalog. That also drops
    // arriving.zip, which is listed as an episode.
    std::vector<std::pair<Kind, std::string>> listed;
    for (const auto& item : shelf->items)
        if (item.kind != Kind::Episode)
            listed.push_back({item.kind, item.title});
    // The Ginger Hen stands ahead of The 3 Little Pigs, which follows the folder names and not the
    // titles.
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::Book, "historia_1"},
        {Kind::Recording, "The Ginger Hen"},
        {Kind::Recording, "The 3 Little Pigs"},  // by title in the current language
    };
    EXPECT_EQ(listed, expected) << "the recordings' folders are no books";
    auto ginger = std::find_if(shelf->items.begin(), shelf->items.end(),
                               [](const auto& item) { return item.bundle == "agalinharuivaen"; });
    ASSERT_NE(ginger, shelf->items.end());
    EXPECT_EQ(ginger->bytes, 1000u);
    EXPECT_FALSE(LocalContentShelfManager::IsBusy(*ginger));

    shelf->OnDeleteAllClicked();
    EXPECT_TRUE(exists("agalinharuivaen.family/page_01.ogg"));
    EXPECT_TRUE(exists("os3porquinhoses.family/page_02.ogg"));
    EXPECT_FALSE(exists("historia_1"));

    // Searched afresh, because Delete All changed the list and an iterator or index from before it
    // no longer holds.
    const auto at = std::find_if(shelf->items.begin(), shelf->items.end(),
                                 [](const auto& item) { return item.bundle == "os3porquinhoses"; });
    ASSERT_NE(at, shelf->items.end());
    shelf->OnDeleteClicked(static_cast<int>(at - shelf->items.begin()));
    EXPECT_FALSE(exists("os3porquinhoses.family"));
    EXPECT_TRUE(exists("agalinharuivaen.family/page_01.ogg")) << "another book's stay";
    for (const char* name : {"", "..", "../x", "a/b"})
        EXPECT_EQ(LocalContent::Remove({Kind::Recording, name, "", 0}),
                  LocalContent::Removal::Failed)
            << name;
}

}  // namespace
}  // namespace pomtik::test
