// Bundles as a hostile or unlucky content host brings them, through the real
// app: a book bundle that also carries the preferences and another episode's
// video changes neither; an app killed after the last byte of a bundle
// arrived unpacks it at the next start without asking the server again; and
// the storage shelf names downloaded and unfinished books by their titles.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/PaddedBundles.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/Files.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/ZipArchive.h"
#include "platform/media/MediaCheck.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace pomtik::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Both names come from PaddedBundles.h, so the confinement tests and the kill test work on the
// same episode and book.
constexpr const char* kEpisode = kPaddedEpisode;
constexpr const char* kBook = kPaddedBook;

std::vector<std::string> options(const HttpTestServer& server) {
    return {"--size", "1280x800", "--system-language", "pt_BR", "--content-host", server.url("")};
}

const std::string kToVideos =
    "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Videos\n"
    "until-scene VideosScene 5\nwait 0.8\n";
const std::string kToLibrary =
    "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Library\n"
    "until-scene LibraryScene 5\nwait 1\n";

// Waits (real time) until `done` holds; false after `limit`, long enough for
// a sanitizer build on a busy machine to fetch and unpack a padded bundle.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 180s) {
    // The deadline is on the steady clock, so a change of the system time neither shortens nor
    // stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is asked before the deadline is looked at, so one that already holds gives
        // true whatever the limit.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The pause is this short because the kill test must act between the last byte and the end
        // of the unpacking; a coarse poll would miss that window.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A run that goes on until the test has seen what it waits for, then ends
// cleanly; false when it never came.
bool runUntil(const std::string& script, const std::vector<std::string>& args,
              const std::string& dir, const std::function<bool()>& done) {
    // The long wait at the end of the script keeps the app alive after its last step, so the test
    // alone decides when the run ends.
    const int pid = startApp(script + "wait 86400\n", args, dir);
    EXPECT_GT(pid, 0);
    const bool seen = waitFor(done);
    // The signal goes out whether or not the condition came true, so a failed wait leaves no app
    // running behind the test.
    kill(pid, SIGTERM);
    EXPECT_EQ(finishApp(pid), 0) << "a headless run ends cleanly on SIGTERM";
    return seen;
}

