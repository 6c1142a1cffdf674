// Playing a 30 s 1280x720 30 fps H.264 clip through VideoSurface: pictures
// dropped, and the CPU seconds it costs against `ffmpeg -i FILE -f null -`
// decoding the same file, and against the same ffmpeg reading at the clip's
// own pace (-re), which is what a player's decoding costs on this machine.
//
// The clip (with an AAC sound track, so both sides decode sound as well) is
// made once with ffmpeg and kept in the temporary folder for later runs. The
// whole run is held to two cores, ffmpeg included, since that is the machine
// the goals are set for. The last line printed gives the dropped pictures
// (goal: none) and the CPU ratios (goal: at most 1.3).
//
// The surface plays in real time, the way a windowed app does: frames paced
// at 60 Hz on the wall clock, late pictures skipped. Its pictures are
// uploaded into the YUV texture every frame but not drawn. The renderer is
// SDL's OpenGL one on Mesa's offscreen EGL when that opens, which takes YUV
// as it is, as a device's GPU does; the software renderer, the fallback,
// converts every upload to colour on the main thread.
//
// POMTIK_BENCH_THREADS=1 prints the CPU of each thread after each playback.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/media/Audio.h"
#include "platform/media/VideoSurface.h"
#include "platform/render/Renderer.h"
#include "support/BenchSupport.h"

extern char** environ;

