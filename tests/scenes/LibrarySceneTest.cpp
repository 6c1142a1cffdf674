// The library as a child meets it: the real scene, its tiles and panels,
// books fetched from a real HTTP server on this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Automation.h"
#include "books/BookDownloader.h"
#include "books/BookElement.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "books/BookSubtitles.h"
#include "books/LibrarySceneManager.h"
#include "content/ContentTestSupport.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "scenes/Scenes.h"
#include "shell/ContentHost.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"
#include "support/DiskLimit.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

using namespace std::chrono_literals;

// Runs the library against a local HTTP server and checks what a tap does to a tile, the error
// panels, the download queue and the chosen book. A test sets the language and prepares the server
// or the data folder, opens the library, taps by name and steps frames until the state it waits
// for appears. The server's hit count tells whether a book was fetched once, again or not at all.
// A gate can hold a transfer part-way, which lets a test act in the middle of a download without
// racing it.
class LibrarySceneTest : public ::testing::Test {
  public:
    LibrarySceneTest() {
        registerScenes();
        // The members are constructed before this body runs, so the server can already give its
        // address.
        ContentHost::setAddress(server.url(""));
    }

    // A book bundle on the server, every page with a picture and a
    // narration. With `held`, the body holds half-way until the returned
    // gate opens, so its bar is seen part-way up.
    std::shared_ptr<test::Gate> serveBook(const std::string& bundle, bool held = false) {
        static const std::string picture =
            platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/page.jpg").value_or("");
        static const std::string narration =
            platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/tone.mp3").value_or("");
        // Drops the two-letter language from the end, since page files are named without it: the
        // first picture of "agalinharuivaes" is "agalinharuivaes/agalinharuiva_00.jpg".
        const std::string prefix = bundle.substr(0, bundle.size() - 2);
        std::vector<std::pair<std::string, std::string>> entries = {{bundle + "/", ""}};
        // The page count comes from the subtitles, so the archive has one picture and one
        // narration for each entry there; 18 entries give pages _00 to _17.
        const auto pages = BookSubtitles::subtitles().at(bundle)->size();
        for (std::size_t page = 0; page < pages; ++page) {
            char number[24];
            std::snprintf(number, sizeof number, "%02zu", page);
            entries.emplace_back(bundle + "/" + prefix + "_" + number + ".jpg", picture);
            entries.emplace_back(bundle + "/" + prefix + "_" + number + ".mp3", narration);
        }
        // Bulk for the archive: with 400000 bytes of noise in it, a held body that rests after
        // 200000 bytes still has much to send, and a disk limit of 100000 bytes is met before the
        // end.
        entries.emplace_back(bundle + "/extras.bin", test::noise(400000));
        const std::string zip = served.file(bundle + ".zip");
        test::makeZip(zip, entries);
        if (!held) {
            server.serveFile(path(bundle), zip);
            return nullptr;
        }
        auto gate = std::make_shared<test::Gate>();
        server.serveFile(path(bundle), zip, 200000, gate);
        return gate;
    }
    // Used both to serve a book and to count its hits, so the two cannot drift apart.
    // "os3porquinhospt" gives "/pomtik/v4/historias/os3porquinhospt/os3porquinhospt.zip".
    static std::string path(const std::string& bundle) {
        return "/pomtik/v4/historias/" + bundle + "/" + bundle + ".zip";
    }
    void openLibrary() {
        platform::SceneManager::instance().LoadScene("LibraryScene");
        run(1);  // the opening transition
    }
    // Starts from the current settings and changes two fields, so the rest of the simulated device
    // stays as it was.
    void setDevice(long freeMb, bool offline) {
        platform::DeviceSettings settings = platform::Device::instance().settings();
        settings.freeMB = freeMb;
        settings.offline = offline;
        platform::Device::instance().configure(settings);
    }
    // Finds the tile on each call. A reference kept from before the library is opened again
    // belongs to the earlier scene, so take a new one after openLibrary.
    BookElement& tile(int number) {
        platform::Object* o = Automation::findObject("Book" + std::to_string(number));
        EXPECT_NE(o, nullptr);
        return *o->getComponent<BookElement>();
    }
    static bool iconShown(const BookElement& t) { return t.download->activeSelf(); }
    static bool barShown(const BookElement& t) { return t.downloadProgress->object().activeSelf(); }
    // Looks at the whole chain of parents, unlike the icon and bar checks above, which read the
    // object's own switch.
    bool panelShown(const std::string& name) {
        platform::Object* o = Automation::findObject(name);
        return o && o->activeInHierarchy();
    }
    template <class Done>
    bool runUntil(Done done, double seconds = 20) {
        // The limit is real time, since the transfer depends on a real server: 20 seconds become
        // 20000 ms. Each pass steps one frame, so the scene can react, and then lets the HTTP
        // client wait for activity.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            harness.frames(1);
            platform::HttpClient::instance().waitForActivity(1);
        }
        // Asked once more after the loop, so a condition that came true in the last pass counts
        // even when the time is up.
        return done();
    }
    void run(double seconds) { harness.seconds(seconds); }

    test::Harness harness;
    test::HttpTestServer server;
    test::TempDir served;
};

