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
#include "journeys/SceneDump.h"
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
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kEpisode = "pt_sleepy_snail";
constexpr const char* kBook = "acigarraeaformigapt";  // the library's fourth tile, in Portuguese

std::string episodeOnServer() {
    return std::string("/videos/android/") + kEpisode + "/" + kEpisode + ".zip";
}
std::string bookOnServer() {
    return std::string("/pomtik/v4/historias/") + kBook + "/" + kBook + ".zip";
}
std::string demo(const std::string& remote) {
    return (fs::path(POMTIK_BINARY_DIR) / "content" / remote.substr(1)).string();
}

// Every file entry of an archive with its bytes, in archive order.
Entries entriesOf(const std::string& archive, const fs::path& scratch) {
    platform::ZipArchive zip;
    const auto opened = zip.open(archive);
    EXPECT_TRUE(opened) << opened.error().message;
    Entries entries;
    const auto list = zip.entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].isFolder)
            continue;
        const std::string out = (scratch / "entry").string();
        const auto extracted = zip.extractEntry(i, out);
        EXPECT_TRUE(extracted) << extracted.error().message;
        entries.emplace_back(list[i].name, platform::readFile(out).value_or(""));
    }
    return entries;
}

std::vector<std::string> options(const HttpTestServer& server) {
    return {"--size", "1280x800", "--system-language", "pt_BR", "--content-host", server.url("")};
}

const std::string kToVideos =
    "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Videos\n"
    "until-scene VideosScene 5\nwait 0.8\n";
const std::string kToLibrary =
    "until-scene HomeScene 15\nwait 0.3\nkey back\nwait 0.8\ntap Library\n"
    "until-scene LibraryScene 5\nwait 1\n";

// Waits (real time) until `done` holds; false after `limit`.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A run that goes on until the test has seen what it waits for, then ends
// cleanly; false when it never came.
bool runUntil(const std::string& script, const std::vector<std::string>& args,
              const std::string& dir, const std::function<bool()>& done) {
    const int pid = startApp(script + "wait 86400\n", args, dir);
    EXPECT_GT(pid, 0);
    const bool seen = waitFor(done);
    kill(pid, SIGTERM);
    EXPECT_EQ(finishApp(pid), 0) << "a headless run ends cleanly on SIGTERM";
    return seen;
}

std::uint64_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// How much of the picture's middle is not black, 0..1.
double litShare(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    EXPECT_NE(loaded, nullptr) << png;
    if (!loaded)
        return 0;
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int lit = 0;
    int all = 0;
    const auto* pixels = static_cast<const std::uint8_t*>(picture->pixels);
    for (int y = picture->h / 4; y < picture->h * 3 / 4; y += 4)
        for (int x = picture->w / 4; x < picture->w * 3 / 4; x += 4) {
            const std::uint8_t* p = pixels + y * picture->pitch + x * 4;
            ++all;
            lit += p[0] + p[1] + p[2] > 60;
        }
    SDL_FreeSurface(picture);
    return all ? static_cast<double>(lit) / all : 0;
}

