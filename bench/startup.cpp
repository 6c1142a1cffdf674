// Frame times through the start-up sequence (splash, intro, first transition,
// home), then the camera's glide from home to each of its four places and
// back, and its two stops, in a headless run of the real app on the real
// clock. The goal: no frame over 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Frame times in steps of 10 microseconds up to 100 ms, and the longest, so
// counting them never grows a list that would itself stall a frame. Frames
// are paced at the display rate: the median is one frame's period, and the
// long frames are what a child would notice.
struct FrameTimes {
    static constexpr double kStepMs = 0.01;
    std::vector<uint64_t> buckets = std::vector<uint64_t>(10001);
    uint64_t count = 0, over50 = 0;
    double longest = 0;

    void add(double ms) {
        ++count;
        over50 += ms > 50;
        longest = std::max(longest, ms);
        buckets[std::min<size_t>(buckets.size() - 1, static_cast<size_t>(ms / kStepMs))]++;
    }
    double percentile(double p) const {
        uint64_t wanted = static_cast<uint64_t>(p * static_cast<double>(count)), seen = 0;
        for (size_t i = 0; i < buckets.size(); ++i)
            if ((seen += buckets[i]) > wanted)
                return static_cast<double>(i + 1) * kStepMs;
        return longest;
    }
};

void StartUpFrames(benchmark::State& state) {
    fs::path folder = fs::temp_directory_path() / "pomtik-bench-startup";
    FrameTimes times;
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream script(folder / "script.txt");
        script << "until-scene HomeScene 15\nwait 1\n";
        const char* places[][2] = {{"Videos", "VideosScene"},
                                   {"Library", "LibraryScene"},
                                   {"BeeGame", "HideAndSeekGameScene"},
                                   {"Puzzle", "PuzzleSelectorScene"}};
        for (auto [place, scene] : places)
            script << "tap " << place << "\nuntil-scene " << scene << " 5\nwait 1\nkey back\n"
                   << "until-scene HomeScene 5\nwait 1\n";
        script << "tap LeftArrow\nwait 1\ntap RightArrow\nwait 1\n";
        script.close();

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
        times = {};
        platform::FrameLoop::addFrameHook([&] {
            auto now = Clock::now();
            if (last != Clock::time_point{}) {
                double ms = std::chrono::duration<double, std::milli>(now - last).count();
                times.add(ms);
                if (ms > 50)
                    std::fprintf(stderr, "frame %llu at %.2f s in %s: %.1f ms\n",
                                 static_cast<unsigned long long>(times.count),
                                 platform::Time::time(),
                                 platform::SceneManager::instance().activeSceneName().c_str(), ms);
            }
            last = now;
        });
        if (pomtik::App().run(cl) != 0)
            state.SkipWithError("the start-up run failed");
    }
    fs::remove_all(folder);
    if (times.count == 0)
        return;
    state.counters["frames"] = static_cast<double>(times.count);
    state.counters["longest_ms"] = times.longest;
    state.counters["p99_ms"] = times.percentile(0.99);
    state.counters["median_ms"] = times.percentile(0.5);
    state.counters["over_50ms"] = static_cast<double>(times.over50);
}
BENCHMARK(StartUpFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