namespace {

using bench::cpuSeconds;
using bench::run;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 30;
constexpr int kFrameRate = 30;
constexpr int kCores = 2;

std::string clipPath;

// Results quoted on the last line: the best CPU of each side, the worst
// count of dropped pictures.
double ffmpegCpu = 0;
double ffmpegPacedCpu = 0;
double surfaceCpu = 0;
std::int64_t surfaceDropped = -1;
int surfaceLateFrames = 0;
double headlessWall = 0;

// Moving, detailed pictures (ffmpeg's testsrc2) at a bit rate an app would
// download, keyframes every two seconds.
bool makeClip() {
    const fs::path folder = fs::temp_directory_path() / "pomtik-bench-video";
    const fs::path file = folder / "clip_720p30_30s.mp4";
    clipPath = file.string();
    if (fs::exists(file))
        return true;
    fs::create_directories(folder);
    const fs::path partial = folder / "making.mp4";
    const std::string size = "1280x720";
    const int made =
        run({"ffmpeg",
             "-hide_banner",
             "-loglevel",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             "testsrc2=s=" + size + ":r=" + std::to_string(kFrameRate) +
                 ":d=" + std::to_string(kSeconds),
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(kSeconds),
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

// `paced`: ffmpeg reads the file at its own pace (-re), as a player does.
void runFfmpeg(benchmark::State& state, bool paced, double& best) {
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    if (paced)
        args.push_back("-re");
    for (const char* a : {"-i", "", "-f", "null", "-"})
        args.push_back(*a ? a : clipPath);
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = Clock::now();
        const int exit = run(args);
        const std::chrono::duration<double> took = Clock::now() - start;
        if (exit != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        const double cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
        if (best == 0 || cpu < best)
            best = cpu;
        state.counters["cpu_s"] = cpu;
        state.SetIterationTime(took.count());
    }
}

void BM_FfmpegDecode(benchmark::State& state) {
    runFfmpeg(state, false, ffmpegCpu);
}

void BM_FfmpegDecodePaced(benchmark::State& state) {
    runFfmpeg(state, true, ffmpegPacedCpu);
}

// Where the CPU went, thread by thread (names from /proc): the decoder's own
// workers, the pipeline's threads, the main thread and the sound device's.
void printThreadCpu() {
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
        if (fields.size() < 13)
            continue;
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        const double cpu = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
        std::fprintf(stderr, "  %-16s %.2f s\n", line.substr(open + 1, close - open - 1).c_str(),
                     cpu);
    }
}

struct Playback {
    double cpu = 0;
    double wall = 0;
    std::int64_t shown = 0;
    std::int64_t dropped = 0;
    // App frames that came more than a picture late (the machine held the
    // main thread): a picture dropped then is the frame loop's, not the decoder's.
    int lateFrames = 0;
    bool ended = false;
};

bool onOpenGl = false;
void openRenderer() {
    auto& renderer = platform::Renderer::instance();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_RendererInfo info{};
    onOpenGl = renderer.openWindow(1280, 720, "bench") &&
               SDL_GetRendererInfo(renderer.sdl(), &info) == 0 && info.name &&
               std::string(info.name).starts_with("opengl");
    if (!onOpenGl) {
        renderer.close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        renderer.openHeadless(1280, 720);
    }
}

// Plays the clip from the start to its end signal. `realTime`: frames paced
// at 60 Hz on the wall clock with the app's clock following it; otherwise the
// simulated clock of a headless run, as fast as decoding allows.
Playback play(bool realTime) {
    platform::FrameLoop::reset();
    platform::Time::setSimulated(!realTime);
    platform::Audio::open(!realTime);
    auto* surface = platform::Object::create("screen")->addComponent<platform::VideoSurface>();
    surface->playOnAwake = false;
    surface->skipOnDrop = true;
    surface->setUrl(clipPath);
    Playback result;
    surface->loopPointReached.add([&result] { result.ended = true; });

    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    const auto giveUp = start + std::chrono::seconds(3 * kSeconds);
    surface->Play();
    auto nextFrame = start;
    double last = 0;
    while (!result.ended && Clock::now() < giveUp) {
        double dt = 1.0 / 60;
        if (realTime) {
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            dt = now - last;
            last = now;
            if (dt > 1.0 / 60 + 1.0 / kFrameRate)
                ++result.lateFrames;
        }
        platform::FrameLoop::frame(dt);
    }
    result.wall = std::chrono::duration<double>(Clock::now() - start).count();
    result.shown = surface->shownFrames();
    result.dropped = surface->droppedFrames();
    if (std::getenv("POMTIK_BENCH_THREADS"))
        printThreadCpu();
    surface->Stop();
    result.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    platform::FrameLoop::reset();
    return result;
}

void report(benchmark::State& state, const Playback& p) {
    state.counters["cpu_s"] = p.cpu;
    state.counters["shown"] = static_cast<double>(p.shown);
    state.counters["dropped"] = static_cast<double>(p.dropped);
    state.counters["late_frames"] = p.lateFrames;
    state.SetIterationTime(p.wall);
}

void BM_VideoSurfaceRealTime(benchmark::State& state) {
    for (auto _ : state) {
        Playback p = play(true);
        if (!p.ended) {
            state.SkipWithError("the clip never ended");
            break;
        }
        report(state, p);
        if (surfaceCpu == 0 || p.cpu < surfaceCpu)
            surfaceCpu = p.cpu;
        surfaceDropped = std::max(surfaceDropped, p.dropped);
        surfaceLateFrames = std::max(surfaceLateFrames, p.lateFrames);
    }
}

// The decoder's ceiling: the simulated clock waits for every picture.
void BM_VideoSurfaceHeadless(benchmark::State& state) {
    for (auto _ : state) {
        Playback p = play(false);
        if (!p.ended) {
            state.SkipWithError("the clip never ended");
            break;
        }
        report(state, p);
        headlessWall = p.wall;
    }
}

// ffmpeg runs before and after, so a machine that gets busier or quieter
// during the run does not tilt the ratio; each side counts its best run.
void BM_FfmpegDecodeAgain(benchmark::State& state) {
    BM_FfmpegDecode(state);
}

BENCHMARK(BM_FfmpegDecode)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoSurfaceRealTime)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoSurfaceHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegDecodeAgain)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegDecodePaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    holdToCores(kCores);
    if (!makeClip()) {
        std::fprintf(stderr, "cannot make the clip with ffmpeg\n");
        return 1;
    }
    openRenderer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::Audio::close();
    if (ffmpegCpu > 0 && surfaceDropped >= 0) {
        std::printf("video 1280x720 30 fps, %d s, on %d cores, pictures uploaded to %s: ", kSeconds,
                    kCores, onOpenGl ? "OpenGL" : "the software renderer");
        std::printf("%lld dropped (goal: none; %d app frames came late); ",
                    static_cast<long long>(surfaceDropped), surfaceLateFrames);
        std::printf("CPU %.2f s against ffmpeg's %.2f s, ratio %.2f (goal: at most 1.3)",
                    surfaceCpu, ffmpegCpu, surfaceCpu / ffmpegCpu);
        if (ffmpegPacedCpu > 0)
            std::printf("; against ffmpeg -re %.2f s, ratio %.2f", ffmpegPacedCpu,
                        surfaceCpu / ffmpegPacedCpu);
        if (headlessWall > 0)
            std::printf("; headless decoding %.1fx real time", kSeconds / headlessWall);
        std::printf("\n");
    }
    return 0;
}
