// A child in the videos scene: the group the language opens on, the numbered
// collections, an episode fetched from the demo content server with its bar
// rising, the player, favourites that survive a restart, and the panels that
// say why a download did not happen. The demo content is served from the
// build's content tree by a server on a free port.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/device/NetworkReachability.h"
#include "stress/AppSession.h"
#include "support/HttpTestServer.h"

namespace pomtik::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Every file of the demo content at its place in the tree.
void serveDemoContent(HttpTestServer& server) {
    const std::filesystem::path root = std::filesystem::path(POMTIK_BINARY_DIR) / "content";
    ASSERT_TRUE(std::filesystem::is_directory(root / "videos")) << "run 'make content' first";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "videos")) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = "/" + entry.path().lexically_relative(root).generic_string();
        server.serveFile(path, entry.path().string());
    }
}

// Must follow the layout of the content tree, since hits and forced answers are looked up by this
// path: pt_ant_picnic gives /videos/android/pt_ant_picnic/pt_ant_picnic.zip.
std::string archivePath(const std::string& bundle) {
    return "/videos/android/" + bundle + "/" + bundle + ".zip";
}

// The options every run of these journeys starts with; a content server
// when the run fetches anything.
std::vector<std::string> args(std::initializer_list<std::string> extra,
                              const HttpTestServer* server, const char* size = "1280x800") {
    // The extra options come last. A null server leaves the content host out, for tests that
    // download nothing.
    std::vector<std::string> all = {"--size", size};
    if (server)
        all.insert(all.end(), {"--content-host", server->url("")});
    all.insert(all.end(), extra);
    return all;
}

class VideosJourney : public ClockJourney {
  protected:
    // From the start into the videos scene until `episode`'s tile is on
    // show; a Portuguese run first closes the news dialog that covers its
    // first home.
    bool toVideos(const std::string& scene, const std::string& episode, bool portuguese) {
        return toPlace("Videos", scene, "Episode_" + episode, portuguese,
                       scene == "VideosScene" ? "HomeScene" : "HomeScene_smartphone");
    }
    // A tap on a group's button; done when `episode`, one of the group's,
    // is on show.
    bool toGroup(const std::string& button, const std::string& episode) {
        return step({"tap " + button, "until-hidden LoadingOverlay/Panel 30",
                     "until-shown Episode_" + episode + " 30"},
                    30);
    }
    Dump now() const { return Dump{seen()}; }
};

TEST_P(VideosJourney, PortugueseOpensOnTheHighestAdventuresAndEveryGroupCanBeVisited) {
    start(args({"--system-language", "pt_BR"}, nullptr));
    ASSERT_TRUE(toVideos("VideosScene", "pt_raindrop_trip", true));
    ASSERT_TRUE(step({"screenshot " + artefact("videos_tablet_adventures.png")}));
    const Dump first = now();
    EXPECT_TRUE(first.shown("AdventuresButton"));
    EXPECT_TRUE(first.shown("CollectionButton2") && first.shown("CollectionButton1"));
    EXPECT_EQ(first.episodes(), (std::vector<std::string>{"pt_raindrop_trip", "pt_sleepy_snail",
                                                          "pt_ant_picnic", "pt_fallen_star"}));
    // The packaged episode is on the device; the others show the cloud.
    EXPECT_FALSE(first.partShown("pt_raindrop_trip", "DownloadIcon"));
    EXPECT_TRUE(first.partShown("pt_sleepy_snail", "DownloadIcon"));

    ASSERT_TRUE(toGroup("CollectionButton1", "pt_giant_leaf"));
    EXPECT_EQ(now().episodes(),
              (std::vector<std::string>{"pt_giant_leaf", "pt_lost_crumb", "pt_twig_bridge",
                                        "pt_new_friend", "pt_garden_race"}));
    EXPECT_NE(output().find("Collection index = 1"), std::string::npos);

    ASSERT_TRUE(toGroup("SongsButton", "pt_good_morning_bee"));
    ASSERT_TRUE(step({"screenshot " + artefact("videos_tablet_songs.png")}));
    EXPECT_TRUE(now().shown("CollectionButton3"));
    EXPECT_EQ(now().episodes(), (std::vector<std::string>{"pt_good_morning_bee", "pt_drum_beat",
                                                          "pt_garden_circle", "pt_bath_song"}));

    ASSERT_TRUE(step({"tap FavoritesButton", "until-hidden LoadingOverlay/Panel 30",
                      "until-shown FavoritesTutorial 30",
                      "screenshot " + artefact("videos_tablet_favorites_empty.png")},
                     30));
    EXPECT_TRUE(now().episodes().empty());
    EXPECT_FALSE(now().shown("CollectionButton1"));
    ASSERT_TRUE(step({"tap BackButton", "until-scene HomeScene 30"}, 30));
    finish();
}

