// A download through the videos scene that the network cuts part-way and
// the app does not survive: after a restart the same tile continues it, its
// bar starting where it stopped, and the server is asked only for the rest.
// Then the app killed at random moments while an episode or a book comes
// down or unpacks, amid preference writes: every restart is clean and takes
// up what was left. With --offline nothing is asked of the server. And what
// a parent sees of unfinished downloads on the storage shelf.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "journeys/AppRun.h"
#include "journeys/PaddedBundles.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/Files.h"
#include "platform/io/PreferenceStore.h"
#include "platform/media/MediaCheck.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace pomtik::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kResumeBundle = kPaddedEpisode;
constexpr const char* kResumeBook = kPaddedBook;

std::string archiveOnServer() {
    return episodeOnServer();
}
std::string demoArchive() {
    return demo(episodeOnServer());
}

// From the start into the Portuguese videos, past the news dialog of the first home.
std::string toVideos() {
    return "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Videos\n"
           "until-scene VideosScene 5\nwait 0.8\n";
}

// On the simulated clock: the app runs ahead of real time, the servers do not.
std::vector<std::string> resumeOptions(const HttpTestServer& server) {
    std::vector<std::string> all = {"--size", "1280x800",       "--system-language",
                                    "pt_BR",  "--content-host", server.url("")};
    return all;
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Waits (real time) until `done` holds; false after `limit`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class DownloadResumeJourney : public ClockJourney {
  protected:
    bool toVideos() {
        return toPlace("Videos", "VideosScene", "Episode_" + std::string(kResumeBundle), true);
    }
    bool toLibrary() { return toPlace("Library", "LibraryScene", "Book4", true); }
};

TEST_P(DownloadResumeJourney, ADownloadCutAndKilledContinuesFromWhereItStoppedAfterARestart) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    const std::uint64_t size = fileSize(demoArchive());
    const std::uint64_t cut = size * 6 / 10;
    HttpTestServer server;
    // The first answer stops at 60 % and holds the line; the next one holds
    // at its start until the bar has been looked at, then sends the rest.
    auto holdsTheLine = std::make_shared<Gate>();
    auto looked = std::make_shared<Gate>();
    server.inSequence([&] {
        server.serveFile(archiveOnServer(), demoArchive(), cut, holdsTheLine);
        server.serveFile(archiveOnServer(), demoArchive(), 0, looked);
    });
    const std::string dir = dataDir() + "/";
    const std::string partial = dir + kResumeBundle + ".zip";

    start(resumeOptions(server));
    ASSERT_TRUE(toVideos());
    ASSERT_TRUE(step({"tap Episode_" + std::string(kResumeBundle)}));
    const bool reached = waitUntil([&] { return fileSize(partial) >= cut; });
    const std::string firstRun = output();
    kill();
    ASSERT_TRUE(reached) << firstRun << "\n" << fileSize(partial) << " of " << cut;
    EXPECT_EQ(fileSize(partial), cut) << "every byte that arrived is on disk";
    EXPECT_TRUE(fs::exists(partial + ".resume"));
    EXPECT_FALSE(fs::exists(dir + kResumeBundle + "_video.m4v"));

    // The tile is looked at while the server holds the rest back, and the
    // run goes on until the episode is in place.
    const std::string video = dir + kResumeBundle + "_video.m4v";
    start(resumeOptions(server));
    ASSERT_TRUE(toVideos());
    EXPECT_TRUE(Dump{seen()}.partShown(kResumeBundle, "DownloadIcon"))
        << "a partial download does not count as on the device";
    ASSERT_TRUE(step({"tap Episode_" + std::string(kResumeBundle),
                      "until-shown Episode_" + std::string(kResumeBundle) + "/DownloadProgress 30",
                      "screenshot " + artefact("download_resumed.png")},
                     30));
    const Dump resumed{seen()};
    looked->open();
    // In place, and the partial with its record cleared away.
    ASSERT_TRUE(waitUntil([&] {
        return fs::exists(video) && !fs::exists(partial) && !fs::exists(partial + ".resume");
    })) << output();
    finish();
    EXPECT_TRUE(resumed.partShown(kResumeBundle, "DownloadProgress"));
    EXPECT_NEAR(resumed.progress(kResumeBundle), 0.6, 0.05) << "the bar starts where it stopped";
    EXPECT_TRUE(platform::checkVideoFile(video));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(partial + ".resume"));

    const auto requests = server.requests(archiveOnServer());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(cut) + "-");
    EXPECT_EQ(requests[1].status, 206);
}

// What a kill may leave of a bundle: all of it in place, or none of it.
void expectWholeOrAbsent(const PaddedBundle& bundle) {
    if (!fs::exists(bundle.target))
        return;
    for (const auto& [path, bytes] : bundle.whole)
        EXPECT_EQ(fileSize(path), bytes.size()) << path << ": a bundle in place is whole";
    if (bundle.whole.size() == 1) {
        EXPECT_TRUE(platform::checkVideoFile(bundle.target));
    }
}

