// The start-up sequence (splash, intro, first transition, home), then the
// camera's glide to each place and back and its two stops, of the real app on
// the real clock, every frame's time recorded: headless by default,
// with --window in a real window (run under a virtual display by
// `make bench`). The goal: no frame over 50 ms. Beside it, the time from
// launch to the first drawn frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "App.h"
#include "CommandLine.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 3;

struct Run {
    bool ok = false;
    double firstFrameMs = 0;  // launch to the end of the first drawn frame
    std::vector<double> frameMs;
    int over50 = 0;
};

Run startUp(bool window) {
    const fs::path folder = fs::temp_directory_path() / "pomtik-bench-startup";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Home, then the camera's glide to each of its four places and back, and
    // its two stops: what a child does first.
    std::ofstream script(folder / "script.txt");
    script << "until-scene HomeScene 15\nwait 1\n";
    const char* places[][2] = {{"Videos", "VideosScene"},
                               {"Library", "LibraryScene"},
                               {"BeeGame", "HideAndSeekGameScene"},
                               {"Puzzle", "PuzzleSelectorScene"}};
    for (auto [place, scene] : places)
        script << "tap " << place << "\nuntil-scene " << scene << " 5\nwait 1\nkey back\n"
               << "until-scene HomeScene 5\nwait 1\n";
    script << "tap LeftArrow\nwait 1\ntap RightArrow\nwait 1\nquit\n";
    script.close();

    pomtik::CommandLine cl;
    cl.headless = !window;
    // Real time, as on a device: scene art is made in the background while
    // frames go on, so what is measured is what a child would see.
    cl.realClock = true;
    // Every frame drawn as it comes, headless too: a frame's time includes
    // putting its changed areas on the screen, as on a device.
    cl.drawEveryFrame = true;
    cl.script = (folder / "script.txt").string();
    cl.dataDir = (folder / "data").string();
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";

    Run run;
    // Reserved up front: growing the list must not itself stall a frame.
    run.frameMs.reserve(100000);
    // The frame hook runs once at the top of every frame: the gap between
    // two calls is one whole frame (input, update, render, present).
    const auto launch = bench::Clock::now();
    bench::Clock::time_point last{};
    platform::FrameLoop::addFrameHook([&] {
        const auto now = bench::Clock::now();
        if (last != bench::Clock::time_point{}) {
            const double ms = std::chrono::duration<double, std::milli>(now - last).count();
            if (run.frameMs.empty())
                run.firstFrameMs = std::chrono::duration<double, std::milli>(now - launch).count();
            if (run.frameMs.size() < run.frameMs.capacity())
                run.frameMs.push_back(ms);
            if (ms > 50) {
                ++run.over50;
                std::fprintf(stderr, "frame %zu at %.2f s in %s: %.1f ms\n", run.frameMs.size(),
                             platform::Time::time(),
                             platform::SceneManager::instance().activeSceneName().c_str(), ms);
            }
        }
        last = now;
    });
    run.ok = pomtik::App().run(cl) == 0;
    fs::remove_all(folder);
    return run;
}

// Each run is a launch of its own: a child process, so that no run starts
// with what the one before left behind (SDL, caches, the display
// connection). The child sends its figures back through a pipe.
Run startUpInChild(bool window) {
    Run run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const Run mine = startUp(window);
        const std::size_t count = mine.ok ? mine.frameMs.size() : 0;
        bool sent = ::write(fds[1], &mine.firstFrameMs, sizeof(double)) == sizeof(double) &&
                    ::write(fds[1], &count, sizeof count) == sizeof count;
        for (std::size_t i = 0; sent && i < count; ++i)
            sent = ::write(fds[1], &mine.frameMs[i], sizeof(double)) == sizeof(double);
        ::close(fds[1]);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::size_t count = 0;
    bool ok = pid > 0 && ::read(fds[0], &run.firstFrameMs, sizeof(double)) == sizeof(double) &&
              ::read(fds[0], &count, sizeof count) == sizeof count;
    for (std::size_t i = 0; ok && i < count; ++i) {
        double ms = 0;
        ok = ::read(fds[0], &ms, sizeof ms) == sizeof ms;
        run.frameMs.push_back(ms);
        run.over50 += ms > 50;
    }
    ::close(fds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    run.ok = ok && count > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const std::string mode = window ? "in a window (xvfb-run)" : "headless";
    bench::Row longest;
    longest.work = "start-up to home on the real clock, " + mode + ": longest frame";
    longest.ours = "the app, every frame recorded";
    longest.peer = "-";
    longest.quantity = "ms";
    longest.goal = bench::Goal::atMost(50).inEveryRound();
    bench::Row first = longest;
    first.work = "start-up, " + mode + ": launch to the first drawn frame";
    first.goal = bench::Goal::none();
    std::string frames;
    for (int round = 0; round < kRounds; ++round) {
        const Run run = startUpInChild(window);
        if (!run.ok || run.frameMs.empty()) {
            bench::reportUnmeasured(longest, "the start-up run failed");
            bench::reportUnmeasured(first, "the start-up run failed");
            return 0;
        }
        std::vector<double> sorted = run.frameMs;
        std::sort(sorted.begin(), sorted.end());
        longest.values.push_back(sorted.back());
        first.values.push_back(run.firstFrameMs);
        frames += (frames.empty() ? "" : ", ") + std::to_string(run.frameMs.size()) +
                  " frames (median " + bench::fixed(sorted[sorted.size() / 2]) + " ms, p99 " +
                  bench::fixed(sorted[sorted.size() * 99 / 100]) + " ms, " +
                  std::to_string(run.over50) + " over 50 ms)";
    }
    longest.note = frames;
    bench::report(longest);
    bench::report(first);
    return 0;
}
