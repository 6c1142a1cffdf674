// Scenes as the work on the device grows: the real app, launched afresh
// each round as a child process.
//
// The videos scene with a collection of 1,000 episodes: the packaged
// resources are the build's own, but for a catalog whose first Portuguese
// song collection holds 1,000 episodes (the demo's own, then more of the
// same kind). The collection is opened and its shelves scrolled with drags,
// headless on the simulated clock, so that a frame takes what its work
// takes. Goals: no frame while scrolling over 16.7 ms, and the resident set
// grown by less than 64 MiB from the scene's first frame.
//
// The library with 100 books on the device: the demo's 15 books unpacked in
// the data folder and 85 more book folders beside them. On the real clock,
// as on a device (the scene's art is made in the background while frames
// go on), the start of the library is the time from the frame its load is
// asked for (at the app's first frame) to the library's first frame. Goal: under 0.5 s; the same
// start with the demo's 15 books alone is the peer, round by round.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "App.h"
#include "Automation.h"
#include "CommandLine.h"
#include "home/HomeSceneManager.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "platform/io/ZipArchive.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kEpisodes = 1000;
constexpr int kBooksOnDevice = 100;
constexpr const char* kCatalog = "ExternalAssets/ondrix_inapps_android.json";
// At launch a Portuguese child is shown the news first; back closes it.
constexpr const char* kToHome = "until-scene HomeScene 20\nwait 0.5\nkey back\nwait 1\n";

fs::path folder() {
    return fs::temp_directory_path() / "pomtik-bench-growth";
}

fs::path assets() {
    return fs::path(POMTIK_BINARY_DIR) / "assets";
}

// The build's resources, linked, with a catalog whose first Portuguese song
// collection is grown to kEpisodes episodes.
fs::path grownAssets() {
    const fs::path root = folder() / "assets";
    fs::remove_all(root);
    fs::create_directories(root / "ExternalAssets");
    for (const auto& entry : fs::directory_iterator(assets()))
        if (entry.path().filename() != "ExternalAssets")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(assets() / "ExternalAssets"))
        if (entry.path().filename() != fs::path(kCatalog).filename())
            fs::create_symlink(entry.path(), root / "ExternalAssets" / entry.path().filename());
    std::ifstream in(assets() / kCatalog);
    nlohmann::ordered_json catalog = nlohmann::ordered_json::parse(in);
    for (auto& collection : catalog) {
        if (collection["language"] != "pt" || collection["group"] != "songs" ||
            collection["order"] != 1)
            continue;
        auto& items = collection["items"];
        const auto demo = items;
        for (std::size_t i = demo.size(); i < std::size_t(kEpisodes); ++i) {
            auto item = demo[i % demo.size()];
            item["id"] = "pt-songs-1-grown-" + std::to_string(i);
            item["name"] = item["name"].get<std::string>() + " " + std::to_string(i);
            item["bundle"] = "pt_grown_" + std::to_string(i);
            item["order"] = i;
            item["embedded"] = false;
            items.push_back(item);
        }
    }
    std::ofstream(root / kCatalog) << catalog.dump(1);
    return root;
}