// What nextRange() gives for an archive its record says is whole: the next
// start unpacks it without a request.
constexpr const char* kNoRequest = "no request";

// The Range the next request for the bundle must carry: the rest of a
// partial archive kept with its record, else none (a clean restart).
std::string nextRange(const std::string& archive) {
    const auto record =
        nlohmann::json::parse(platform::readFile(archive + ".resume").value_or(""), nullptr, false);
    const std::uint64_t kept = fileSize(archive);
    if (!record.is_discarded() && record.is_object() && kept > 0 &&
        record.value("bytes", std::uint64_t{0}) == kept &&
        record.value("total", std::uint64_t{0}) == kept)
        return kNoRequest;
    if (record.is_discarded() || !record.is_object() || record.value("validator", "").empty() ||
        kept == 0 || kept < record.value("bytes", std::uint64_t{0}))
        return "";
    return "bytes=" + std::to_string(kept) + "-";
}

// The preferences as the next start reads them: the store opens, nothing was
// kept aside as damaged, and the user record is whole JSON.
void expectPreferencesWhole(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
            << entry.path();
    platform::PreferenceStore prefs(dir + "preferences.sqlite");
    if (!prefs.hasKey("user_json"))
        return;
    const auto user = nlohmann::json::parse(prefs.getString("user_json"), nullptr, false);
    EXPECT_TRUE(user.is_object()) << prefs.getString("user_json");
}

