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
#include "platform/device/NetworkReachability.h"
#include "stress/AppSession.h"
#include "support/HttpTestServer.h"

namespace pomtik::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Every file of the demo content at its place in the tree; one archive may
// be held back halfway for a while.
void serveDemoContent(HttpTestServer& server, const std::string& slowBundle = {},
                      std::chrono::milliseconds pause = {}) {
    const std::filesystem::path root = std::filesystem::path(POMTIK_BINARY_DIR) / "content";
    ASSERT_TRUE(std::filesystem::is_directory(root / "videos")) << "run 'make content' first";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "videos")) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = "/" + entry.path().lexically_relative(root).generic_string();
        const bool slow = !slowBundle.empty() && entry.path().filename() == slowBundle + ".zip";
        server.serveFile(path, entry.path().string(), slow ? entry.file_size() / 2 : 0,
                         slow ? pause : 0ms);
    }
}

std::string archivePath(const std::string& bundle) {
    return "/videos/android/" + bundle + "/" + bundle + ".zip";
}

// The start of every journey: through the home scene into the videos.
// From the start to `scene`; a Portuguese run first closes the news dialog
// that covers its first home.
std::string toVideos(const std::string& scene, bool portuguese) {
    return "until-scene " +
           std::string(scene == "VideosScene" ? "HomeScene" : "HomeScene_smartphone") +
           " 15\nwait 0.3\n" + (portuguese ? "key back\nwait 0.8\n" : "") +
           "tap Videos\nuntil-scene " + scene + " 5\nwait 0.8\n";
}

std::vector<std::string> args(std::initializer_list<std::string> extra,
                              const HttpTestServer* server, const char* size = "1280x800") {
    std::vector<std::string> all = {"--size", size};
    if (server)
        all.insert(all.end(), {"--content-host", server->url("")});
    all.insert(all.end(), extra);
    return all;
}

