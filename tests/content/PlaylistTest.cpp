/*
 * Pins down how the two providers build and walk a playlist. The fixture makes five collections in
 * three language spellings, marks some episodes as downloaded and registers them as one catalog.
 * VideoProvider filters by download state and current language, while FavoritesProvider takes a
 * video list as it is and a catalog regardless of language. Registering a list, choosing a video
 * and stepping with LoadNext and LoadPrevious are then checked through the current video and its
 * index. The language is set through a static call and read when a list is registered, so a change
 * of language needs a new RegisterVideos to show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "content/FavoritesProvider.h"
#include "content/VideoProvider.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

using test::makeCollection;

// A null entry becomes a visible word instead of a crash, so a list that wrongly keeps one fails
// with a readable difference.
std::vector<std::string> bundlesOf(const VideoList& list) {
    std::vector<std::string> bundles;
    for (const auto& video : list)
        bundles.push_back(video ? video->bundle : "<none>");
    return bundles;
}

// Sets flags only and never clears one; a bundle that is not in the collection is ignored.
void markDownloaded(const Collection& collection, const std::vector<std::string>& bundles) {
    for (const auto& video : collection.items) {
        for (const auto& bundle : bundles) {
            if (video->bundle == bundle)
                video->isDownloaded = true;
        }
    }
}

// The tests share videos by pointer with the catalog, so changing a flag on s1 or a1 changes what
// the next RegisterVideos sees.
class PlaylistTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Some tests leave the language at es, so each one starts by setting it again.
        ProjectManager::setCurrentLanguage("pt");
        // Episodes' own order fields run backwards: the playlist follows the catalog.
        for (const auto* c : {&s1, &s2, &a1, &es, &upper}) {
            // Episodes 1, 2, 3 get the orders 10, 9, 8. A playlist sorted by that field would come
            // out reversed and fail the order checks.
            int order = 10;
            for (const auto& video : (*c)->items)
                video->order = order--;
        }
        markDownloaded(*s1, {"1", "3"});
        markDownloaded(*s2, {"4", "5"});
        markDownloaded(*a1, {"6", "7"});
        markDownloaded(*es, {"es1"});
        markDownloaded(*upper, {"up1"});
        // Languages alternate here, so the pt playlist has to skip over es and PT and still join
        // s1, s2 and a1 in this order.
        catalog = std::make_shared<CollectionList>(CollectionList{s1, es, s2, upper, a1});
    }

    // Declared first, so it is built before the collections and the provider and destroyed after
    // them.
    test::Harness harness;
    std::shared_ptr<Collection> s1 = makeCollection("s1", "pt", {"1", "2", "3"});
    std::shared_ptr<Collection> s2 = makeCollection("s2", "pt", {"4", "5"});
    std::shared_ptr<Collection> a1 = makeCollection("a1", "pt", {"6", "7", "8"}, "adventures");
    std::shared_ptr<Collection> es = makeCollection("es1", "es", {"es1"});
    // The language differs from pt only in case. It must stay out of the pt playlist, which shows
    // the comparison is exact.
    std::shared_ptr<Collection> upper = makeCollection("up", "PT", {"up1"});
    std::shared_ptr<CollectionList> catalog;
    VideoProvider provider;
};

TEST_F(PlaylistTest, HoldsTheCurrentLanguagesEpisodesOnTheDeviceInCatalogOrder) {
    // Episodes 2 and 8 are missing from the expected list because SetUp left them without the
    // download flag.
    provider.RegisterVideos(catalog);
    EXPECT_EQ(bundlesOf(*provider.videosList()),
              (std::vector<std::string>{"1", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(provider.videosList()->front(), s1->items[0]) << "the catalog's own objects";
    EXPECT_EQ(provider.GetVideoToPlay(), s1->items[0]) << "nothing chosen: the first entry";

    // The typed null picks the catalog form of RegisterVideos over the one that takes a video
    // list. The result must be an empty list, not a null one, and stepping through it must leave
    // no current video.
    provider.RegisterVideos(std::shared_ptr<CollectionList>{});
    EXPECT_TRUE(provider.videosList()->empty());
    EXPECT_EQ(provider.GetVideoToPlay(), nullptr);
    provider.LoadNext();
    provider.LoadPrevious();
    EXPECT_EQ(provider.currentVideo(), nullptr);

    ProjectManager::setCurrentLanguage("es");
    provider.RegisterVideos(catalog);
    EXPECT_EQ(bundlesOf(*provider.videosList()), std::vector<std::string>{"es1"});
}

TEST_F(PlaylistTest, NextAndPreviousWalkThePlaylistAndWrapAround) {
    provider.RegisterVideos(catalog);
    provider.setCurrentVideo(a1->items[1]);  // 7, the last entry
    // The playlist is 1, 3, 4, 5, 6, 7, so episode 7 has index 5 and the next step wraps to 0.
    EXPECT_EQ(provider.currentVideoIndex, 5);
    provider.LoadNext();
    EXPECT_EQ(provider.currentVideo()->bundle, "1");
    EXPECT_EQ(provider.currentVideoIndex, 0);
    provider.LoadPrevious();
    EXPECT_EQ(provider.currentVideo()->bundle, "7");
    provider.LoadPrevious();
    EXPECT_EQ(provider.currentVideo()->bundle, "6");
    provider.setCurrentVideo(s1->items[2]);  // 3: the last of S1 leads into S2
    provider.LoadNext();
    EXPECT_EQ(provider.currentVideo()->bundle, "4");

    // With one entry both directions wrap onto that same entry, and the index stays 0.
    auto single = std::make_shared<CollectionList>(CollectionList{es});
    ProjectManager::setCurrentLanguage("es");
    provider.RegisterVideos(single);
    provider.setCurrentVideo(es->items[0]);
    provider.LoadNext();
    EXPECT_EQ(provider.currentVideo(), es->items[0]);
    provider.LoadPrevious();
    EXPECT_EQ(provider.currentVideo(), es->items[0]);
    EXPECT_EQ(provider.currentVideoIndex, 0);
}

// The index belongs to one build of the list and must be worked out again on each RegisterVideos,
// or Next would repeat or skip an episode.
TEST_F(PlaylistTest, ARebuildFindsTheCurrentEpisodeAgainSoNextMovesOn) {
    provider.RegisterVideos(catalog);
    provider.setCurrentVideo(s1->items[2]);  // 3
    EXPECT_EQ(provider.currentVideoIndex, 1);

    // Episode 2 finishes downloading while 3 plays: it joins ahead of it.
    s1->items[1]->isDownloaded = true;
    provider.RegisterVideos(catalog);
    EXPECT_EQ(provider.currentVideo(), s1->items[2]);
    // The list grew from 1, 3, 4 to 1, 2, 3, 4, so episode 3 moved from index 1 to 2. A stale
    // index of 1 would make Next play 3 again.
    EXPECT_EQ(provider.currentVideoIndex, 2);
    provider.LoadNext();
    EXPECT_EQ(provider.currentVideo()->bundle, "4");

    // After a change of language the episode on show is no longer listed.
    ProjectManager::setCurrentLanguage("es");
    provider.RegisterVideos(catalog);
    // Index -1 means the current video is not in the list. The video itself is kept, so
    // GetVideoToPlay still answers 4.
    EXPECT_EQ(provider.currentVideoIndex, -1);
    EXPECT_EQ(provider.GetVideoToPlay()->bundle, "4");
    provider.LoadPrevious();
    EXPECT_EQ(provider.currentVideo()->bundle, "es1");
    ProjectManager::setCurrentLanguage("pt");
    provider.RegisterVideos(catalog);
    EXPECT_EQ(provider.currentVideoIndex, -1);
    // From -1 Next goes to index 0, the first entry.
    provider.LoadNext();
    EXPECT_EQ(provider.currentVideo()->bundle, "1");
}

// Of the seven entries only 6 and 1 stay: the others are null, not downloaded, in es, without a
// collection, or in PT. The order is that of the given list, not of the catalog.
TEST_F(PlaylistTest, TheVideoFormKeepsOnlyListedEpisodesOfTheCurrentLanguage) {
    auto orphan = std::make_shared<Video>();
    orphan->bundle = "orphan";
    orphan->isDownloaded = true;
    auto videos = std::make_shared<VideoList>(VideoList{
        a1->items[0], nullptr, s1->items[1], es->items[0], orphan, upper->items[0], s1->items[0]});
    provider.RegisterVideos(videos);
    EXPECT_EQ(bundlesOf(*provider.videosList()), (std::vector<std::string>{"6", "1"}));
    EXPECT_NE(provider.videosList(), videos) << "a new list";
}

TEST_F(PlaylistTest, TheFavouritesPlaylistIsTheRegisteredListItself) {
    FavoritesProvider favorites;
    // None of the pt entries here is downloaded, so any filtering would show up as a different
    // list.
    auto copies = std::make_shared<VideoList>(VideoList{s1->items[1], es->items[0], a1->items[2]});
    favorites.RegisterVideos(copies);
    EXPECT_EQ(favorites.videosList(), copies);
    EXPECT_EQ(favorites.GetVideoToPlay(), s1->items[1]);

    favorites.RegisterVideos(catalog);
    EXPECT_EQ(bundlesOf(*favorites.videosList()),
              (std::vector<std::string>{"1", "3", "es1", "4", "5", "up1", "6", "7"}))
        << "every episode on the device, any language";
}

TEST_F(PlaylistTest, FavouritesNextAndPreviousWithThreeAndWithOneEntry) {
    struct Case {
        std::vector<std::string> list;
        std::string start;
        std::string afterNext;
        std::string afterPrevious;
    };
    // From c in a, b, c: Next wraps to a, Previous returns to c, and a second Previous gives b.
    const Case cases[] = {
        {{"a", "b", "c"}, "c", "a", "b"},
        {{"a", "b", "c"}, "a", "b", "c"},
        {{"a", "b", "c"}, "b", "c", "a"},
        {{"a"}, "a", "a", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " of " + std::to_string(c.list.size()));
        auto collection = makeCollection("f", "pt", c.list);
        FavoritesProvider favorites;
        favorites.RegisterVideos(std::make_shared<VideoList>(collection->items));
        for (const auto& video : collection->items) {
            if (video->bundle == c.start)
                favorites.setCurrentVideo(video);
        }
        favorites.LoadNext();
        EXPECT_EQ(favorites.currentVideo()->bundle, c.afterNext);
        // Choosing the video that is already current must not disturb the position.
        favorites.setCurrentVideo(favorites.currentVideo());
        favorites.LoadPrevious();
        EXPECT_EQ(favorites.currentVideo()->bundle, c.start);
        favorites.LoadPrevious();
        EXPECT_EQ(favorites.currentVideo()->bundle, c.afterPrevious);
    }
}

TEST_F(PlaylistTest, TheCurrentIndexIsTheFirstEntryWithTheSameBundle) {
    FavoritesProvider favorites;
    // The copy is a different object with the same bundle, 3. It sits at index 2, but the lookup
    // goes by bundle and stops at index 1.
    auto twin = std::make_shared<Video>(*s1->items[2]);
    favorites.RegisterVideos(
        std::make_shared<VideoList>(VideoList{s1->items[0], s1->items[2], twin}));
    favorites.setCurrentVideo(twin);
    EXPECT_EQ(favorites.currentVideoIndex, 1);
    favorites.setCurrentVideo(s2->items[0]);
    EXPECT_EQ(favorites.currentVideoIndex, -1);
    favorites.LoadNext();
    EXPECT_EQ(favorites.currentVideo(), s1->items[0]);
}

}  // namespace
}  // namespace pomtik