TEST(DownloadKillJourney, KilledAtRandomMomentsTheAppAlwaysStartsCleanAgain) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    TempDir served;
    TempDir data;
    const std::string dir = data.str() + "/";
    const PaddedBundle episode = paddedEpisode(served.path(), dir);
    const PaddedBundle book = paddedBook(served.path(), dir);
    ASSERT_FALSE(HasFailure());
    HttpTestServer server;

    // Favourites marked and unmarked all along: each one a preference write.
    std::string toggles;
    for (int i = 0; i < 150; ++i)
        toggles +=
            "tap Episode_pt_raindrop_trip\nwait 0.12\ntap Episode_pt_raindrop_trip\nwait 0.5\n";
    // Each script runs on until the kill: the simulated clock races ahead of
    // the fetching and unpacking, which take real time, and a script that
    // ended would end the run before them.
    const std::string episodeScript =
        toVideos() + "tap Episode_" + kResumeBundle + "\nwait 0.5\n" + toggles + "wait 86400\n";
    const std::string toBook =
        "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Library\n"
        "until-scene LibraryScene 5\nwait 1\ntap Book4\n";
    const std::string bookScript = toBook + "wait 86400\n";

    // Each bundle killed in turn while it arrives (slowly) and while it
    // unpacks (having arrived at once), a random moment in.
    struct Round {
        const PaddedBundle& bundle;
        const std::string& script;
        bool unpacking;
        int upToMs;
    };
    const Round kinds[] = {{episode, episodeScript, false, 600},
                           {book, bookScript, false, 500},
                           {episode, episodeScript, true, 120},
                           {book, bookScript, true, 60}};
    std::mt19937 random(2024);
    std::map<const PaddedBundle*, std::string> expectedRange;
    std::map<const PaddedBundle*, int> cutUnpacking;
    for (int round = 0; round < 12; ++round) {
        const Round& r = kinds[round % std::size(kinds)];
        SCOPED_TRACE("round " + std::to_string(round) + ": " + r.bundle.remote +
                     (r.unpacking ? " while unpacking" : " while downloading"));
        // A bundle a previous round brought is freed again, so there is
        // always one to fetch.
        fs::remove_all(r.bundle.target);
        if (r.unpacking)
            server.serveFile(r.bundle.remote, r.bundle.archive);
        else
            server.serveFile(r.bundle.remote, r.bundle.archive,
                             {.trickle = 1ms, .trickleBytes = 64 << 10});
        const std::size_t before = server.requests(r.bundle.remote).size();
        const int pid = startApp(r.script, resumeOptions(server), data.str());
        ASSERT_GT(pid, 0);
        // The app started and asked for the bundle (or, for an archive that
        // was whole, unpacked it): the start was normal.
        const bool whole = expectedRange[&r.bundle] == kNoRequest;
        const bool asked = waitUntil(
            [&] {
                return whole ? fs::exists(r.bundle.target)
                             : server.requests(r.bundle.remote).size() > before;
            },
            180s);
        bool reached = asked;
        if (asked && r.unpacking)
            reached = waitUntil(
                [&] { return fs::exists(r.bundle.working) || fs::exists(r.bundle.target); }, 180s);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, r.upToMs)(random)));
        kill(pid, SIGKILL);
        finishApp(pid);
        const std::string log = platform::readFile(dir + "app.log").value_or("");
        ASSERT_TRUE(asked && reached) << log;
        EXPECT_EQ(log.find("could not be read"), std::string::npos) << log;
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;

        // The request this round made continued what the last kill left.
        const auto requests = server.requests(r.bundle.remote);
        if (whole) {
            EXPECT_EQ(requests.size(), before) << "an archive that arrived whole is not asked for";
        } else {
            EXPECT_EQ(requests[before].range, expectedRange[&r.bundle]);
            if (!requests[before].range.empty()) {
                EXPECT_EQ(requests[before].status, 206);
            }
        }

        if (fs::exists(r.bundle.working))
            ++cutUnpacking[&r.bundle];
        expectWholeOrAbsent(episode);
        expectWholeOrAbsent(book);
        expectPreferencesWhole(dir);
        expectedRange[&r.bundle] = nextRange(dir + fs::path(r.bundle.remote).filename().string());
        platform::deleteFile(dir + "app.log");
    }
    {
        platform::PreferenceStore prefs(dir + "preferences.sqlite");
        EXPECT_TRUE(prefs.hasKey("user_json")) << "the favourites were written between the kills";
    }
    // How often the moment fell inside the unpacking itself (else after it).
    std::cout << "[ killed mid-unpacking: episode " << cutUnpacking[&episode] << " of 3, book "
              << cutUnpacking[&book] << " of 3 ]\n";

    // Last, undisturbed runs: they start normally, the favourites read back
    // whole, each bundle ends up on the device, and nothing else is left.
    server.serveFile(episode.remote, episode.archive);
    server.serveFile(book.remote, book.archive);
    for (const PaddedBundle* bundle : {&episode, &book})
        fs::remove_all(bundle->target);
    AppRun videos = runApp(toVideos() + "dump " + dir + "after.json\ntap Episode_" + kResumeBundle +
                               "\nwait 30\ndump " + dir + "done.json\n",
                           resumeOptions(server), data.str());
    ASSERT_EQ(videos.status, 0) << videos.output;
    EXPECT_EQ(videos.output.find("could not be read"), std::string::npos) << videos.output;
    EXPECT_EQ(Dump::read(dir + "after.json").scene(), "VideosScene");
    EXPECT_FALSE(Dump::read(dir + "done.json").partShown(kResumeBundle, "DownloadIcon"));
    AppRun library = runApp(toBook + "wait 30\ndump " + dir + "library.json\n",
                            resumeOptions(server), data.str());
    ASSERT_EQ(library.status, 0) << library.output;
    auto tile = Dump::read(dir + "library.json").find("Book4");
    ASSERT_TRUE(tile);
    for (const auto& part : (*tile)["children"])
        if (part["name"] == "DownloadIcon") {
            EXPECT_FALSE(part["active"].get<bool>()) << "the book is on the device";
        }
    for (const PaddedBundle* bundle : {&episode, &book}) {
        ASSERT_TRUE(fs::exists(bundle->target));
        expectWholeOrAbsent(*bundle);
    }
    // No archive, record or half-written file of the interrupted work is left.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        for (const char* leftover : {".zip", ".resume", ".part", ".checking", ".unpacking"})
            EXPECT_FALSE(name.ends_with(leftover)) << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
}

TEST_P(DownloadResumeJourney, OfflineNeitherAnEpisodeNorABookAsksTheServerAnything) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    HttpTestServer server;
    const std::string book =
        std::string("/pomtik/v4/historias/") + kResumeBook + "/" + kResumeBook + ".zip";
    server.serveFile(archiveOnServer(), demoArchive());
    server.serveFile(book, (fs::path(POMTIK_BINARY_DIR) / "content" / book.substr(1)).string());
    const std::string dir = dataDir() + "/";
    std::vector<std::string> offline = resumeOptions(server);
    offline.push_back("--offline");
    start(offline);
    ASSERT_TRUE(toVideos());
    ASSERT_TRUE(step(
        {"tap Episode_" + std::string(kResumeBundle), "until-shown ConnectionErrorPanel 30"}, 30));
    EXPECT_TRUE(Dump{seen()}.partShown(kResumeBundle, "DownloadIcon"));
    finish();
    start(offline);
    ASSERT_TRUE(toLibrary());
    ASSERT_TRUE(step({"tap Book4", "until-shown ConnectionErrorPanel 30"}, 30));
    finish();

    EXPECT_EQ(server.hits(archiveOnServer()), 0);
    EXPECT_EQ(server.hits(book), 0);
    EXPECT_FALSE(fs::exists(dir + kResumeBundle + ".zip"));
    EXPECT_FALSE(fs::exists(dir + kResumeBook + ".zip"));
}