TEST_F(LibrarySceneTest, ABookIsFetchedOnTheFirstTapAndOpenedOnTheNext) {
    ProjectManager::setCurrentLanguage("es");
    auto halfWay = serveBook("agalinharuivaes", true);
    openLibrary();
    BookElement& hen = tile(3);
    ASSERT_TRUE(hen.book);
    EXPECT_EQ(hen.book->bundle, "agalinharuivaes");
    EXPECT_EQ(hen.book->pageCount, 18);
    EXPECT_TRUE(iconShown(hen));
    EXPECT_FALSE(barShown(hen));

    ASSERT_TRUE(harness.tap("Book3"));
    EXPECT_FALSE(iconShown(hen));
    EXPECT_TRUE(barShown(hen));
    // The closed gate keeps the value under 1, so this waits for a state that stays and not for a
    // passing moment.
    EXPECT_TRUE(runUntil([&] {
        const float v = hen.downloadProgress->value();
        return v > 0.3f && v < 1;
    })) << "the bar rose while the book came";
    halfWay->open();
    ASSERT_TRUE(runUntil([&] { return hen.book->isDownloaded() && !barShown(hen); }));
    EXPECT_FALSE(iconShown(hen));
    EXPECT_EQ(server.hits(path("agalinharuivaes")), 1);

    ASSERT_TRUE(harness.tap("Book3"));
    EXPECT_EQ(BookSceneManager::currentBook, hen.book) << "chosen before the break";
    EXPECT_EQ(BookProvider::book, hen.book);
    // The break between the tap and the reader lasts about a second: at 0.9 the library is still
    // there, at 1.1 the reader has opened.
    run(0.9);
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "LibraryScene");
    run(0.2);
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "BookScene");
    EXPECT_EQ(server.hits(path("agalinharuivaes")), 1) << "a book on the device is not fetched";
}

// What an old unpacking or a hand left under a book's name: the library
// clears it as it opens, the tile offers the download, and one tap brings the
// whole book in its place.
TEST_F(LibrarySceneTest, AnIncompleteBookIsClearedAsTheLibraryOpensAndComesAgainOnATap) {
    // Each case leaves different remains under the book's name through make, while the server
    // holds the whole book for the tap that follows.
    struct Case {
        const char* what;
        int tile;
        std::string bundle;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a file in its place", 1, "os3porquinhoses",
         [](const std::string& at) { ASSERT_TRUE(platform::writeFile(at, "not a book")); }},
        {"an empty folder", 3, "agalinharuivaes",
         [](const std::string& at) { ASSERT_TRUE(platform::createDirectory(at)); }},
        {"a folder without its first page", 5, "opatinhofeioes",
         [](const std::string& at) {
             ASSERT_TRUE(platform::createDirectory(at));
             // Page 01 without page 00: the folder is not empty, yet it still counts as incomplete
             // because the first page is the one that is missing.
             ASSERT_TRUE(platform::writeFile(at + "/opatinhofeio_01.jpg", "jpeg"));
         }},
    };
    ProjectManager::setCurrentLanguage("es");
    for (const Case& c : cases) {
        serveBook(c.bundle);
        c.make(harness.dataDir().file(c.bundle));
    }
    openLibrary();
    // All three tiles are tapped before any download is waited for, so the books are asked for
    // together and each must still arrive with a single request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(std::filesystem::exists(harness.dataDir().file(c.bundle)))
            << "cleared as the library opened";
        EXPECT_TRUE(iconShown(tile(c.tile)));
        ASSERT_TRUE(harness.tap("Book" + std::to_string(c.tile)));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookElement& shown = tile(c.tile);
        ASSERT_TRUE(runUntil([&] { return shown.book->isDownloaded() && !barShown(shown); }));
        EXPECT_FALSE(iconShown(shown));
        EXPECT_EQ(server.hits(path(c.bundle)), 1);
    }
}

