/*
 * Drives the episode tiles of the videos scene through taps, downloads, favorites and thumbnails,
 * and checks the tile, the user's data and the catalog afterwards. A test boots a small catalog,
 * puts files and favorites in place, and only then opens the scene, so the tiles are built from
 * that state. The tap window is passed with harness->seconds, while transfers from the local HTTP
 * server need real time and are awaited with runUntil. Tests that need a transfer to stay
 * unfinished hold its body at a gate.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <optional>
#include <thread>

#include "content/ContentTestSupport.h"
#include "content/FavoritesProvider.h"
#include "content/LocalVideoImageProvider.h"
#include "content/VideoProvider.h"
#include "platform/device/NetworkReachability.h"
#include "platform/ui/RawImage.h"
#include "support/DiskLimit.h"
#include "support/HttpTestServer.h"
#include "videos/VideosTest.h"

namespace pomtik::test {
namespace {

using namespace std::chrono_literals;

// Gives each test its own server and its own folder for the archives served from it. Tiles are
// looked up by bundle name, and a bundle "x" has the file x_video.m4v and the favorite id "x-id".
class ListVideoViewTest : public VideosTest {
  protected:
    // A bundle on the test server as the content host lays it out; with a
    // gate, its body holds after `holdAt` bytes until the gate opens.
    void serveBundle(const std::string& bundle, std::size_t holdAt = 0,
                     std::shared_ptr<test::Gate> gate = nullptr) {
        const std::string zipPath = served.file(bundle + ".zip");
        std::string video = playableVideo();
        // Pads the video to exactly 200000 bytes with noise that does not compress, so the archive
        // is about that long too and a hold at 60000 falls inside the body. The playable part must
        // be shorter than 200000, since the subtraction is unsigned.
        video += test::noise(200000 - video.size(), 7);
        makeZip(zipPath, {{bundle + "/" + bundle + "_video.m4v", video}});
        if (gate)
            server.serveFile(archivePath(bundle), zipPath, holdAt, std::move(gate));
        else
            server.serveFile(archivePath(bundle), zipPath);
    }
    static std::string archivePath(const std::string& bundle) {
        // Must match what the downloader asks for: the collection's urlPrefix, which ends in
        // "/videos", followed by "/android/away/away.zip" for "away".
        return "/videos/android/" + bundle + "/" + bundle + ".zip";
    }
    // Songs in Portuguese: "here" is on the device, "away" and "far" are not.
    void bootSongs(Harness::Options options = tablet()) {
        boot(options, "pt",
             {{.group = "songs",
               .language = "pt",
               .order = 1,
               .bundles = {"here", "away", "far"},
               .urlPrefix = server.url("/videos")}});
        // Written after boot, which sets up the data folder, and before open, so the scene already
        // finds "here" on the device.
        ASSERT_TRUE(platform::writeFile(harness->dataDir().file("here_video.m4v"), "v"));
        VideosSceneManager::currentGroup = "songs";
        open();
    }
    static bool shownSelf(const platform::Ref<Object>& o) { return o && o->activeSelf(); }
    static bool barShown(const ListVideoView& t) {
        return t.downloadProgress->object().activeSelf();
    }
    // Looks the tile up on each call, so it also works after the scene was left and opened again.
    void tap(const std::string& bundle) { tile(bundle)->OnPointerClick({}); }
    std::shared_ptr<Video> catalogVideo(const std::string& bundle) const {
        // Finds the catalog's own video object, which in the favorites view is not the one the
        // tile holds. The result is null for an unknown bundle, and callers dereference it
        // directly.
        for (const auto& collection : *provider->collectionsList())
            for (const auto& video : collection->items)
                if (video->bundle == bundle)
                    return video;
        return nullptr;
    }

    HttpTestServer server;
    TempDir served;
};

// The checks at 0.3 s and at 0.3 + 0.15 = 0.45 s bracket the end of the window: the first still
// finds the list, the second the player. Other tests wait 0.45 s after a tap for the same reason.
TEST_F(ListVideoViewTest, ASingleTapPlaysOnlyOnceTheSecondTapWindowHasPassed) {
    struct Case {
        const char* group;
        bool favorites;  // which playlist gets the episode
    };
    for (const Case c : {Case{"songs", false}, Case{"favorites", true}}) {
        SCOPED_TRACE(c.group);
        boot(tablet(), "pt", {{"songs", "pt", 1, {"here", "away"}}});
        ASSERT_TRUE(platform::writeFile(harness->dataDir().file("here_video.m4v"), "v"));
        UserManager::instance().user->AddToFavorites("here-id");
        VideosSceneManager::currentGroup = c.group;
        open();
        ListVideoView* here = tile("here");
        ASSERT_TRUE(here);
        EXPECT_TRUE(shownSelf(here->favoriteImage));
        EXPECT_FALSE(shownSelf(here->download));

        here->OnPointerClick({});
        harness->seconds(0.3);
        EXPECT_EQ(active(), Scenes::VIDEOS_SCENE) << "not at once";
        harness->seconds(0.15);
        EXPECT_EQ(active(), Scenes::VIDEO_PLAYER_SCENE);
        // The two providers are different classes, so both sides are cast to their common base to
        // give the conditional one type.
        Playlist& chosen = c.favorites ? static_cast<Playlist&>(FavoritesProvider::instance())
                                       : static_cast<Playlist&>(VideoProvider::instance());
        ASSERT_TRUE(chosen.currentVideo());
        EXPECT_EQ(chosen.currentVideo()->bundle, "here");
        // Index 0 fits both cases: "here" is the first of the two songs and the only favorite.
        EXPECT_EQ(chosen.currentVideoIndex, 0);
    }
}

// The two passes share one tile and one user, so their order matters: the second removes what the
// first added.
TEST_F(ListVideoViewTest, ADoubleTapTogglesTheFavoriteOfAnEpisodeOnTheDeviceAndStoresIt) {
    bootSongs();
    ListVideoView* here = tile("here");
    User& user = *UserManager::instance().user;
    for (bool favoriteAfter : {true, false}) {
        SCOPED_TRACE(favoriteAfter ? "adding" : "removing");
        here->OnPointerClick({});
        harness->seconds(0.2);
        here->OnPointerClick({});
        EXPECT_EQ(shownSelf(here->favoriteImage), favoriteAfter);
        EXPECT_EQ(here->video->isFavorite, favoriteAfter);
        EXPECT_EQ(user.favoriteEpisodes.contains("here-id"), favoriteAfter);
        // After the second tap only secondClick is set. It stays so until the window ends, and the
        // 0.5 s below clears it, so the next pass starts with both flags down.
        EXPECT_FALSE(here->firstClick);
        EXPECT_TRUE(here->secondClick);
        harness->seconds(0.5);
        EXPECT_EQ(active(), Scenes::VIDEOS_SCENE) << "a double tap does not play";
        EXPECT_FALSE(here->firstClick);
        EXPECT_FALSE(here->secondClick);
    }
    // The last pass removed the favorite, so a trip through JSON must not bring it back.
    const auto stored = User::GetUserFromJson(user.ToJson());
    EXPECT_FALSE(stored->favoriteEpisodes.contains("here-id"));
}

// The gate is never opened: the body stops at 1000 bytes, so the download cannot finish and hide
// the bar before the last checks. The hold ends when the server stops.
TEST_F(ListVideoViewTest, ADoubleTapOnAnEpisodeNotOnTheDeviceStartsItsDownloadAfterTheWindow) {
    serveBundle("away", 1000, std::make_shared<test::Gate>());
    bootSongs();
    ListVideoView* away = tile("away");
    EXPECT_TRUE(shownSelf(away->download));
    EXPECT_FALSE(barShown(*away));
    away->OnPointerClick({});
    harness->seconds(0.2);
    away->OnPointerClick({});
    EXPECT_FALSE(shownSelf(away->favoriteImage));
    EXPECT_FALSE(away->video->isFavorite);
    EXPECT_FALSE(VideoDownloader::instance().IsInDownloadQueue("away"));
    // This makes 0.2 + 0.25 = 0.45 s since the first tap but only 0.25 s since the second, so the
    // window counts from the first tap.
    harness->seconds(0.25);
    EXPECT_TRUE(VideoDownloader::instance().IsInDownloadQueue("away"));
    EXPECT_FALSE(shownSelf(away->download));
    EXPECT_TRUE(barShown(*away));
}

TEST_F(ListVideoViewTest, TooLittleFreeSpaceShowsTheStoragePanelInsteadOfDownloading) {
    // The two sides of the limit: 99 MB free is refused, and exactly 100 MB is enough.
    for (long freeMb : {99L, 100L}) {
        SCOPED_TRACE(freeMb);
        bootSongs(screen(1280, 800, freeMb));
        tap("away");
        harness->seconds(0.45);
        const bool starts = freeMb >= 100;
        EXPECT_EQ(parts.storageError->activeSelf(), !starts);
        EXPECT_EQ(VideoDownloader::instance().IsInDownloadQueue("away"), starts);
        EXPECT_EQ(shownSelf(tile("away")->download), !starts);
    }
}

TEST_F(ListVideoViewTest, ADownloadShowsItsProgressAndOutlivesTheScene) {
    auto awayHeld = std::make_shared<test::Gate>();
    auto farHeld = std::make_shared<test::Gate>();
    serveBundle("away", 60000, awayHeld);
    serveBundle("far", 60000, farHeld);
    bootSongs();
    tap("away");
    harness->seconds(0.45);
    // The rest of the body is held at byte 60000, so the progress seen here is partial and the bar
    // cannot vanish before the check.
    runUntil(*harness, [&] { return tile("away")->downloadProgress->value() > 0; });
    EXPECT_TRUE(barShown(*tile("away")));

    // Away and back while the server holds the rest: the new tile takes over.
    Navigator::Navigate(Scenes::HOME_SCENE);
    harness->frames(2);
    open();
    // Opening the scene again builds new tiles, so the pointer is fetched afresh; one from before
    // the navigation must not be used.
    ListVideoView* back = tile("away");
    ASSERT_TRUE(back);
    EXPECT_TRUE(barShown(*back));
    EXPECT_FALSE(shownSelf(back->download));
    awayHeld->open();
    runUntil(*harness, [&] { return back->downloadProgress->value() > 0; });
    runUntil(*harness, [&] { return !barShown(*back); });
    EXPECT_TRUE(back->video->isDownloaded);
    EXPECT_FALSE(shownSelf(back->download));
    EXPECT_FALSE(VideoDownloader::instance().IsInDownloadQueue("away"));

    // A download that ends while the child is elsewhere still counts.
    tap("far");
    harness->seconds(0.45);
    // Leaving only after the server has reached the gate makes sure the transfer is under way, not
    // merely queued, when the scene goes.
    runUntil(*harness, [&] { return farHeld->reached(); });
    Navigator::Navigate(Scenes::HOME_SCENE);
    harness->frames(2);
    farHeld->open();
    // No tile is there to watch, so the end is read from the downloader's queue.
    runUntil(*harness, [&] { return !VideoDownloader::instance().IsInDownloadQueue("far"); });
    EXPECT_TRUE(catalogVideo("far")->isDownloaded);
    std::vector<std::string> playlist;
    for (const auto& video : *VideoProvider::instance().videosList())
        playlist.push_back(video->bundle);
    // Both downloads have joined the episode that was on the device from the start, in the order
    // of the catalog's bundles.
    EXPECT_EQ(playlist, (std::vector<std::string>{"here", "away", "far"}));
}

// Each case boots afresh, lets one download fail and expects the tile back in its state before the
// tap, with a single panel showing.
TEST_F(ListVideoViewTest, AFailedDownloadShowsTheServerOrTheConnectionPanel) {
    struct Case {
        const char* name;
        bool offline;
        const char* panel;
        bool diskFills = false;
    };
    const Case cases[] = {{"server answers 500", false, "ServerError"},
                          {"no network", true, "ConnectionError"},
                          {"the disk fills up", false, "StorageError", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a network route the failure would not be told apart from being offline, so the
        // online cases cannot be judged. It counts as a failure, and continue still lets the
        // offline case run.
        if (!c.offline &&
            platform::checkInternetReachability() == platform::NetworkReachability::NotReachable) {
            ADD_FAILURE() << "this machine has no network route; the server case needs one";
            continue;
        }
        if (c.diskFills)
            serveBundle("away");
        else
            server.answerStatus(archivePath("away"), 500);
        bootSongs(screen(1280, 800, 10000, c.offline));
        // Set only after boot, so the limit does not touch the files written there, and lifted at
        // the end of the pass. The 50000 is far below the archive's roughly 200000 bytes, so the
        // write fails partway.
        std::optional<DiskLimit> full;
        if (c.diskFills)
            full.emplace(50000);
        // The prefix is changed on the live collection after boot, since the download reads it
        // from there. A tile in the songs group has a collection to lock; a favorite's copy has
        // none.
        if (c.offline)  // nothing answers on this address
            tile("away")->video->collection.lock()->urlPrefix =
                "http://127.0.0.1:" + std::to_string(closedLocalPort()) + "/videos";
        tap("away");
        harness->seconds(0.45);
        runUntil(*harness, [&] { return !VideoDownloader::instance().IsInDownloadQueue("away"); });
        // Gives the tile one more frame after the queue empties before its state is read.
        harness->frames(1);
        ListVideoView* away = tile("away");
        EXPECT_TRUE(shownSelf(away->download));
        EXPECT_FALSE(barShown(*away));
        EXPECT_EQ(away->downloadProgress->value(), 0);
        EXPECT_FALSE(away->video->isDownloaded);
        // Compares by object name, so the expected panel must show and the other two must stay
        // hidden.
        for (const auto& panel : {parts.serverError, parts.connectionError, parts.storageError})
            EXPECT_EQ(panel->activeSelf(), panel->name == c.panel) << panel->name;
        EXPECT_FALSE(platform::fileExists(harness->dataDir().file("away.zip")))
            << "nothing partial is kept that could not be continued";
    }
}

// Covers taps that arrive after the first tap's window has passed and the episode is already in
// the queue.
TEST_F(ListVideoViewTest, TappingAgainWhileTheBarFillsFetchesTheEpisodeOnce) {
    struct Case {
        const char* name;
        bool doubleTap;
    };
    for (const Case& c : {Case{"a single tap", false}, Case{"a double tap", true}}) {
        SCOPED_TRACE(c.name);
        // A server for each case starts its hit count at zero, so the final check can expect 1
        // both times; a shared one would reach 2 in the second case.
        HttpTestServer held;
        // The body holds after its first bytes: the download is still on its
        // way while the child taps again.
        const std::string zipPath = served.file("away.zip");
        std::string video = playableVideo();
        video += test::noise(200000 - video.size(), 7);
        makeZip(zipPath, {{"away/away_video.m4v", video}});
        auto gate = std::make_shared<Gate>();
        held.serveFile(archivePath("away"), zipPath, 1000, gate);
        boot(tablet(), "pt",
             {{.group = "songs",
               .language = "pt",
               .order = 1,
               .bundles = {"away"},
               .urlPrefix = held.url("/videos")}});
        VideosSceneManager::currentGroup = "songs";
        open();
        tap("away");
        harness->seconds(0.45);
        ASSERT_TRUE(VideoDownloader::instance().IsInDownloadQueue("away"));
        tap("away");
        if (c.doubleTap) {
            harness->seconds(0.1);
            tap("away");
        }
        // Lets the window of the repeated taps run out while the body is still held, so a second
        // download would have had its chance to start.
        harness->seconds(0.45);
        ListVideoView* away = tile("away");
        EXPECT_TRUE(barShown(*away));
        EXPECT_FALSE(shownSelf(away->download));
        gate->open();
        runUntil(*harness, [&] { return !VideoDownloader::instance().IsInDownloadQueue("away"); });
        harness->frames(1);
        EXPECT_TRUE(away->video->isDownloaded);
        EXPECT_FALSE(barShown(*away));
        EXPECT_FALSE(parts.serverError->activeSelf());
        EXPECT_EQ(held.hits(archivePath("away")), 1) << "one episode, one transfer";
    }
}

// A favorite's video is a separate copy without a collection, so the address has to come from the
// catalog video of the same episode.
TEST_F(ListVideoViewTest, AFavoriteCopyDownloadsFromItsCatalogVideosServer) {
    serveBundle("away");
    boot(tablet(), "pt",
         {{.group = "songs",
           .language = "pt",
           .order = 1,
           .bundles = {"away"},
           .urlPrefix = server.url("/videos")}});
    // A favourite whose video has gone from the device since it was marked.
    UserManager::instance().user->AddToFavorites("away-id");
    VideosSceneManager::currentGroup = "favorites";
    open();
    ListVideoView* copy = tile("away");
    ASSERT_TRUE(copy);
    // The test rests on this: with a live collection the copy could take the address from there,
    // and the catalog lookup would go untested.
    ASSERT_TRUE(copy->video->collection.expired());
    copy->OnPointerClick({});
    harness->seconds(0.45);
    runUntil(*harness, [&] { return copy->video->isDownloaded; });
    // Only the catalog's collection carries this server's address, so the hit shows which prefix
    // was used.
    EXPECT_EQ(server.hits(archivePath("away")), 1);
    EXPECT_TRUE(catalogVideo("away")->isDownloaded) << "the catalog learns it at the refresh";
    EXPECT_FALSE(parts.serverError->activeSelf());
}

// The tile shows a copy, so the change has to reach three places: the copy's picture, the
// catalog's video and the user's favorites.
TEST_F(ListVideoViewTest, RemovingAFavoriteInTheFavoritesViewUnmarksTheCatalogToo) {
    boot(tablet(), "pt", {{"songs", "pt", 1, {"here"}}, {"songs", "pt", 2, {"here2"}}});
    ASSERT_TRUE(platform::writeFile(harness->dataDir().file("here_video.m4v"), "v"));
    UserManager::instance().user->AddToFavorites("here-id");
    VideosSceneManager::currentGroup = "favorites";
    open();
    ListVideoView* copy = tile("here");
    ASSERT_TRUE(copy);
    // Two taps with no time between them also count as a double tap.
    copy->OnPointerClick({});
    copy->OnPointerClick({});
    EXPECT_FALSE(shownSelf(copy->favoriteImage));
    EXPECT_FALSE(catalogVideo("here")->isFavorite);
    EXPECT_FALSE(UserManager::instance().user->favoriteEpisodes.contains("here-id"));
    harness->seconds(0.5);
    EXPECT_TRUE(tile("here")) << "the tile stays until the scene reloads";
}

// Waits for the picture worker: frames until `done` holds.
template <typename Done>
bool framesUntil(Harness& harness, Done done) {
    // Gives up after 5000 rounds of at least 1 ms each, so after 5 s or more. It returns the
    // outcome instead of failing, so the caller has to assert it.
    for (int i = 0; i < 5000 && !done(); ++i) {
        harness.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// On the real clock a tile does not wait for its thumbnail: it shows it from
// the frame it is decoded in, made at the size it is drawn, while a tile
// scrolled away before its answer came lets the answer go. A shelf's
// thumbnails asked for ahead of its tiles are held until the shelf empties;
// answers that come after it emptied are let go.
TEST_F(ListVideoViewTest, ThumbnailsComeOnceDecodedAndLateAnswersAreLetGo) {
    boot(tablet(), "pt", {{"songs", "pt", 1, {"kept", "gone", "ahead", "dropped", "last"}}});
    // SDL_SaveBMP does not create folders, so this one must exist before the pictures are written.
    ASSERT_TRUE(platform::createDirectory(resources.file("Playlist")));
    for (const char* asset : {"kept", "gone", "ahead", "dropped", "last"}) {
        // At 64 by 36 the source differs from the 200 by 120 tile in both size and shape, so a
        // picture passed on unchanged would fail the checks below.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 36, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_EQ(
            SDL_SaveBMP(s, resources.file(std::string("Playlist/pl_th_") + asset + ".bmp").c_str()),
            0);
        SDL_FreeSurface(s);
    }
    auto videos = (*provider->collectionsList())[0]->items;
    auto episode = [&](const std::string& bundle) {
        for (const auto& v : videos)
            if (v->bundle == bundle)
                return v;
        // Spelled out because every return in the lambda must deduce the same type; a plain
        // nullptr would not compile.
        return std::shared_ptr<Video>();
    };
    auto pictureTile = [](const std::shared_ptr<Video>& video) {
        ListVideoView* tile = bareTile(nullptr);
        Object* picture = Object::create("Picture", &tile->object());
        picture->addComponent<platform::RectTransform>()->setSize({200, 120});
        tile->image = picture->addComponent<platform::RawImage>();
        // The size and the clock are set before Init, because Init asks for the thumbnail and uses
        // both.
        tile->setClockPolicy(platform::ClockPolicy::real());
        tile->Init(video);
        return tile;
    };
    IVideoImageProvider& pictures = LocalVideoImageProvider::instance();

    // Asked for in this order, so the later answers come after the earlier.
    ListVideoView* gone = pictureTile(episode("gone"));
    // Read while the tile still exists. The same size is used for the shelves and lookups below,
    // since a thumbnail is found by bundle and size together.
    const IVideoImageProvider::Size size = gone->ThumbnailSize();
    ASSERT_EQ(size, (IVideoImageProvider::Size{200, 120}));
    Object::Destroy(&gone->object());

    auto* ahead = Object::create("Ahead")->addComponent<ShelfObjectAdapter>();
    ahead->Init({episode("ahead")}, false);
    ahead->Prefetch(size);
    auto* dropped = Object::create("Dropped")->addComponent<ShelfObjectAdapter>();
    dropped->Init({episode("dropped")}, false);
    dropped->Prefetch(size);
    // Emptied right after asking, with no frame in between, so the shelf is already empty when the
    // answer is taken in.
    dropped->Empty();

    ListVideoView* kept = pictureTile(episode("kept"));
    EXPECT_FALSE(kept->image->texture) << "not decoded on the spot";
    // "kept" was asked for last, so once its texture is there the answers for "gone", "ahead" and
    // "dropped" have come as well, and the lookups below need no further waiting.
    ASSERT_TRUE(framesUntil(*harness, [&] { return kept->image->texture != nullptr; }));
    EXPECT_EQ(kept->image->texture->width(), 200);
    EXPECT_EQ(kept->image->texture->height(), 120);
    // The source is 1.78 times as wide as high and the tile 1.67, so a full uvRect means no
    // cropping is left to the drawing.
    EXPECT_EQ(kept->image->uvRect, (platform::Rect{0, 0, 1, 1})) << "made in the frame's shape";

    EXPECT_FALSE(pictures.ReadyTexture("gone", size)) << "the scrolled-away tile let it go";
    EXPECT_FALSE(pictures.ReadyTexture("dropped", size)) << "the emptied shelf let it go";
    const platform::TexturePtr held = pictures.ReadyTexture("ahead", size);
    ASSERT_TRUE(held) << "held by the shelf about to scroll in";
    ListVideoView* made = pictureTile(episode("ahead"));
    // No frame runs between making the tile and this check, and the same texture object is
    // expected, not an equal one decoded again.
    EXPECT_EQ(made->image->texture, held) << "a tile made then shows it in its first frame";
}

}  // namespace
}  // namespace pomtik::test