std::uint64_t sizeOf(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw: a missing file gives 0, the same as an empty
    // one. Callers that need the difference must check for it.
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// How much of the picture's middle is not black, 0..1.
double litShare(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    EXPECT_NE(loaded, nullptr) << png;
    if (!loaded)
        return 0;
    // RGBA32 puts red, green, blue and alpha in that order in memory on any byte order, so p[0] to
    // p[2] below are the colours whatever format the PNG had.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int lit = 0;
    int all = 0;
    const auto* pixels = static_cast<const std::uint8_t*>(picture->pixels);
    // Samples every fourth pixel of the middle half in both directions. A 1280x800 picture gives
    // rows 200 to 596 and columns 320 to 956, that is 100 x 160 = 16000 samples.
    for (int y = picture->h / 4; y < picture->h * 3 / 4; y += 4)
        for (int x = picture->w / 4; x < picture->w * 3 / 4; x += 4) {
            // Rows are stepped by pitch, not by width, because a surface may pad its rows.
            const std::uint8_t* p = pixels + y * picture->pitch + x * 4;
            ++all;
            // The three colours are summed without alpha: (20, 20, 20) makes 60 and counts as
            // black, (21, 20, 20) makes 61 and counts as lit.
            lit += p[0] + p[1] + p[2] > 60;
        }
    SDL_FreeSurface(picture);
    // A picture too small to give a sample counts as dark instead of dividing by zero.
    return all ? static_cast<double>(lit) / all : 0;
}

class BundleConfinementJourney : public ClockJourney {
  protected:
    bool toVideos() { return toPlace("Videos", "VideosScene", "Episode_pt_raindrop_trip", true); }
    bool toLibrary() { return toPlace("Library", "LibraryScene", "Book4", true); }
};

TEST_P(BundleConfinementJourney, ABookCarryingThePreferencesAndAnotherVideoLeavesBothAsTheyWere) {
    ASSERT_TRUE(fs::exists(demo(bookOnServer()))) << "run 'make content' first";
    TempDir served;
    // The real book's entries come first, then two more at the top level without a folder in their
    // names. The missing slash is what tells them apart when the unpacked files are compared
    // below.
    Entries hostile = entriesOf(demo(bookOnServer()), served.path());
    hostile.emplace_back("preferences.sqlite", "junk bytes, not a database");
    hostile.emplace_back(std::string(kEpisode) + "_video.m4v", "text, not a video");
    makeZip(served.file("hostile.zip"), hostile);
    HttpTestServer server;
    server.serveFile(episodeOnServer(), demo(episodeOnServer()));
    server.serveFile(bookOnServer(), served.file("hostile.zip"));
    const std::string dir = dataDir() + "/";
    const std::string video = dir + kEpisode + "_video.m4v";

    // A favourite marked, and the episode downloaded.
    start(options(server));
    ASSERT_TRUE(toVideos());
    ASSERT_TRUE(step({"tap Episode_pt_raindrop_trip", "tap Episode_pt_raindrop_trip",
                      "until-shown Episode_pt_raindrop_trip/Heart 5", "wait 1",
                      "tap Episode_" + std::string(kEpisode)}));
    // The video alone is not enough to go on: the archive beside it must be gone too, so the run
    // is not ended while it is still being dealt with.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(video) && !fs::exists(video + ".zip"); }))
        << output();
    finish();
    const std::string videoBefore = platform::readFile(video).value_or("");
    // An unreadable video would have become an empty string above, and two empty strings compare
    // equal later; this check rules that out.
    ASSERT_TRUE(platform::checkVideoFile(video));
    // Opens the store anew at each call, so it reads what the finished run left on disk. Text that
    // does not parse gives a null value of size 0 instead of an exception, which fails the size
    // check below.
    auto favourites = [&] {
        platform::PreferenceStore prefs(dir + "preferences.sqlite");
        const auto user = nlohmann::json::parse(prefs.getString("user_json"), nullptr, false);
        return user.is_object() ? user.value("favoriteEpisodes", nlohmann::json::array())
                                : nlohmann::json();
    };
    const nlohmann::json marked = favourites();
    ASSERT_EQ(marked.size(), 1u) << marked;

    // The book, which brings the two files along.
    start(options(server));
    ASSERT_TRUE(toLibrary());
    ASSERT_TRUE(step({"tap Book4"}));
    ASSERT_TRUE(waitUntil([&] {
        return fs::exists(dir + kBook) && !fs::exists(dir + kBook + ".zip.resume");
    })) << output();
    const std::string log = output();
    finish();
    EXPECT_EQ(server.hits(bookOnServer()), 1);
    // The count is exact: the two planted entries are refused, and none of the book's own.
    EXPECT_NE(log.find("Skipped 2 entries of " + std::string(kBook)), std::string::npos) << log;
    EXPECT_EQ(platform::readFile(video), videoBefore) << "the episode's video is its own";
    for (const auto& [name, bytes] : hostile) {
        // Entries inside a folder must have arrived byte for byte. The two planted ones have no
        // slash and are covered by the checks on the video and the favourites.
        if (name.find('/') != std::string::npos) {
            EXPECT_EQ(platform::readFile(dir + name), bytes) << name;
        }
    }
    EXPECT_EQ(favourites(), marked);

    // The next start: the favourite is there, and the episode plays.
    start(options(server));
    ASSERT_TRUE(toVideos());
    EXPECT_TRUE(Dump{seen()}.partShown("pt_raindrop_trip", "Heart")) << "the favourite survived";
    EXPECT_FALSE(Dump{seen()}.partShown(kEpisode, "DownloadIcon"));
    ASSERT_TRUE(step({"tap Episode_" + std::string(kEpisode), "until-scene VideoPlayer 30"}, 30));
    // The picture comes with the first decoded frame, however long that takes.
    const std::string shot = artefact("confinement_episode_plays.png");
    // Looks up to 60 times, half a second of script time apart, and stops at the first picture
    // with more than 30 percent of its samples lit.
    bool lit = false;
    for (int looks = 0; looks < 60 && !lit; ++looks) {
        ASSERT_TRUE(step({"wait 0.5", "screenshot " + shot}));
        lit = litShare(shot) > 0.3;
    }
    EXPECT_TRUE(lit) << "the episode shows its picture, not a black screen";
    finish();
    // Still one request after the third run: the episode was played from the device and not
    // downloaded again.
    EXPECT_EQ(server.hits(episodeOnServer()), 1);
}

// The record beside the archive says it arrived whole.
bool recordedWhole(const std::string& archive) {
    // A missing record is read as empty text, which parses to a discarded value and not an object,
    // so the answer is false without an exception.
    const auto record =
        nlohmann::json::parse(platform::readFile(archive + ".resume").value_or(""), nullptr, false);
    const std::uint64_t size = sizeOf(archive);
    // The size must be above zero because a missing archive and missing fields all give 0 and
    // would agree. A record of 300000 bytes out of 1200000 beside an archive of 300000 is refused,
    // since the total differs.
    return record.is_object() && size > 0 && record.value("bytes", std::uint64_t{0}) == size &&
           record.value("total", std::uint64_t{0}) == size;
}

TEST(BundleConfinementKill, KilledAfterTheLastByteTheNextStartUnpacksWithoutAskingAgain) {
    ASSERT_TRUE(fs::exists(demo(episodeOnServer()))) << "run 'make content' first";
    TempDir served;
    TempDir data;
    const std::string dir = data.str() + "/";
    HttpTestServer server;
    const std::pair<PaddedBundle, std::string> bundles[] = {
        {paddedEpisode(served.path(), dir), kToVideos + "tap Episode_" + kEpisode + "\n"},
        {paddedBook(served.path(), dir), kToLibrary + "tap Book4\n"}};
    for (const auto& [bundle, script] : bundles) {
        SCOPED_TRACE(bundle.remote);
        server.serveFile(bundle.remote, bundle.archive);
        const std::string archive = dir + fs::path(bundle.remote).filename().string();
        // Only a kill that left the whole archive and its record counts: it
        // came between the last byte and the end of the unpacking.
        int landed = 0;
        for (int attempt = 0; attempt < 12 && landed < 3; ++attempt) {
            // The round before left the bundle unpacked. If it stayed, the check that nothing is
            // there after the kill would fail, and the wait for the next start could end at once.
            fs::remove_all(bundle.target);
            const int pid = startApp(script + "wait 86400\n", options(server), data.str());
            ASSERT_GT(pid, 0);
            const bool whole = waitFor([&] { return recordedWhole(archive); });
            // SIGKILL cannot be caught, so the app gets no chance to tidy up or finish a write.
            kill(pid, SIGKILL);
            finishApp(pid);
            ASSERT_TRUE(whole) << platform::readFile(dir + "app.log").value_or("");
            // Asked again once the process is gone: between the poll and the signal the app may
            // have finished unpacking and removed the record. Such an attempt is repeated and not
            // counted.
            if (!recordedWhole(archive))
                continue;
            ++landed;
            EXPECT_FALSE(fs::exists(bundle.target)) << "a bundle unpacked halfway does not count";

            // Requests add up over the attempts, so the count is taken after the kill and compared
            // with itself, not with a fixed number.
            const std::size_t asked = server.requests(bundle.remote).size();
            ASSERT_TRUE(runUntil(script, options(server), data.str(), [&] {
                return fs::exists(bundle.target) && !fs::exists(archive + ".resume");
            })) << platform::readFile(dir + "app.log").value_or("");
            EXPECT_EQ(server.requests(bundle.remote).size(), asked)
                << "the next start asked nothing of the server";
            // Compared inside EXPECT_TRUE so that a mismatch prints the path and not the whole
            // contents of a padded file.
            for (const auto& [path, bytes] : bundle.whole)
                EXPECT_TRUE(platform::readFile(path) == bytes) << path << " is whole";
            EXPECT_FALSE(fs::exists(archive));
        }
        EXPECT_EQ(landed, 3) << "kills that fell inside the unpacking";
        // Looks through the top level of the data folder after each bundle; the second pass
        // therefore also covers what the first bundle left.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            for (const char* leftover : {".zip", ".resume", ".part", ".checking", ".unpacking"})
                EXPECT_FALSE(name.ends_with(leftover)) << name;
        }
    }
}