TEST_F(LibrarySceneTest, ASecondBookTappedWhileTheLibraryClosesIsTheOneThatOpens) {
    ProjectManager::setCurrentLanguage("pt");
    // Books on the device: their folders with their first pages are there.
    for (const char* bundle : {"os3porquinhos", "opatinhofeio"}) {
        const std::string folder = harness.dataDir().file(std::string(bundle) + "pt");
        ASSERT_TRUE(platform::createDirectory(folder));
        // A first page is enough for the book to count as downloaded, whatever its content, so the
        // tap opens it and no server is needed.
        ASSERT_TRUE(platform::writeFile(folder + "/" + bundle + "_00.jpg", "jpeg"));
    }
    openLibrary();
    ASSERT_TRUE(harness.tap("Book1"));
    run(0.5);
    // Half-way through the first tap's break. The book changes at once, but the scene still
    // changes at 1.0 second, counted from the first tap.
    ASSERT_TRUE(harness.tap("Book5"));
    EXPECT_EQ(BookSceneManager::currentBook->bundle, "opatinhofeiopt");
    run(0.5);
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "BookScene")
        << "the reader opens when the first break ends";
    EXPECT_EQ(BookProvider::book->bundle, "opatinhofeiopt");
    // The second tap's own break would have ended at 1.5 seconds. This runs on to 2.5, so a break
    // that outlived the library would have shown itself.
    run(1.5);
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "BookScene")
        << "the second break went with the library";
}

TEST_F(LibrarySceneTest, WithoutAHundredMegabytesFreeTheStoragePanelShowsAndNothingIsFetched) {
    ProjectManager::setCurrentLanguage("pt");
    serveBook("os3porquinhospt");
    setDevice(99, false);
    openLibrary();
    ASSERT_TRUE(harness.tap("Book1"));
    EXPECT_TRUE(panelShown("StorageErrorPanel"));
    EXPECT_FALSE(BookDownloader::instance().IsInDownloadQueue("os3porquinhospt"));
    EXPECT_TRUE(iconShown(tile(1)));
    ASSERT_TRUE(harness.tap("StorageErrorPanel/Card/CloseButton"));
    EXPECT_FALSE(panelShown("StorageErrorPanel"));

    // 99 is refused and 100 accepted, so the limit itself is enough. The library is not opened
    // again in between: the free space is read at the tap.
    setDevice(100, false);
    ASSERT_TRUE(harness.tap("Book1"));
    EXPECT_TRUE(BookDownloader::instance().IsInDownloadQueue("os3porquinhospt"));
    EXPECT_TRUE(runUntil([&] { return tile(1).book->isDownloaded(); }));
}

