// The app's peak memory: its peak resident set as the kernel counts it for a
// process that has exited, for the program itself launched as a child would
// use it. On home, while an episode plays and while a book is read, each
// from the launch on (so the peak of what came before counts too).
//
// Headless by default, where the goals are (at most 100 MiB on home, 130
// MiB playing or reading); with --window in a real window on the virtual
// display `make bench` gives it, reported beside.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/ZipArchive.h"
#include "support/BenchSupport.h"
#include "support/Harness.h"
#include "support/Launch.h"
#include "support/Playback.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
// The episode the playback benchmarks play, as a downloaded one.
constexpr const char* kEpisodeBundle = "pt_ant_dance";
// The fourth tile of the library.
constexpr const char* kBook = "acigarraeaformigapt";

fs::path folder() {
    return fs::temp_directory_path() / "pomtik-bench-memory";
}

// At launch a Portuguese child is shown the news first; back closes it.
constexpr const char* kToHome = "until-scene HomeScene 20\nwait 0.5\nkey back\nwait 1\n";

struct Case {
    const char* what;
    std::string script;
    double goalMiB;
};

// One launch of the app on `script` with a fresh data folder holding the
// episode and the book: its peak resident set in MiB.
double peakOf(const std::string& script, bool window, const std::string& episode) {
    const fs::path data = folder() / "data";
    bench::freshDataFolder(data, episode, kEpisodeBundle, kBook);
    const fs::path scriptFile = folder() / "script.txt";
    std::ofstream(scriptFile) << kToHome << script << "quit\n";

    std::vector<std::string> args = {POMTIK_BINARY_DIR "/pomtik",
                                     "--real-clock",
                                     "--data-dir",
                                     data.string(),
                                     "--assets",
                                     POMTIK_BINARY_DIR "/assets",
                                     "--system-language",
                                     "pt_BR",
                                     "--script",
                                     scriptFile.string()};
    if (!window)
        args.insert(args.begin() + 1, "--headless");
    const pid_t pid = bench::spawn(args);
    if (pid <= 0)
        throw std::runtime_error("cannot start the app");
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the app's run failed");
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const std::string mode = window ? "in a window (xvfb-run)" : "headless";
    const std::string seconds = std::to_string(bench::playback::kSeconds - 10);
    const std::vector<Case> cases = {
        {"on home", "wait 3\n", 100},
        {"while playing a 720p episode",
         std::string("tap Videos\nuntil-scene VideosScene 5\nwait 0.5\ntap SongsButton\nwait 0.5\n"
                     "tap CollectionButton1\nwait 0.5\ntap Episode_") +
             kEpisodeBundle + "\nuntil-scene VideoPlayer 5\nwait " + seconds + "\n",
         130},
        {"while reading a book",
         "tap Library\nuntil-scene LibraryScene 5\nwait 1\ntap Book4\nuntil-scene BookScene 5\n"
         "wait " +
             seconds + "\n",
         130},
    };
    const std::string episode = bench::playback::episode();
    fs::create_directories(folder());
    for (const Case& c : cases) {
        bench::Row row;
        row.work = std::string("peak memory of the app ") + c.what + ", " + mode;
        row.ours = "the app launched, its peak resident set at exit";
        row.peer = "-";
        row.quantity = "MiB";
        row.goal = window ? bench::Goal::none() : bench::Goal::atMost(c.goalMiB);
        if (episode.empty()) {
            bench::reportUnmeasured(row, "ffmpeg cannot make the episode");
            continue;
        }
        try {
            for (int round = 0; round < kRounds; ++round)
                row.values.push_back(peakOf(c.script, window, episode));
        } catch (const std::exception& e) {
            bench::reportUnmeasured(row, e.what());
            continue;
        }
        bench::report(row);
    }
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return 0;
}