TEST_P(VideosJourney, SpanishOpensOnSongsWithoutTheAdventuresOnAPhone) {
    start(args({"--system-language", "es_ES"}, nullptr, "1280x600"));
    ASSERT_TRUE(toVideos("VideosScene_smartphone", "es_rainbow", false));
    ASSERT_TRUE(step({"screenshot " + artefact("videos_phone_es_songs.png")}));
    const Dump es = now();
    EXPECT_EQ(es.scene(), "VideosScene_smartphone");
    EXPECT_FALSE(es.shown("AdventuresButton"));
    EXPECT_TRUE(es.shown("SongsSign"));
    EXPECT_FALSE(es.shown("AdventuresSign"));
    EXPECT_EQ(es.episodes(), (std::vector<std::string>{"es_rainbow", "es_counting", "es_ant_train",
                                                       "es_goodnight"}));
    ASSERT_TRUE(
        step({"drag 1000 450 to 300 450 0.4", "wait 1",
              "screenshot " + artefact("videos_phone_es_scrolled.png"), "tap FavoritesButton",
              "until-hidden LoadingOverlay/Panel 30", "until-shown FavoritesTutorial 30",
              "screenshot " + artefact("videos_phone_es_favorites.png")},
             30));
    finish();
}

TEST_P(VideosJourney, AnEpisodeDownloadsWithItsBarRisingThenASingleTapOpensThePlayer) {
    // The server holds the second half of the archive back until the test
    // lets it go: meanwhile the child goes home and comes back.
    HttpTestServer server;
    serveDemoContent(server);
    const std::string archive = std::string(POMTIK_BINARY_DIR) +
                                "/content/videos/android/pt_sleepy_snail/pt_sleepy_snail.zip";
    auto halfWay = std::make_shared<Gate>();
    server.serveFile(archivePath("pt_sleepy_snail"), archive,
                     std::filesystem::file_size(archive) / 2, halfWay);
    const std::string dir = dataDir() + "/";
    start(args({"--system-language", "pt_BR"}, &server));
    ASSERT_TRUE(toVideos("VideosScene", "pt_sleepy_snail", true));
    ASSERT_TRUE(step(
        {"tap Episode_pt_sleepy_snail", "until-shown Episode_pt_sleepy_snail/DownloadProgress 30"},
        30));
    for (int looks = 0; looks < 300 && !halfWay->reached(); ++looks)
        ASSERT_TRUE(step({"wait 0.1"}));
    ASSERT_TRUE(halfWay->reached()) << "the download reached the middle of the archive";
    // Every byte before the gate is on its way; the bar shows what came.
    ASSERT_TRUE(stepUntil(
        {"wait 0.1"}, [](const json& d) { return Dump{d}.progress("pt_sleepy_snail") >= 0.2; },
        300));
    ASSERT_TRUE(step({"screenshot " + artefact("videos_tablet_downloading.png")}));
    const Dump downloading = now();
    EXPECT_TRUE(downloading.partShown("pt_sleepy_snail", "DownloadProgress"));
    EXPECT_FALSE(downloading.partShown("pt_sleepy_snail", "DownloadIcon"));
    const double halfway = downloading.progress("pt_sleepy_snail");
    EXPECT_GT(halfway, 0.2);
    EXPECT_LT(halfway, 0.9);

    ASSERT_TRUE(step({"tap BackButton", "until-scene HomeScene 30"}, 30));
    ASSERT_TRUE(tapUntilScene("Videos", "VideosScene"));
    ASSERT_TRUE(step(
        {"until-hidden LoadingOverlay/Panel 30", "until-shown Episode_pt_sleepy_snail 30"}, 30));
    const Dump returned = now();
    EXPECT_TRUE(returned.partShown("pt_sleepy_snail", "DownloadProgress"))
        << "the new tile takes over the running download";
    EXPECT_FALSE(returned.partShown("pt_sleepy_snail", "DownloadIcon"));
    EXPECT_GE(returned.progress("pt_sleepy_snail"), halfway - 0.01);

    halfWay->open();
    ASSERT_TRUE(step({"until-hidden Episode_pt_sleepy_snail/DownloadProgress 60",
                      "screenshot " + artefact("videos_tablet_downloaded.png")},
                     70));
    const Dump done = now();
    EXPECT_FALSE(done.partShown("pt_sleepy_snail", "DownloadProgress"));
    EXPECT_FALSE(done.partShown("pt_sleepy_snail", "DownloadIcon"));
    EXPECT_TRUE(std::filesystem::exists(dir + "pt_sleepy_snail_video.m4v"));
    EXPECT_FALSE(std::filesystem::exists(dir + "pt_sleepy_snail.zip"));

    // One tap, then the second-tap window on the app's own clock: a quarter
    // of a second on is still inside it, however slow the frames.
    ASSERT_TRUE(step({"tap Episode_pt_sleepy_snail", "wait 0.25"}));
    EXPECT_EQ(scene(), "VideosScene")
        << "the player opens only once the second-tap window has passed";
    ASSERT_TRUE(step({"until-scene VideoPlayer 30"}, 30));
    finish();
    EXPECT_EQ(server.hits(archivePath("pt_sleepy_snail")), 1);
}

