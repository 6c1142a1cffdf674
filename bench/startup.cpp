// Frame times through the start-up sequence (splash, intro, first transition,
// home) in a headless run of the real app on the real clock. The goal: no
// frame over 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "App.h"
#include "CommandLine.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void StartUpFrames(benchmark::State& state) {
    fs::path folder = fs::temp_directory_path() / "pomtik-bench-startup";
    std::vector<double> frameMs;
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "script.txt") << "until-scene HomeScene 15\nwait 1\n";

        pomtik::CommandLine cl;
        cl.headless = true;
        // Real time, as on a device: scene art is made in the background
        // while frames go on, so what is measured is what a child would see.
        cl.realClock = true;
        cl.script = (folder / "script.txt").string();
        cl.dataDir = (folder / "data").string();
        cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";

        // The frame hook runs once at the top of every frame: the gap between
        // two calls is one whole frame (input, update, render).
        Clock::time_point last{};
        frameMs.clear();
        platform::FrameLoop::addFrameHook([&] {
            auto now = Clock::now();
            if (last != Clock::time_point{}) {
                double ms = std::chrono::duration<double, std::milli>(now - last).count();
                frameMs.push_back(ms);
                if (ms > 50)
                    std::fprintf(stderr, "frame %zu at %.2f s in %s: %.1f ms\n", frameMs.size(),
                                 platform::Time::time(),
                                 platform::SceneManager::instance().activeSceneName().c_str(), ms);
            }
            last = now;
        });
        if (pomtik::App().run(cl) != 0)
            state.SkipWithError("the start-up run failed");
    }
    fs::remove_all(folder);
    if (frameMs.empty())
        return;
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = static_cast<double>(sorted.size());
    state.counters["longest_ms"] = sorted.back();
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["over_50ms"] = static_cast<double>(
        std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 50; }));
}
BENCHMARK(StartUpFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