TEST_F(LibrarySceneTest, AFailedDownloadResetsTheTileAndNamesTheCause) {
    ProjectManager::setCurrentLanguage("en");  // nothing on the server: 404
    struct Case {
        bool offline;
        const char* panel;
        bool diskFills = false;
    };
    // Read before the loop switches the device offline. On a machine without a network the second
    // case cannot reach a server error, so it expects the connection panel instead.
    const bool reachable = platform::Device::instance().internetReachability() !=
                           platform::NetworkReachability::NotReachable;
    const Case cases[] = {{true, "ConnectionErrorPanel"},
                          {false, reachable ? "ServerErrorPanel" : "ConnectionErrorPanel"},
                          {false, "StorageErrorPanel", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        if (c.diskFills)
            serveBook("acigarraeaformigaen");
        // Plenty of space is reported even in the case where the disk fills, so the check at the
        // tap passes and the failure comes while the archive is being written.
        setDevice(10000, c.offline);
        openLibrary();
        BookElement& ants = tile(4);
        // Empty in the other cases. The limit starts after the library has opened and is lifted
        // before the checks, so it bears on the download alone.
        std::optional<test::DiskLimit> full;
        if (c.diskFills)
            full.emplace(100000);
        ASSERT_TRUE(harness.tap("Book4"));
        ASSERT_TRUE(runUntil([&] { return panelShown(c.panel); }));
        full.reset();
        // Exactly one panel may be up: the one for this cause, with the other two hidden.
        for (const char* panel : {"ConnectionErrorPanel", "ServerErrorPanel", "StorageErrorPanel"})
            EXPECT_EQ(panelShown(panel), std::string(panel) == c.panel) << panel;
        EXPECT_FALSE(platform::fileExists(harness.dataDir().file("acigarraeaformigaen.zip")))
            << "an archive the disk had no room for is not kept";
        EXPECT_TRUE(iconShown(ants));
        EXPECT_FALSE(barShown(ants));
        EXPECT_EQ(ants.downloadProgress->value(), 0.0f);
        EXPECT_FALSE(ants.book->isDownloaded());
        ASSERT_TRUE(harness.tap(std::string(c.panel) + "/Card/CloseButton"));
        EXPECT_FALSE(panelShown(c.panel));
    }
}

TEST_F(LibrarySceneTest, TappingABookAgainWhileItComesFetchesItOnce) {
    ProjectManager::setCurrentLanguage("es");
    // The body holds half-way: the book is still on its way while the child
    // taps again.
    auto gate = serveBook("agalinharuivaes", true);
    openLibrary();
    BookElement& hen = tile(3);
    ASSERT_TRUE(harness.tap("Book3"));
    ASSERT_TRUE(BookDownloader::instance().IsInDownloadQueue("agalinharuivaes"));
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(harness.tap("Book3"));
        EXPECT_TRUE(barShown(hen));
        EXPECT_FALSE(iconShown(hen));
    }
    EXPECT_EQ(platform::SceneManager::instance().activeSceneName(), "LibraryScene");
    gate->open();
    ASSERT_TRUE(runUntil([&] { return hen.book->isDownloaded() && !barShown(hen); }));
    // Time for a wrongly queued second fetch to start and show its bar again.
    run(0.2);
    EXPECT_FALSE(barShown(hen)) << "no second fetch brings the bar back";
    EXPECT_FALSE(BookDownloader::instance().IsInDownloadQueue("agalinharuivaes"));
    EXPECT_EQ(server.hits(path("agalinharuivaes")), 1) << "one book, one transfer";
}

TEST_F(LibrarySceneTest, EachErrorPanelClicksAsItCloses) {
    // Holds a member function for each panel, so a panel can be shown directly, without a download
    // that fails.
    struct Case {
        const char* panel;
        void (LibrarySceneManager::*show)();
    };
    const Case cases[] = {{"ConnectionErrorPanel", &LibrarySceneManager::DisplayConnectionError},
                          {"ServerErrorPanel", &LibrarySceneManager::DisplayServerError},
                          {"StorageErrorPanel", &LibrarySceneManager::DisplayStorageError}};
    openLibrary();
    // The test puts its own source in place of the click sound, so that it can ask whether it is
    // playing.
    auto* click = platform::Object::create("Click")->addComponent<platform::AudioSource>();
    click->clip = platform::AudioClip::load("Audio/click");
    SoundManager::instance().clickSound = click;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        std::invoke(c.show, LibrarySceneManager::instance());
        run(0.1);
        ASSERT_TRUE(panelShown(c.panel));
        // Silences what the previous case may have left playing; the sound heard after the tap
        // then belongs to this panel's closing.
        click->Stop();
        ASSERT_TRUE(harness.tap(std::string(c.panel) + "/Card/CloseButton"));
        EXPECT_FALSE(panelShown(c.panel));
        EXPECT_TRUE(click->isPlaying());
    }
}