// The demo's books unpacked into `data`, and copies of the first under
// other names until the device holds `books`.
void booksOnDevice(const fs::path& data, int books) {
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<fs::path> unpacked;
    const fs::path shelf = fs::path(POMTIK_BINARY_DIR) / "content/pomtik/v4/historias";
    for (const auto& entry : fs::directory_iterator(shelf)) {
        const std::string bundle = entry.path().filename().string();
        platform::ZipArchive archive;
        if (!archive.open((entry.path() / (bundle + ".zip")).string()) ||
            !archive.extractAll(data.string()))
            throw std::runtime_error("cannot unpack " + bundle);
        unpacked.push_back(data / bundle);
    }
    if (unpacked.empty())
        throw std::runtime_error("no demo books in " + shelf.string());
    for (int n = static_cast<int>(unpacked.size()); n < books; ++n)
        fs::copy(unpacked[n % unpacked.size()], data / ("livro" + std::to_string(n) + "pt"),
                 fs::copy_options::recursive);
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

struct Figures {
    double a = 0, b = 0, c = 0;  // what each case returns, in its own units
};

// Runs `measure` in a child process of its own and brings its figures back.
template <typename F>
bool inChild(F measure, Figures& figures) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Figures mine;
        const bool ok = measure(mine);
        const bool sent = ok && ::write(fds[1], &mine, sizeof mine) == sizeof mine;
        ::close(fds[1]);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    const bool read = pid > 0 && ::read(fds[0], &figures, sizeof figures) == sizeof figures;
    ::close(fds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The grown collection opened and scrolled: the longest frame while
// scrolling (a), the resident set's growth from the scene's first frame in
// MiB (b), the frame the collection opened in (c).
bool scrollVideos(const fs::path& grown, Figures& out) {
    const fs::path run = folder() / "videos";
    fs::remove_all(run);
    fs::create_directories(run / "data");
    std::ofstream script(run / "script.txt");
    script << kToHome
           << "tap Videos\nuntil-scene VideosScene 10\nwait 0.5\ntap SongsButton\nwait 0.5\n"
              "tap CollectionButton1\nwait 1\n";
    for (int i = 0; i < 12; ++i)
        script << "drag 640 700 to 640 250 0.3\nwait 0.2\n";
    for (int i = 0; i < 4; ++i)
        script << "drag 640 250 to 640 700 0.3\nwait 0.2\n";
    script << "quit\n";
    script.close();

    pomtik::CommandLine cl;
    cl.headless = true;
    cl.script = (run / "script.txt").string();
    cl.dataDir = (run / "data").string();
    cl.assetsDir = grown.string();
    cl.systemLanguage = "pt_BR";

    // A tile of the second shelf, in view as soon as the collection opens.
    const std::string grownTile = "Episode_pt_grown_6";
    double atEntry = -1, most = 0, longest = 0, opening = 0;
    int framesOpen = -1;  // frames since the grown collection's tiles were made
    bench::Clock::time_point last{};
    platform::FrameLoop::addFrameHook([&] {
        const auto now = bench::Clock::now();
        const double ms = last == bench::Clock::time_point{}
                              ? 0
                              : std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        if (platform::SceneManager::instance().activeSceneName() != "VideosScene")
            return;
        if (atEntry < 0)
            atEntry = residentMiB();
        most = std::max(most, residentMiB());
        if (framesOpen < 0) {
            if (pomtik::Automation::findObject(grownTile))
                framesOpen = 0;
            return;
        }
        // The frame before this hook is the one that made the collection.
        if (++framesOpen == 1)
            opening = ms;
        // Half a second for the collection's art to settle, then the drags.
        else if (framesOpen > 30)
            longest = std::max(longest, ms);
    });
    pomtik::HomeSceneManager::hasShownEvent = false;
    const bool ok = pomtik::App().run(cl) == 0 && framesOpen > 30;
    if (!ok)
        std::fprintf(stderr, "growth: the videos run failed\n");
    out = {longest, most - atEntry, opening};
    return ok;
}

// The library's start with `books` on the device: opened at the app's first
// frame, as opening it from outside would, seconds from the frame its load
// is asked for to its first frame (a). No glide of home's camera is in it.
bool startLibrary(int books, Figures& out) {
    const fs::path run = folder() / ("library-" + std::to_string(books));
    if (!fs::exists(run / "data"))
        booksOnDevice(run / "data", books);
    std::ofstream(run / "script.txt") << "until-scene LibraryScene 15\nwait 0.5\nquit\n";

    pomtik::CommandLine cl;
    cl.headless = true;
    cl.realClock = true;
    cl.script = (run / "script.txt").string();
    cl.dataDir = (run / "data").string();
    cl.assetsDir = assets().string();
    cl.systemLanguage = "pt_BR";

    bench::Clock::time_point asked{};
    double took = -1;
    platform::FrameLoop::addFrameHook([&] {
        auto& scenes = platform::SceneManager::instance();
        if (asked == bench::Clock::time_point{}) {
            asked = bench::Clock::now();
            scenes.LoadScene("LibraryScene");
        } else if (took < 0 && scenes.activeSceneName() == "LibraryScene") {
            took = bench::secondsSince(asked);
        }
    });
    pomtik::HomeSceneManager::hasShownEvent = false;
    const bool ok = pomtik::App().run(cl) == 0 && took >= 0;
    if (!ok)
        std::fprintf(stderr, "growth: the library run with %d books failed\n", books);
    out.a = took;
    return ok;
}

int demoBooks() {
    int n = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(POMTIK_BINARY_DIR) / "content/pomtik/v4/historias"))
        n += entry.is_directory();
    return n;
}

