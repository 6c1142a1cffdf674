// The longest frame of every scene change a child's first walk makes: home
// to the videos, a collection, an episode played and back, the library, a
// book opened and back, the two games and back. The real app on the real
// clock, every frame's time recorded: headless by default, with --window in
// a real window (run under a virtual display by `make bench`). A change's
// frames are those from half a second before the new scene's first frame to
// a second after it. Goal: no change with a frame over 33 ms (two display
// frames).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "App.h"
#include "CommandLine.h"
#include "home/HomeSceneManager.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "platform/io/ZipArchive.h"
#include "support/Harness.h"
#include "support/Launch.h"
#include "support/Playback.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr int kBefore = 30;  // frames before a scene's first frame that count for its change
constexpr int kAfter = 60;   // and after it
constexpr const char* kEpisodeBundle = "pt_ant_dance";
// The fourth tile of the library.
constexpr const char* kBook = "acigarraeaformigapt";

fs::path folder() {
    return fs::temp_directory_path() / "pomtik-bench-scene-changes";
}

void prepare(const std::string& episode) {
    const fs::path data = folder() / "data";
    bench::freshDataFolder(data, episode, kEpisodeBundle, kBook);
    // At launch a Portuguese child is shown the news first; back closes it.
    std::ofstream(folder() / "script.txt")
        << "until-scene HomeScene 20\nwait 0.5\nkey back\nwait 1\n"
           "tap Videos\nuntil-scene VideosScene 10\nwait 1\ntap SongsButton\nwait 1\n"
           "tap CollectionButton1\nwait 1\ntap Episode_"
        << kEpisodeBundle
        << "\nuntil-scene VideoPlayer 10\nwait 3\nkey back\nuntil-scene VideosScene 10\nwait 1\n"
           "key back\nuntil-scene HomeScene 10\nwait 1.5\n"
           "tap Library\nuntil-scene LibraryScene 10\nwait 1.5\ntap Book4\n"
           "until-scene BookScene 10\nwait 2\nkey back\nuntil-scene LibraryScene 10\nwait 1\n"
           "key back\nuntil-scene HomeScene 10\nwait 1.5\n"
           "tap BeeGame\nuntil-scene HideAndSeekGameScene 10\nwait 1.5\nkey back\n"
           "until-scene HomeScene 10\nwait 1.5\n"
           "tap Puzzle\nuntil-scene PuzzleSelectorScene 10\nwait 1.5\nkey back\n"
           "until-scene HomeScene 10\nwait 1\nquit\n";
}

struct Frame {
    double ms;
    char scene[48];
};

// One walk in a child process of its own (nothing left from the round
// before): every frame's time and the scene it showed, sent back by pipe.
std::vector<Frame> walk(bool window) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        pomtik::CommandLine cl;
        cl.headless = !window;
        cl.realClock = true;
        cl.script = (folder() / "script.txt").string();
        cl.dataDir = (folder() / "data").string();
        cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
        cl.systemLanguage = "pt_BR";
        std::vector<Frame> frames;
        // Reserved up front: growing the list must not itself stall a frame.
        frames.reserve(100000);
        bench::Clock::time_point last{};
        platform::FrameLoop::addFrameHook([&] {
            const auto now = bench::Clock::now();
            if (last != bench::Clock::time_point{} && frames.size() < frames.capacity()) {
                Frame f{std::chrono::duration<double, std::milli>(now - last).count(), {}};
                std::snprintf(f.scene, sizeof f.scene, "%s",
                              platform::SceneManager::instance().activeSceneName().c_str());
                frames.push_back(f);
            }
            last = now;
        });
        pomtik::HomeSceneManager::hasShownEvent = false;
        const bool ok = pomtik::App().run(cl) == 0;
        const std::size_t count = ok ? frames.size() : 0;
        bool sent = ::write(fds[1], &count, sizeof count) == sizeof count;
        for (std::size_t i = 0; sent && i < count; ++i)
            sent = ::write(fds[1], &frames[i], sizeof(Frame)) == sizeof(Frame);
        ::close(fds[1]);
        ::_exit(sent && ok ? 0 : 1);
    }
    ::close(fds[1]);
    std::vector<Frame> frames;
    std::size_t count = 0;
    bool ok = pid > 0 && ::read(fds[0], &count, sizeof count) == sizeof count;
    for (std::size_t i = 0; ok && i < count; ++i) {
        Frame f{};
        std::size_t got = 0;
        while (ok && got < sizeof f) {
            const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&f) + got, sizeof f - got);
            ok = n > 0;
            got += ok ? static_cast<std::size_t>(n) : 0;
        }
        frames.push_back(f);
    }
    ::close(fds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    if (!ok || count == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the walk failed");
    return frames;
}

struct Change {
    std::string name;  // "HomeScene to VideosScene"
    double longestMs;
};

// Each scene change of a walk with its longest frame.
std::vector<Change> changesOf(const std::vector<Frame>& frames) {
    std::vector<Change> changes;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // The launch (no scene before the first) is the start-up rows' own.
        if (std::strcmp(frames[i].scene, frames[i - 1].scene) == 0 || !frames[i - 1].scene[0])
            continue;
        const std::size_t from = i > std::size_t(kBefore) ? i - kBefore : 0;
        const std::size_t to = std::min(frames.size(), i + kAfter);
        double longest = 0;
        for (std::size_t k = from; k < to; ++k)
            longest = std::max(longest, frames[k].ms);
        changes.push_back({std::string(frames[i - 1].scene) + " to " + frames[i].scene, longest});
    }
    return changes;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const std::string mode = window ? "in a window (xvfb-run)" : "headless";
    bench::Row row;
    row.work = "every scene change of a first walk on the real clock, " + mode +
               ": longest frame of the worst change";
    row.ours =
        "the app, every frame recorded, half a second before a scene's first frame to a "
        "second after";
    row.peer = "-";
    row.quantity = "ms";
    row.goal = bench::Goal::atMost(33).inEveryRound();
    const std::string episode = bench::playback::episode();
    if (episode.empty()) {
        bench::reportUnmeasured(row, "ffmpeg cannot make the episode");
        return 0;
    }
    // Each change's longest frame, round by round, in the walk's order.
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> byChange;
    try {
        fs::create_directories(folder());
        prepare(episode);
        for (int round = 0; round < kRounds; ++round) {
            double worst = 0;
            std::map<std::string, int> seen;
            for (const Change& c : changesOf(walk(window))) {
                // A change made twice in a walk (home reached again) is told apart.
                const int n = ++seen[c.name];
                const std::string name = n > 1 ? c.name + " (" + std::to_string(n) + ")" : c.name;
                if (!byChange.count(name))
                    order.push_back(name);
                byChange[name].push_back(c.longestMs);
                worst = std::max(worst, c.longestMs);
            }
            row.values.push_back(worst);
        }
    } catch (const std::exception& e) {
        bench::reportUnmeasured(row, e.what());
        return 0;
    }
    std::string note = "the longest frame of each change, median of the rounds: ";
    for (std::size_t i = 0; i < order.size(); ++i)
        note += (i ? "; " : "") + order[i] + " " +
                bench::fixed(bench::medianOf(byChange[order[i]])) + " ms";
    row.note = note;
    bench::report(row);
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return 0;
}