std::string textIn(const Dump& dump, const std::string& row, const std::string& part) {
    return textOf(dump.root, row, part);
}

TEST_P(DownloadResumeJourney, TheStorageShelfListsUnfinishedDownloadsAndAWeekOldOneIsGoneAtStart) {
    ASSERT_TRUE(fs::exists(demoArchive())) << "run 'make content' first";
    const std::string dir = dataDir() + "/";
    ASSERT_TRUE(platform::createDirectory(dataDir()));
    // An episode on the device, an episode and a book cut part-way with the
    // records of their downloads, and two that stopped more than a week ago.
    std::ofstream(dir + "en_goodnight_video.m4v") << std::string(1500000, 'v');
    const std::string whole = platform::readFile(demoArchive()).value_or("");
    const std::size_t cut = whole.size() * 6 / 10;
    ASSERT_TRUE(platform::writeFile(dir + "en_counting.zip", whole.substr(0, cut)));
    auto record = [](std::size_t bytes, std::size_t total) {
        return "{\"url\":\"http://127.0.0.1:9/x.zip\",\"validator\":\"\\\"v1\\\"\",\"bytes\":" +
               std::to_string(bytes) + ",\"total\":" + std::to_string(total) + "}";
    };
    ASSERT_TRUE(platform::writeFile(dir + "en_counting.zip.resume", record(cut, whole.size())));
    ASSERT_TRUE(platform::writeFile(dir + "os3porquinhosen.zip", std::string(300000, 'b')));
    ASSERT_TRUE(platform::writeFile(dir + "os3porquinhosen.zip.resume", record(300000, 1200000)));
    const auto weekAgo = fs::file_time_type::clock::now() - std::chrono::days(8);
    for (const char* old : {"en_raindrops.zip", "en_raindrops.zip.resume", "agalinharuivaen.zip"}) {
        ASSERT_TRUE(platform::writeFile(dir + old, std::string(1000, 'o')));
        fs::last_write_time(dir + old, weekAgo);
    }

    start({"--size", "1280x800", "--system-language", "en_US"});
    ASSERT_TRUE(toStorageShelf());
    ASSERT_TRUE(step({"screenshot " + artefact("storage_shelf_unfinished.png")}));
    const Dump shelf{seen()};
    ASSERT_TRUE(step({"tap Item2/DeleteButton", "until-hidden Item3 30"}, 30));
    const Dump deleted{seen()};
    finish();
    for (const char* old : {"en_raindrops.zip", "en_raindrops.zip.resume", "agalinharuivaen.zip"})
        EXPECT_FALSE(fs::exists(dir + old)) << old << " went at start-up";

    ASSERT_TRUE(shelf.shown("LocalContentShelf"));
    struct Row {
        const char* row;
        const char* title;
        const char* size;
        bool unfinished;
        double kept;
    };
    const Row rows[] = {{"Item1", "Goodnight, Garden", "1.4 MB", false, 0},
                        {"Item2", "Counting to Ten", "", true, 0.6},
                        {"Item3", "The 3 Little Pigs", "293 KB", true, 0.25}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_TRUE(shelf.shown(row.row));
        EXPECT_EQ(textIn(shelf, row.row, "Title"), row.title);
        if (*row.size) {
            EXPECT_EQ(textIn(shelf, row.row, "Size"), row.size);
        }
        auto bar = shelf.find(std::string(row.row));
        std::optional<nlohmann::json> kept;
        for (const auto& words : bar ? (*bar)["children"] : nlohmann::json::array())
            for (const auto& child : words["children"])
                if (child["name"] == "Kept")
                    kept = child;
        ASSERT_TRUE(kept);
        EXPECT_EQ((*kept)["active"].get<bool>(), row.unfinished);
        if (row.unfinished) {
            const double fraction =
                (*kept)["children"][0]["rect"][2].get<double>() / (*kept)["rect"][2].get<double>();
            EXPECT_NEAR(fraction, row.kept, 0.03) << "how much of the whole has arrived";
        }
    }
    EXPECT_FALSE(shelf.shown("Item4"));

    // The bin of the unfinished episode takes its archive and its record.
    EXPECT_FALSE(fs::exists(dir + "en_counting.zip"));
    EXPECT_FALSE(fs::exists(dir + "en_counting.zip.resume"));
    EXPECT_TRUE(fs::exists(dir + "os3porquinhosen.zip"));
    EXPECT_TRUE(fs::exists(dir + "en_goodnight_video.m4v"));
    EXPECT_EQ(textIn(deleted, "Item2", "Title"), "The 3 Little Pigs");
    EXPECT_FALSE(deleted.shown("Item3"));
}

INSTANTIATE_TEST_SUITE_P(Clocks, DownloadResumeJourney, testing::ValuesIn(headlessClocks()),
                         clockName);

}  // namespace
}  // namespace pomtik::test