TEST_P(VideosJourney, ADoubleTapMarksAFavoriteThatSurvivesARestart) {
    const auto options = args({"--system-language", "pt_BR"}, nullptr);
    start(options);
    ASSERT_TRUE(toVideos("VideosScene", "pt_raindrop_trip", true));
    // The second tap follows at once, well inside the second-tap window on
    // either clock.
    ASSERT_TRUE(step({"tap Episode_pt_raindrop_trip", "tap Episode_pt_raindrop_trip",
                      "until-shown Episode_pt_raindrop_trip/Heart 5",
                      "screenshot " + artefact("videos_tablet_favorite.png")}));
    // Past the window: a double tap does not play.
    ASSERT_TRUE(step({"wait 1"}));
    EXPECT_EQ(scene(), "VideosScene") << "a double tap does not play";
    EXPECT_TRUE(now().partShown("pt_raindrop_trip", "Heart"));

    // A new process on the same data folder.
    restart(options);
    ASSERT_TRUE(toVideos("VideosScene", "pt_raindrop_trip", true));
    EXPECT_TRUE(now().partShown("pt_raindrop_trip", "Heart"));
    ASSERT_TRUE(
        step({"tap FavoritesButton", "until-hidden LoadingOverlay/Panel 30",
              "until-hidden FavoritesTutorial 30", "until-shown Episode_pt_raindrop_trip 30",
              "screenshot " + artefact("videos_tablet_favorites.png")},
             30));
    EXPECT_EQ(now().episodes(), std::vector<std::string>{"pt_raindrop_trip"});
    EXPECT_FALSE(now().shown("FavoritesTutorial"));
    ASSERT_TRUE(step({"tap Episode_pt_raindrop_trip", "tap Episode_pt_raindrop_trip",
                      "until-hidden Episode_pt_raindrop_trip/Heart 5", "wait 1"}));
    const Dump removed = now();
    EXPECT_EQ(removed.scene(), "VideosScene");
    EXPECT_FALSE(removed.partShown("pt_raindrop_trip", "Heart"));
    EXPECT_EQ(removed.episodes(), std::vector<std::string>{"pt_raindrop_trip"})
        << "the tile stays until the scene reloads";
    ASSERT_TRUE(toGroup("AdventuresButton", "pt_raindrop_trip"));
    EXPECT_FALSE(now().partShown("pt_raindrop_trip", "Heart"));
    finish();
}