TEST(VideosJourney, PortugueseOpensOnTheHighestAdventuresAndEveryGroupCanBeVisited) {
    TempDir data;
    const std::string dir = data.str() + "/";
    AppRun run = runApp(toVideos("VideosScene", true) + "dump " + dir + "first.json\nscreenshot " +
                            artefactPath("videos_tablet_adventures.png") +
                            "\ntap CollectionButton1\nwait 0.5\ndump " + dir + "one.json\n" +
                            "tap SongsButton\nuntil-scene VideosScene 3\nwait 0.8\ndump " + dir +
                            "songs.json\nscreenshot " + artefactPath("videos_tablet_songs.png") +
                            "\ntap FavoritesButton\nuntil-scene VideosScene 3\nwait 1.2\ndump " +
                            dir + "favorites.json\nscreenshot " +
                            artefactPath("videos_tablet_favorites_empty.png") +
                            "\ntap BackButton\nuntil-scene HomeScene 5\n",
                        args({"--system-language", "pt_BR"}, nullptr), data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    Dump first = Dump::read(dir + "first.json");
    EXPECT_TRUE(first.shown("AdventuresButton"));
    EXPECT_TRUE(first.shown("CollectionButton2") && first.shown("CollectionButton1"));
    EXPECT_EQ(first.episodes(), (std::vector<std::string>{"pt_raindrop_trip", "pt_sleepy_snail",
                                                          "pt_ant_picnic", "pt_fallen_star"}));
    // The packaged episode is on the device; the others show the cloud.
    EXPECT_FALSE(first.partShown("pt_raindrop_trip", "DownloadIcon"));
    EXPECT_TRUE(first.partShown("pt_sleepy_snail", "DownloadIcon"));

    EXPECT_EQ(Dump::read(dir + "one.json").episodes(),
              (std::vector<std::string>{"pt_giant_leaf", "pt_lost_crumb", "pt_twig_bridge",
                                        "pt_new_friend", "pt_garden_race"}));
    EXPECT_NE(run.output.find("Collection index = 1"), std::string::npos);

    Dump songs = Dump::read(dir + "songs.json");
    EXPECT_TRUE(songs.shown("CollectionButton3"));
    EXPECT_EQ(songs.episodes(), (std::vector<std::string>{"pt_good_morning_bee", "pt_drum_beat",
                                                          "pt_garden_circle", "pt_bath_song"}));

    Dump favorites = Dump::read(dir + "favorites.json");
    EXPECT_TRUE(favorites.episodes().empty());
    EXPECT_TRUE(favorites.shown("FavoritesTutorial"));
    EXPECT_FALSE(favorites.shown("CollectionButton1"));
}

TEST(VideosJourney, SpanishOpensOnSongsWithoutTheAdventuresOnAPhone) {
    TempDir data;
    const std::string dir = data.str() + "/";
    AppRun run =
        runApp(toVideos("VideosScene_smartphone", false) + "dump " + dir + "es.json\nscreenshot " +
                   artefactPath("videos_phone_es_songs.png") +
                   "\ndrag 1000 450 to 300 450 0.4\nwait 1\nscreenshot " +
                   artefactPath("videos_phone_es_scrolled.png") +
                   "\ntap FavoritesButton\nuntil-scene VideosScene_smartphone 3\nwait 1.2\n"
                   "screenshot " +
                   artefactPath("videos_phone_es_favorites.png") + "\n",
               args({"--system-language", "es_ES"}, nullptr, "1280x600"), data.str());
    ASSERT_EQ(run.status, 0) << run.output;
    Dump es = Dump::read(dir + "es.json");
    EXPECT_EQ(es.scene(), "VideosScene_smartphone");
    EXPECT_FALSE(es.shown("AdventuresButton"));
    EXPECT_TRUE(es.shown("SongsSign"));
    EXPECT_FALSE(es.shown("AdventuresSign"));
    EXPECT_EQ(es.episodes(), (std::vector<std::string>{"es_rainbow", "es_counting", "es_ant_train",
                                                       "es_goodnight"}));
}

TEST(VideosJourney, AnEpisodeDownloadsWithItsBarRisingThenASingleTapOpensThePlayer) {
    // The server holds the second half of the archive back until the test
    // lets it go: meanwhile the child goes home and comes back.
    HttpTestServer server;
    serveDemoContent(server);
    const std::string archive = std::string(POMTIK_BINARY_DIR) +
                                "/content/videos/android/pt_sleepy_snail/pt_sleepy_snail.zip";
    auto halfWay = std::make_shared<Gate>();
    server.serveFile(archivePath("pt_sleepy_snail"), archive,
                     std::filesystem::file_size(archive) / 2, halfWay);
    TempDir work;
    const std::string dir = work.str() + "/data/";
    stress::AppSession app(std::string(POMTIK_BINARY_DIR) + "/pomtik",
                           args({"--system-language", "pt_BR"}, &server), work.str(),
                           stress::ClockMode::Real);
    ASSERT_TRUE(app.start());
    auto step = [&](const std::vector<std::string>& commands) {
        const auto outcome = app.step(commands, 30);
        EXPECT_EQ(outcome, stress::AppSession::Outcome::Ok) << app.ending() << app.outputTail();
        return outcome == stress::AppSession::Outcome::Ok;
    };
    ASSERT_TRUE(step({"until-scene HomeScene 60", "wait 0.3", "key back", "wait 0.8", "tap Videos",
                      "until-scene VideosScene 30", "until-shown Episode_pt_sleepy_snail 30",
                      "tap Episode_pt_sleepy_snail",
                      "until-shown Episode_pt_sleepy_snail/DownloadProgress 30"}));
    for (int looks = 0; looks < 300 && !halfWay->reached(); ++looks)
        ASSERT_TRUE(step({"wait 0.1"}));
    ASSERT_TRUE(halfWay->reached()) << "the download reached the middle of the archive";
    // Every byte before the gate is on its way; the bar shows what came.
    Dump downloading{app.lastDump()};
    for (int looks = 0; looks < 300 && downloading.progress("pt_sleepy_snail") < 0.2; ++looks) {
        ASSERT_TRUE(step({"wait 0.1"}));
        downloading = Dump{app.lastDump()};
    }
    ASSERT_TRUE(step({"screenshot " + artefactPath("videos_tablet_downloading.png")}));
    EXPECT_TRUE(downloading.partShown("pt_sleepy_snail", "DownloadProgress"));
    EXPECT_FALSE(downloading.partShown("pt_sleepy_snail", "DownloadIcon"));
    const double halfway = downloading.progress("pt_sleepy_snail");
    EXPECT_GT(halfway, 0.2);
    EXPECT_LT(halfway, 0.9);

    ASSERT_TRUE(step({"tap BackButton", "until-scene HomeScene 30", "wait 0.3", "tap Videos",
                      "until-scene VideosScene 30", "until-shown Episode_pt_sleepy_snail 30"}));
    Dump returned{app.lastDump()};
    EXPECT_TRUE(returned.partShown("pt_sleepy_snail", "DownloadProgress"))
        << "the new tile takes over the running download";
    EXPECT_FALSE(returned.partShown("pt_sleepy_snail", "DownloadIcon"));
    EXPECT_GE(returned.progress("pt_sleepy_snail"), halfway - 0.01);

    halfWay->open();
    ASSERT_TRUE(step({"until-hidden Episode_pt_sleepy_snail/DownloadProgress 60",
                      "screenshot " + artefactPath("videos_tablet_downloaded.png")}));
    Dump done{app.lastDump()};
    EXPECT_FALSE(done.partShown("pt_sleepy_snail", "DownloadProgress"));
    EXPECT_FALSE(done.partShown("pt_sleepy_snail", "DownloadIcon"));
    EXPECT_TRUE(std::filesystem::exists(dir + "pt_sleepy_snail_video.m4v"));
    EXPECT_FALSE(std::filesystem::exists(dir + "pt_sleepy_snail.zip"));

    // One tap, then the second-tap window on the app's own clock.
    ASSERT_TRUE(step({"tap Episode_pt_sleepy_snail", "wait 0.25"}));
    EXPECT_EQ(app.scene(), "VideosScene")
        << "the player opens only once the second-tap window has passed";
    ASSERT_TRUE(step({"until-scene VideoPlayer 30"}));
    EXPECT_EQ(app.finish(), stress::AppSession::Outcome::Ok) << app.ending();
    EXPECT_EQ(server.hits(archivePath("pt_sleepy_snail")), 1);
}

TEST(VideosJourney, ADoubleTapMarksAFavoriteThatSurvivesARestart) {
    TempDir data;
    const std::string dir = data.str() + "/";
    const auto options = args({"--system-language", "pt_BR"}, nullptr);
    AppRun first = runApp(
        toVideos("VideosScene", true) +
            "tap Episode_pt_raindrop_trip\nwait 0.15\ntap Episode_pt_raindrop_trip\n"
            "wait 1\ndump " +
            dir + "marked.json\nscreenshot " + artefactPath("videos_tablet_favorite.png") + "\n",
        options, data.str());
    ASSERT_EQ(first.status, 0) << first.output;
    Dump marked = Dump::read(dir + "marked.json");
    EXPECT_EQ(marked.scene(), "VideosScene") << "a double tap does not play";
    EXPECT_TRUE(marked.partShown("pt_raindrop_trip", "Heart"));

    // A new process on the same data folder.
    AppRun second =
        runApp(toVideos("VideosScene", true) + "dump " + dir + "again.json\n" +
                   "tap FavoritesButton\nuntil-scene VideosScene 3\nwait 0.8\ndump " + dir +
                   "favorites.json\nscreenshot " + artefactPath("videos_tablet_favorites.png") +
                   "\ntap Episode_pt_raindrop_trip\nwait 0.15\n"
                   "tap Episode_pt_raindrop_trip\nwait 1\ndump " +
                   dir +
                   "removed.json\ntap AdventuresButton\nuntil-scene VideosScene 3\n"
                   "wait 0.8\ndump " +
                   dir + "after.json\n",
               options, data.str());
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(Dump::read(dir + "again.json").partShown("pt_raindrop_trip", "Heart"));
    Dump favorites = Dump::read(dir + "favorites.json");
    EXPECT_EQ(favorites.episodes(), std::vector<std::string>{"pt_raindrop_trip"});
    EXPECT_FALSE(favorites.shown("FavoritesTutorial"));
    Dump removed = Dump::read(dir + "removed.json");
    EXPECT_FALSE(removed.partShown("pt_raindrop_trip", "Heart"));
    EXPECT_EQ(removed.episodes(), std::vector<std::string>{"pt_raindrop_trip"})
        << "the tile stays until the scene reloads";
    EXPECT_FALSE(Dump::read(dir + "after.json").partShown("pt_raindrop_trip", "Heart"));
}

struct PanelCase {
    const char* name;
    std::vector<std::string> options;
    const char* panel;  // empty: the download starts
    const char* screenshot;
};

// A tap on an episode that is not on the device; the panel it brings up, if
// any, is closed with its corner button.
void expectPanel(const PanelCase& c, const HttpTestServer& server) {
    SCOPED_TRACE(c.name);
    TempDir data;
    const std::string dir = data.str() + "/";
    std::vector<std::string> options = args({"--system-language", "pt_BR"}, &server);
    options.insert(options.end(), c.options.begin(), c.options.end());
    const std::string panel = c.panel;
    std::string script = toVideos("VideosScene", true) +
                         "tap Episode_pt_ant_picnic\nwait 0.6\ndump " + dir + "tapped.json\n";
    if (!panel.empty())
        script += "screenshot " + artefactPath(c.screenshot) + "\ntap " + panel +
                  "/Card/CloseButton\nwait 0.3\ndump " + dir + "closed.json\n";
    AppRun run = runApp(script, options, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    Dump tapped = Dump::read(dir + "tapped.json");
    for (const char* name : {"StorageErrorPanel", "ConnectionErrorPanel", "ServerErrorPanel"})
        EXPECT_EQ(tapped.shown(name), panel == name) << name;
    if (panel.empty()) {
        EXPECT_FALSE(tapped.partShown("pt_ant_picnic", "DownloadIcon"));
        EXPECT_TRUE(tapped.partShown("pt_ant_picnic", "DownloadProgress"));
        return;
    }
    EXPECT_TRUE(tapped.partShown("pt_ant_picnic", "DownloadIcon"));
    EXPECT_FALSE(tapped.partShown("pt_ant_picnic", "DownloadProgress"));
    EXPECT_FALSE(Dump::read(dir + "closed.json").shown(panel));
}

TEST(VideosJourney, BelowOneHundredMegabytesFreeTheStoragePanelShowsInsteadOfADownload) {
    HttpTestServer server;
    serveDemoContent(server, "pt_ant_picnic", 3000ms);
    expectPanel(
        {"99 MB free", {"--free-mb", "99"}, "StorageErrorPanel", "videos_panel_storage.png"},
        server);
    expectPanel({"100 MB free", {"--free-mb", "100"}, "", nullptr}, server);
}

TEST(VideosJourney, AFailedDownloadShowsTheConnectionOrTheServerPanel) {
    HttpTestServer server;
    serveDemoContent(server);
    // A bundle the server does not have fails at once; a 500 would be retried.
    server.answerStatus(archivePath("pt_ant_picnic"), 404);
    // Real time, so the failure has arrived when the panel is looked for.
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedLocalPort());
    expectPanel({"offline",
                 {"--offline", "--content-host", closed, "--real-clock"},
                 "ConnectionErrorPanel",
                 "videos_panel_connection.png"},
                server);
    if (platform::checkInternetReachability() == platform::NetworkReachability::NotReachable) {
        ADD_FAILURE() << "this machine has no network route; the server panel needs one";
        return;
    }
    expectPanel({"server error", {"--real-clock"}, "ServerErrorPanel", "videos_panel_server.png"},
                server);
}

}  // namespace
}  // namespace pomtik::test