std::string titleOf(const Dump& dump, const std::string& row) {
    return textOf(dump.root, row, "Title");
}

TEST_P(BundleConfinementJourney, TheStorageShelfNamesDownloadedAndUnfinishedBooksByTitle) {
    ASSERT_TRUE(fs::exists(demo(bookOnServer()))) << "run 'make content' first";
    TempDir scratch;
    const std::string dir = dataDir() + "/";
    // The folder is filled before the app's first start, so the test makes it itself.
    ASSERT_TRUE(platform::createDirectory(dataDir()));
    // A Portuguese book on the device, an English one cut part-way.
    ASSERT_TRUE(platform::createDirectory(dir + kBook));
    for (const auto& [name, bytes] : entriesOf(demo(bookOnServer()), scratch.path()))
        ASSERT_TRUE(platform::writeFile(dir + name, bytes));
    // The archive's length equals the record's "bytes" and is a quarter of its "total", so the
    // pair describes a download that stopped part-way.
    ASSERT_TRUE(platform::writeFile(dir + "os3porquinhosen.zip", std::string(300000, 'b')));
    ASSERT_TRUE(platform::writeFile(
        dir + "os3porquinhosen.zip.resume",
        R"({"url":"http://127.0.0.1:9/x.zip","validator":"\"v1\"","bytes":300000,"total":1200000})"));

    const std::string shot = artefact("storage_shelf_books_by_title.png");
    start({"--size", "1280x800", "--system-language", "en_US"});
    ASSERT_TRUE(toStorageShelf());
    ASSERT_TRUE(step({"screenshot " + shot}));
    const Dump shelf{seen()};
    ASSERT_TRUE(shelf.shown("LocalContentShelf"));
    // The book on the device is the Portuguese one, yet its title is expected in English, the
    // system language of this run.
    EXPECT_EQ(titleOf(shelf, "Item1"), "The Grasshopper and the Ant");
    EXPECT_EQ(titleOf(shelf, "Item2"), "The 3 Little Pigs");
    EXPECT_TRUE(fs::exists(shot));
    finish();
}

// Runs both confinement tests once per headless clock; the kill test is a plain TEST and runs
// once.
INSTANTIATE_TEST_SUITE_P(Clocks, BundleConfinementJourney, testing::ValuesIn(headlessClocks()),
                         clockName);

}  // namespace
}  // namespace pomtik::test