struct PanelCase {
    const char* name;
    // Added after the common options, so a case may repeat one of them.
    std::vector<std::string> options;
    // Must not be null, as it is turned into a string.
    const char* panel;  // empty: the download starts
    // May be null when no panel is expected, because it is read only for a case with a panel.
    const char* screenshot;
};

// A tap on an episode that is not on the device; the panel it brings up, if
// any, is closed with its corner button.
class DownloadPanels : public VideosJourney {
  protected:
    void expectPanel(const PanelCase& c, const HttpTestServer& server) {
        SCOPED_TRACE(c.name);
        afresh();
        std::vector<std::string> options = args({"--system-language", "pt_BR"}, &server);
        options.insert(options.end(), c.options.begin(), c.options.end());
        start(options);
        ASSERT_TRUE(toVideos("VideosScene", "pt_ant_picnic", true));
        const std::string panel = c.panel;
        ASSERT_TRUE(step({"tap Episode_pt_ant_picnic",
                          panel.empty() ? "until-shown Episode_pt_ant_picnic/DownloadProgress 30"
                                        : "until-shown " + panel + " 60"},
                         70));
        const Dump tapped = now();
        for (const char* name : {"StorageErrorPanel", "ConnectionErrorPanel", "ServerErrorPanel"})
            EXPECT_EQ(tapped.shown(name), panel == name) << name;
        if (panel.empty()) {
            EXPECT_FALSE(tapped.partShown("pt_ant_picnic", "DownloadIcon"));
            EXPECT_TRUE(tapped.partShown("pt_ant_picnic", "DownloadProgress"));
            finish();
            return;
        }
        EXPECT_TRUE(tapped.partShown("pt_ant_picnic", "DownloadIcon"));
        EXPECT_FALSE(tapped.partShown("pt_ant_picnic", "DownloadProgress"));
        ASSERT_TRUE(step({"screenshot " + artefact(c.screenshot),
                          "until-shown " + panel + "/Card/CloseButton 30",
                          "tap " + panel + "/Card/CloseButton", "until-hidden " + panel + " 30"},
                         30));
        EXPECT_FALSE(now().shown(panel));
        finish();
    }
};

TEST_P(DownloadPanels, BelowOneHundredMegabytesFreeTheStoragePanelShowsInsteadOfADownload) {
    HttpTestServer server;
    // The archive is held half-way, so the download that starts is still
    // running when it is looked at.
    auto held = std::make_shared<Gate>();
    serveDemoContent(server);
    const std::string archive =
        std::string(POMTIK_BINARY_DIR) + "/content/videos/android/pt_ant_picnic/pt_ant_picnic.zip";
    server.serveFile(archivePath("pt_ant_picnic"), archive, std::filesystem::file_size(archive) / 2,
                     held);
    expectPanel(
        {"99 MB free", {"--free-mb", "99"}, "StorageErrorPanel", "videos_panel_storage.png"},
        server);
    expectPanel({"100 MB free", {"--free-mb", "100"}, "", nullptr}, server);
    held->open();
}

TEST_P(DownloadPanels, AFailedDownloadShowsTheConnectionOrTheServerPanel) {
    HttpTestServer server;
    serveDemoContent(server);
    // A bundle the server does not have fails at once; a 500 would be retried.
    server.answerStatus(archivePath("pt_ant_picnic"), 404);
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedLocalPort());
    expectPanel({"offline",
                 {"--offline", "--content-host", closed},
                 "ConnectionErrorPanel",
                 "videos_panel_connection.png"},
                server);
    if (platform::checkInternetReachability() == platform::NetworkReachability::NotReachable) {
        ADD_FAILURE() << "this machine has no network route; the server panel needs one";
        return;
    }
    expectPanel({"server error", {}, "ServerErrorPanel", "videos_panel_server.png"}, server);
}

INSTANTIATE_TEST_SUITE_P(Clocks, VideosJourney, testing::ValuesIn(headlessClocks()), clockName);
INSTANTIATE_TEST_SUITE_P(Clocks, DownloadPanels, testing::ValuesIn(headlessClocks()), clockName);

}  // namespace
}  // namespace pomtik::test