void videosRows() {
    bench::Row frame;
    frame.work = "videos scene, a collection of 1,000 episodes scrolled, headless: longest frame";
    frame.ours = "the app, every frame recorded (simulated clock: a frame takes its work)";
    frame.peer = "-";
    frame.quantity = "ms";
    frame.goal = bench::Goal::below(16.7).inEveryRound();
    bench::Row memory = frame;
    memory.work = "videos scene, a collection of 1,000 episodes scrolled, headless: memory growth";
    memory.ours = "the app, resident set from the scene's first frame to its most";
    memory.quantity = "MiB";
    memory.goal = bench::Goal::below(64).inEveryRound();
    bench::Row opening = frame;
    opening.work = "videos scene, a collection of 1,000 episodes, headless: the frame it opens in";
    opening.goal = bench::Goal::none();

    const fs::path grown = grownAssets();
    for (int round = 0; round < kRounds; ++round) {
        Figures f;
        if (!inChild([&](Figures& out) { return scrollVideos(grown, out); }, f)) {
            for (const auto* row : {&frame, &memory, &opening})
                bench::reportUnmeasured(*row, "the videos run failed");
            return;
        }
        frame.values.push_back(f.a);
        memory.values.push_back(f.b);
        opening.values.push_back(f.c);
    }
    bench::report(frame);
    bench::report(memory);
    bench::report(opening);
}

void libraryRows() {
    const int demo = demoBooks();
    std::vector<double> large;
    bench::Comparison c;
    c.row.work =
        "start of the library as the books grow: 100 books on the device against the "
        "demo's " +
        std::to_string(demo) + ", headless, real clock";
    c.row.ours = "the app: its load asked for to the library's first frame, 100 books";
    c.row.peer = "the same with the demo's " + std::to_string(demo) + " books (a process each)";
    c.row.quantity = "larger s / smaller s";
    c.row.goal = bench::Goal::none();
    c.rounds = kRounds;
    auto start = [](int books) {
        Figures f;
        if (!inChild([&](Figures& out) { return startLibrary(books, out); }, f))
            throw std::runtime_error("the library run failed");
        return f.a;
    };
    c.ours = [&] {
        const double s = start(kBooksOnDevice);
        large.push_back(s);
        return s;
    };
    c.peer = [&, demo] { return start(demo); };
    c.ratio = [](double larger, double smaller) { return larger / smaller; };
    bench::compare(c);

    bench::Row row;
    row.work = "start of the library with 100 books on the device, headless, real clock";
    row.ours = "the app: its load asked for to the library's first frame";
    row.peer = "-";
    row.quantity = "s";
    row.goal = bench::Goal::below(0.5);
    // The untimed first run is left out, as it is from the ratios.
    row.values.assign(large.begin() + (large.empty() ? 0 : 1), large.end());
    bench::report(row);
}

}  // namespace

// `bench_growth videos` or `bench_growth library` runs one part alone.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    try {
        if (only.empty() || only == "videos")
            videosRows();
        if (only.empty() || only == "library")
            libraryRows();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "growth: %s\n", e.what());
    }
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return 0;
}