TEST(BundleConfinementJourney, ABookCarryingThePreferencesAndAnotherVideoLeavesBothAsTheyWere) {
    ASSERT_TRUE(fs::exists(demo(bookOnServer()))) << "run 'make content' first";
    TempDir served;
    Entries hostile = entriesOf(demo(bookOnServer()), served.path());
    hostile.emplace_back("preferences.sqlite", "junk bytes, not a database");
    hostile.emplace_back(std::string(kEpisode) + "_video.m4v", "text, not a video");
    makeZip(served.file("hostile.zip"), hostile);
    HttpTestServer server;
    server.serveFile(episodeOnServer(), demo(episodeOnServer()));
    server.serveFile(bookOnServer(), served.file("hostile.zip"));
    TempDir data;
    const std::string dir = data.str() + "/";
    const std::string video = dir + kEpisode + "_video.m4v";

    // A favourite marked, and the episode downloaded.
    ASSERT_TRUE(
        runUntil(kToVideos +
                     "tap Episode_pt_raindrop_trip\nwait 0.15\ntap Episode_pt_raindrop_trip\n"
                     "wait 1\ntap Episode_" +
                     kEpisode + "\n",
                 options(server), data.str(), [&] { return fs::exists(video); }))
        << platform::readFile(dir + "app.log").value_or("");
    const std::string videoBefore = platform::readFile(video).value_or("");
    ASSERT_TRUE(platform::checkVideoFile(video));
    auto favourites = [&] {
        platform::PreferenceStore prefs(dir + "preferences.sqlite");
        const auto user = nlohmann::json::parse(prefs.getString("user_json"), nullptr, false);
        return user.is_object() ? user.value("favoriteEpisodes", nlohmann::json::array())
                                : nlohmann::json();
    };
    const nlohmann::json marked = favourites();
    ASSERT_EQ(marked.size(), 1u) << marked;

    // The book, which brings the two files along.
    ASSERT_TRUE(runUntil(kToLibrary + "tap Book4\n", options(server), data.str(), [&] {
        return fs::exists(dir + kBook) && !fs::exists(dir + kBook + ".zip.resume");
    })) << platform::readFile(dir + "app.log").value_or("");
    EXPECT_EQ(server.hits(bookOnServer()), 1);
    const std::string log = platform::readFile(dir + "app.log").value_or("");
    EXPECT_NE(log.find("Skipped 2 entries of " + std::string(kBook)), std::string::npos) << log;
    EXPECT_EQ(platform::readFile(video), videoBefore) << "the episode's video is its own";
    for (const auto& [name, bytes] : hostile) {
        if (name.find('/') != std::string::npos) {
            EXPECT_EQ(platform::readFile(dir + name), bytes) << name;
        }
    }
    EXPECT_EQ(favourites(), marked);

    // The next start: the favourite is there, and the episode plays.
    AppRun after = runApp(kToVideos + "dump " + dir + "after.json\ntap Episode_" + kEpisode +
                              "\nuntil-scene VideoPlayer 3\nwait 2\nscreenshot " +
                              artefactPath("confinement_episode_plays.png") + "\n",
                          options(server), data.str());
    ASSERT_EQ(after.status, 0) << after.output;
    Dump videos = Dump::read(dir + "after.json");
    EXPECT_TRUE(videos.partShown("pt_raindrop_trip", "Heart")) << "the favourite survived";
    EXPECT_FALSE(videos.partShown(kEpisode, "DownloadIcon"));
    EXPECT_GT(litShare(artefactPath("confinement_episode_plays.png")), 0.3)
        << "the episode shows its picture, not a black screen";
    EXPECT_EQ(server.hits(episodeOnServer()), 1);
}

// A bundle served padded with bytes that do not compress, so that its
// unpacking lasts long enough to be stopped; `whole` is what it puts on the
// device, by data-folder path, with the bytes.
struct Padded {
    std::string remote;
    std::string archive;
    std::string script;  // from the start, the tap that fetches it
    std::string target;  // what counts on the device once it is in place
    std::map<std::string, std::string> whole;
};

Padded paddedEpisode(const fs::path& scratch, const std::string& dir) {
    Padded episode{episodeOnServer(),
                   (scratch / "episode.zip").string(),
                   kToVideos + "tap Episode_" + kEpisode + "\n",
                   dir + kEpisode + "_video.m4v",
                   {}};
    Entries entries = entriesOf(demo(episodeOnServer()), scratch);
    entries.at(0).second += noise(40 << 20, 7);  // a video grown at its end still plays
    episode.whole[episode.target] = entries.at(0).second;
    makeZip(episode.archive, entries, false);
    return episode;
}

Padded paddedBook(const fs::path& scratch, const std::string& dir) {
    Padded book{bookOnServer(),
                (scratch / "book.zip").string(),
                kToLibrary + "tap Book4\n",
                dir + kBook,
                {}};
    Entries entries = entriesOf(demo(bookOnServer()), scratch);
    for (auto& [name, bytes] : entries) {
        if (name.ends_with("_00.json"))
            bytes += noise(24 << 20, 8);
        book.whole[dir + name] = bytes;
    }
    makeZip(book.archive, entries, false);
    return book;
}

// The record beside the archive says it arrived whole.
bool recordedWhole(const std::string& archive) {
    const auto record =
        nlohmann::json::parse(platform::readFile(archive + ".resume").value_or(""), nullptr, false);
    const std::uint64_t size = sizeOf(archive);
    return record.is_object() && size > 0 && record.value("bytes", std::uint64_t{0}) == size &&
           record.value("total", std::uint64_t{0}) == size;
}