TEST_F(LibrarySceneTest, ADownloadKeepsGoingWhileTheChildIsAwayAndTheTileTakesItUpAgain) {
    ProjectManager::setCurrentLanguage("pt");
    auto halfWay = serveBook("opatinhofeiopt", true);
    openLibrary();
    ASSERT_TRUE(harness.tap("Book5"));
    ASSERT_TRUE(runUntil([&] { return tile(5).downloadProgress->value() > 0; }));
    // The server has now sent its first part and rests at the gate, so the download is sure to be
    // unfinished when the library is left.
    ASSERT_TRUE(runUntil([&] { return halfWay->reached(); }));
    platform::SceneManager::instance().LoadScene("HomeScene");
    run(0.2);
    openLibrary();
    // Taken only now: the tile tapped earlier went with the first library, and this one has to
    // find the running download by itself.
    BookElement& duckling = tile(5);
    ASSERT_FALSE(duckling.book->isDownloaded()) << "the server still rests half-way";
    EXPECT_TRUE(barShown(duckling));
    EXPECT_FALSE(iconShown(duckling));
    // A new tile's bar starts empty: it moves only by the running download's reports.
    halfWay->open();
    EXPECT_TRUE(runUntil([&] { return duckling.downloadProgress->value() > 0; }))
        << "the new tile hears of the running download";
    ASSERT_TRUE(runUntil([&] { return duckling.book->isDownloaded() && !barShown(duckling); }));
    EXPECT_FALSE(iconShown(duckling));
    EXPECT_EQ(server.hits(path("opatinhofeiopt")), 1);
}

TEST_F(LibrarySceneTest, ADamagedBookShowsTheServerPanelAndIsFetchedAgainOnlyAfterItCloses) {
    ProjectManager::setCurrentLanguage("pt");
    // Begins with the signature of a zip entry but holds no archive, so the transfer itself
    // succeeds and the failure comes at unpacking.
    server.serveText(path("achapeuzinhovermelhopt"), "PK\x03\x04 but not really an archive");
    openLibrary();
    BookElement& red = tile(2);
    ASSERT_TRUE(harness.tap("Book2"));
    ASSERT_TRUE(
        runUntil([&] { return !BookDownloader::instance().IsInDownloadQueue(red.book->bundle); }));
    run(0.1);
    EXPECT_TRUE(iconShown(red));
    EXPECT_FALSE(barShown(red));
    EXPECT_FALSE(red.book->isDownloaded());
    EXPECT_TRUE(panelShown("ServerErrorPanel"));
    for (const char* panel : {"ConnectionErrorPanel", "StorageErrorPanel"})
        EXPECT_FALSE(panelShown(panel)) << panel;

    // Taps while the panel is up ask nothing more of the server.
    for (int i = 0; i < 3; ++i) {
        // The result is left unchecked, because the open panel may keep the tap from the tile;
        // what matters is that the hit count stays at 1.
        harness.tap("Book2");
        run(0.2);
    }
    EXPECT_EQ(server.hits(path("achapeuzinhovermelhopt")), 1);
    EXPECT_FALSE(BookDownloader::instance().IsInDownloadQueue(red.book->bundle));

    ASSERT_TRUE(harness.tap("ServerErrorPanel/Card/CloseButton"));
    EXPECT_FALSE(panelShown("ServerErrorPanel"));
    ASSERT_TRUE(harness.tap("Book2"));
    // The second hit shows that the failed book was not remembered as done or still queued, and
    // that closing the panel made the tile work again.
    ASSERT_TRUE(runUntil([&] { return server.hits(path("achapeuzinhovermelhopt")) == 2; }));
}

}  // namespace
}  // namespace pomtik
