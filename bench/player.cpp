// Playing a 30 s 1280x720 30 fps episode through the player scene, as a
// child opens it (home, videos, the player), headless on the real clock:
// pictures dropped, and the CPU seconds of the whole app while the episode
// plays (decoding, sound, the frame loop drawing the scene and its overlay,
// frames paced at 60 Hz as a display paces them) against `ffmpeg -threads 1 -i FILE -an -f null -`
// decoding the same file.
//
// The two alternate round by round on two cores, so a machine that gets
// busier or quieter during the run does not tilt the ratio; each side
// reports its median. The episode stands as a downloaded one (the first
// episode of the Portuguese playlist), made once with ffmpeg and kept in the
// temporary folder. The last line printed gives the dropped pictures (goal:
// none) and the CPU ratio (goal: at most 1.15). POMTIK_BENCH_WINDOW=1 (under
// xvfb-run without a display) plays in a window instead.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "App.h"
#include "Automation.h"
#include "CommandLine.h"
#include "content/VideoProvider.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/media/VideoSurface.h"
#include "support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using bench::cpuSeconds;
using bench::run;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 30;
constexpr int kFrameRate = 30;
constexpr int kCores = 2;
// The first episode of the Portuguese playlist is not packaged, so the file
// in the data folder is what the player opens.
constexpr const char* kBundle = "pt_ant_dance";

const fs::path kFolder = fs::temp_directory_path() / "pomtik-bench-player";
std::string episodePath;

struct Round {
    double cpu = 0;
    std::int64_t shown = 0;
    std::int64_t dropped = 0;
    bool ended = false;
};
std::vector<double> ffmpegCpu;
std::vector<Round> playerRounds;

bool makeEpisode() {
    const fs::path file = kFolder / "episode_720p30_30s.mp4";
    episodePath = file.string();
    if (fs::exists(file))
        return true;
    fs::create_directories(kFolder);
    const fs::path partial = kFolder / "making.mp4";
    const std::string seconds = std::to_string(kSeconds);
    const int made = run({"ffmpeg",
                          "-hide_banner",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=s=1280x720:r=" + std::to_string(kFrameRate) + ":d=" + seconds,
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=44100:duration=" + seconds,
                          "-c:v",
                          "libx264",
                          "-preset",
                          "medium",
                          "-b:v",
                          "3M",
                          "-g",
                          std::to_string(2 * kFrameRate),
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-b:a",
                          "128k",
                          "-f",
                          "mp4",
                          partial.string()});
    if (made != 0)
        return false;
    fs::rename(partial, file);
    return true;
}

void holdToCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ::sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    ::sched_setaffinity(0, sizeof chosen, &chosen);
}

bool inWindow() {
    const char* window = std::getenv("POMTIK_BENCH_WINDOW");
    return window && std::string(window) == "1";
}

double runFfmpeg() {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    if (run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", episodePath,
             "-an", "-f", "null", "-"}) != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

// One child's viewing: the app from its start into the player, the episode
// measured from the player's first frame to the end of the episode.
Round runPlayer() {
    const fs::path data = kFolder / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy_file(episodePath, data / (std::string(kBundle) + "_video.m4v"));
    std::ofstream(kFolder / "script.txt")
        << "until-scene HomeScene 15\nwait 0.3\ntap Videos\nuntil-scene VideosScene 5\nwait 0.3\n"
           "tap Forward\nuntil-scene VideoPlayer 5\nwait "
        << kSeconds + 3 << "\nquit\n";

    pomtik::CommandLine cl;
    // POMTIK_BENCH_WINDOW=1 plays in a real window instead (under xvfb-run
    // on a machine without a display), for information.
    cl.headless = !inWindow();
    cl.realClock = true;
    cl.script = (kFolder / "script.txt").string();
    cl.dataDir = data.string();
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
    cl.systemLanguage = "pt_BR";

    Round round;
    double cpuAtStart = -1;
    platform::Connection end;
    // A headless run on the real clock makes frames as fast as it can; a
    // device's display hands them out at 60 Hz, and so does this hook.
    auto nextFrame = Clock::now();
    platform::FrameLoop::addFrameHook([&] {
        nextFrame += std::chrono::microseconds(16667);
        if (nextFrame < Clock::now())
            nextFrame = Clock::now();
        std::this_thread::sleep_until(nextFrame);
        if (round.ended || platform::SceneManager::instance().activeSceneName() != "VideoPlayer")
            return;
        platform::Object* picture = pomtik::Automation::findObject("Picture");
        auto* surface = picture ? picture->getComponent<platform::VideoSurface>() : nullptr;
        if (!surface || end.connected())
            return;
        cpuAtStart = cpuSeconds(RUSAGE_SELF);
        end = surface->loopPointReached.connect([&round, &cpuAtStart, surface] {
            round.cpu = cpuSeconds(RUSAGE_SELF) - cpuAtStart;
            round.shown = surface->shownFrames();
            round.dropped = surface->droppedFrames();
            round.ended = true;
        });
    });
    // The playlist outlives a run; each round opens on the same episode.
    pomtik::VideoProvider::instance().setCurrentVideo(nullptr);
    if (pomtik::App().run(cl) != 0)
        round.ended = false;
    end.disconnect();
    return round;
}

void BM_PlayerAgainstFfmpeg(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        // Who goes first swaps each round, so neither side always runs on a
        // machine the other has just warmed or tired.
        const bool ffmpegFirst = ffmpegCpu.size() % 2 == 0;
        double ffmpeg = ffmpegFirst ? runFfmpeg() : 0;
        Round player = runPlayer();
        if (!ffmpegFirst)
            ffmpeg = runFfmpeg();
        if (ffmpeg < 0 || !player.ended) {
            state.SkipWithError(ffmpeg < 0 ? "ffmpeg failed" : "the episode never ended");
            break;
        }
        ffmpegCpu.push_back(ffmpeg);
        playerRounds.push_back(player);
        state.counters["ffmpeg_cpu_s"] = ffmpeg;
        state.counters["player_cpu_s"] = player.cpu;
        state.counters["shown"] = static_cast<double>(player.shown);
        state.counters["dropped"] = static_cast<double>(player.dropped);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_PlayerAgainstFfmpeg)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    holdToCores(kCores);
    if (!makeEpisode()) {
        std::fprintf(stderr, "cannot make the episode with ffmpeg\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (playerRounds.empty())
        return 0;
    // The verdict is on the ratio of each round, as the other rows of the table.
    std::vector<double> ratios;
    std::int64_t worstDropped = 0;
    std::int64_t fewestShown = kSeconds * kFrameRate;
    for (size_t i = 0; i < playerRounds.size(); ++i) {
        ratios.push_back(playerRounds[i].cpu / ffmpegCpu[i]);
        worstDropped = std::max(worstDropped, playerRounds[i].dropped);
        fewestShown = std::min(fewestShown, playerRounds[i].shown);
    }
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf(
        "player scene, 1280x720 30 fps, %d s, on %d cores, %s on the real clock, against "
        "`ffmpeg -hide_banner -loglevel error -threads 1 -i FILE -an -f null -` (both held to "
        "the same 2 cores): %lld dropped at worst "
        "(goal: none), %lld of %d shown at least; our CPU / peer CPU per round over %zu "
        "rounds: min %.2f median %.2f max %.2f (goal: median at most 1.15)\n",
        kSeconds, kCores, inWindow() ? "in a window" : "headless",
        static_cast<long long>(worstDropped), static_cast<long long>(fewestShown),
        kSeconds * kFrameRate, ratios.size(), *least, median(ratios), *most);
    return 0;
}