TEST(BundleConfinementJourney, KilledAfterTheLastByteTheNextStartUnpacksWithoutAskingAgain) {
    ASSERT_TRUE(fs::exists(demo(episodeOnServer()))) << "run 'make content' first";
    TempDir served;
    TempDir data;
    const std::string dir = data.str() + "/";
    HttpTestServer server;
    for (const Padded& bundle :
         {paddedEpisode(served.path(), dir), paddedBook(served.path(), dir)}) {
        SCOPED_TRACE(bundle.remote);
        server.serveFile(bundle.remote, bundle.archive);
        const std::string archive = dir + fs::path(bundle.remote).filename().string();
        // Only a kill that left the whole archive and its record counts: it
        // came between the last byte and the end of the unpacking.
        int landed = 0;
        for (int attempt = 0; attempt < 12 && landed < 3; ++attempt) {
            fs::remove_all(bundle.target);
            const int pid = startApp(bundle.script + "wait 86400\n", options(server), data.str());
            ASSERT_GT(pid, 0);
            const bool whole = waitFor([&] { return recordedWhole(archive); });
            kill(pid, SIGKILL);
            finishApp(pid);
            ASSERT_TRUE(whole) << platform::readFile(dir + "app.log").value_or("");
            if (!recordedWhole(archive))
                continue;
            ++landed;
            EXPECT_FALSE(fs::exists(bundle.target)) << "a bundle unpacked halfway does not count";

            const std::size_t asked = server.requests(bundle.remote).size();
            ASSERT_TRUE(runUntil(bundle.script, options(server), data.str(), [&] {
                return fs::exists(bundle.target) && !fs::exists(archive + ".resume");
            })) << platform::readFile(dir + "app.log").value_or("");
            EXPECT_EQ(server.requests(bundle.remote).size(), asked)
                << "the next start asked nothing of the server";
            for (const auto& [path, bytes] : bundle.whole)
                EXPECT_TRUE(platform::readFile(path) == bytes) << path << " is whole";
            EXPECT_FALSE(fs::exists(archive));
        }
        EXPECT_EQ(landed, 3) << "kills that fell inside the unpacking";
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            for (const char* leftover : {".zip", ".resume", ".part", ".checking", ".unpacking"})
                EXPECT_FALSE(name.ends_with(leftover)) << name;
        }
    }
}

// The settings' storage shelf on an English device, reached past the gate:
// the first run reads the digits the gate asks for, the second (same seed,
// same steps, so the same digits) taps them and goes on with `after`.
AppRun onTheStorageShelf(const std::string& dataDir, const std::string& after) {
    const std::vector<std::string> args = {"--size", "1280x800", "--system-language",
                                           "en_US",  "--seed",   "3"};
    const std::string toGate =
        "until-scene HomeScene 15\nwait 0.5\ntap SettingsButton\nwait 0.5\n"
        "tap DeleteContentButton\nwait 0.3\n";
    const std::string look = dataDir + "/gate_words.json";
    AppRun first = runApp(toGate + "dump " + look + "\nquit\n", args, dataDir);
    EXPECT_EQ(first.status, 0) << first.output;
    const std::map<std::string, int> words = {{"one", 1},   {"two", 2},   {"three", 3},
                                              {"four", 4},  {"five", 5},  {"six", 6},
                                              {"seven", 7}, {"eight", 8}, {"nine", 9}};
    std::string taps;
    for (int i = 1; i <= 3; ++i) {
        auto word = Dump::read(look).find("Word" + std::to_string(i));
        std::string text;
        for (const auto& child : word ? (*word)["children"] : nlohmann::json::array())
            if (child["name"] == "Text")
                text = child.value("text", "");
        EXPECT_TRUE(words.contains(text)) << "the gate names a digit: " << text;
        taps += "tap Digit" + std::to_string(words.contains(text) ? words.at(text) : 1) + "\n";
    }
    return runApp(toGate + taps + "wait 0.5\n" + after, args, dataDir);
}

std::string titleOf(const Dump& dump, const std::string& row) {
    return textOf(dump.root, row, "Title");
}

TEST(BundleConfinementJourney, TheStorageShelfNamesDownloadedAndUnfinishedBooksByTitle) {
    ASSERT_TRUE(fs::exists(demo(bookOnServer()))) << "run 'make content' first";
    TempDir data;
    TempDir scratch;
    const std::string dir = data.str() + "/";
    // A Portuguese book on the device, an English one cut part-way.
    ASSERT_TRUE(platform::createDirectory(dir + kBook));
    for (const auto& [name, bytes] : entriesOf(demo(bookOnServer()), scratch.path()))
        ASSERT_TRUE(platform::writeFile(dir + name, bytes));
    ASSERT_TRUE(platform::writeFile(dir + "os3porquinhosen.zip", std::string(300000, 'b')));
    ASSERT_TRUE(platform::writeFile(
        dir + "os3porquinhosen.zip.resume",
        R"({"url":"http://127.0.0.1:9/x.zip","validator":"\"v1\"","bytes":300000,"total":1200000})"));

    const std::string shot = artefactPath("storage_shelf_books_by_title.png");
    AppRun run = onTheStorageShelf(data.str(),
                                   "screenshot " + shot + "\ndump " + dir + "shelf.json\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    Dump shelf = Dump::read(dir + "shelf.json");
    ASSERT_TRUE(shelf.shown("LocalContentShelf"));
    EXPECT_EQ(titleOf(shelf, "Item1"), "The Grasshopper and the Ant");
    EXPECT_EQ(titleOf(shelf, "Item2"), "The 3 Little Pigs");
    EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace pomtik::test
