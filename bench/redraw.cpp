// What the app costs while little or nothing on screen changes, on the real
// clock: the CPU of the whole app (every thread) over 30 s once the scene is
// settled.
//
// Headless: the home scene idle, as a share of one core. Its frames are
// recorded every 1/60 s and drawn only when their pixels are asked for,
// which no round does: no one looks at a headless screen meanwhile. With --window (run
// under xvfb-run by make bench, Mesa's software rasteriser as a machine
// without a GPU has): the home scene idle and the settings dialog open, each
// against a bare SDL program presenting the home's picture every display
// frame in a window of the same size, and an episode playing against mpv
// playing the same file in a window of the same size, both on the same two
// cores and both whole processes, timed from outside from launch to exit.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "App.h"
#include "Automation.h"
#include "CommandLine.h"
#include "content/InAppsFactory.h"
#include "content/VideoProvider.h"
#include "home/HomeSceneManager.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/media/VideoSurface.h"
#include "platform/render/Renderer.h"
#include "support/BenchSupport.h"
#include "support/Harness.h"
#include "support/Launch.h"
#include "support/Playback.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSpan = 30;   // seconds measured
constexpr double kSettle = 3;  // seconds in the scene before measuring
constexpr int kW = 1280, kH = 800;

fs::path folder() {
    return fs::temp_directory_path() / "pomtik-bench-redraw";
}

// One run of the app: `script` brings it into the scene named `scene`; the
// CPU seconds of the process over kSpan once it has been there kSettle s.
double appCpu(const std::string& script, const std::string& scene, bool window,
              const std::string& data = (folder() / "data").string(),
              const std::string& language = "en_US", double settle = kSettle, double span = kSpan) {
    std::ofstream(folder() / "script.txt")
        << script << "until-scene " << scene << " 30\nwait " << settle + span + 1 << "\nquit\n";
    pomtik::CommandLine cl;
    cl.headless = !window;
    cl.realClock = true;
    cl.width = kW;
    cl.height = kH;
    cl.script = (folder() / "script.txt").string();
    cl.dataDir = data;
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
    cl.systemLanguage = language;
    double since = -1, cpuAtStart = 0, cpu = -1;
    platform::FrameLoop::addFrameHook([&] {
        if (cpu >= 0 || platform::SceneManager::instance().activeSceneName() != scene) {
            if (since >= 0 && cpu < 0)
                std::fprintf(stderr, "left %s after %.1f s\n", scene.c_str(),
                             bench::secondsSince(bench::Clock::time_point{}) - since);
            return;
        }
        const double now = bench::secondsSince(bench::Clock::time_point{});
        if (since < 0)
            since = now;
        if (cpuAtStart == 0 && now - since >= settle)
            cpuAtStart = bench::cpuSeconds(RUSAGE_SELF);
        else if (cpuAtStart > 0 && now - since >= settle + span)
            cpu = bench::cpuSeconds(RUSAGE_SELF) - cpuAtStart;
    });
    pomtik::HomeSceneManager::hasShownEvent = false;
    pomtik::VideoProvider::instance().setCurrentVideo(nullptr);
    const int status = pomtik::App().run(cl);
    if (status != 0 || cpu < 0)
        throw std::runtime_error(status != 0
                                     ? "the app's run failed (exit " + std::to_string(status) + ")"
                                     : scene + " was not measured");
    return cpu;
}

// One run of the peer command in the benchmark's folder: its CPU seconds.
double peerCpu(const std::string& command, const fs::path& where) {
    const double before = bench::cpuSeconds(RUSAGE_CHILDREN);
    if (bench::shell(command, where.string()) != 0)
        throw std::runtime_error("the peer failed: " + command);
    return bench::cpuSeconds(RUSAGE_CHILDREN) - before;
}

const std::string kHome = "";
const std::string kSettings = "until-scene HomeScene 30\nwait 1\ntap SettingsButton\nwait 1\n";

// The home's picture for the bare program, from a run in the same window.
bool homePicture() {
    const fs::path shot = folder() / "home.png";
    if (fs::exists(shot))
        return true;
    std::ofstream(folder() / "shot.txt")
        << "until-scene HomeScene 30\nwait 3\nscreenshot " << shot.string() << "\nquit\n";
    pomtik::CommandLine cl;
    cl.width = kW;
    cl.height = kH;
    cl.script = (folder() / "shot.txt").string();
    cl.dataDir = (folder() / "data").string();
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
    cl.systemLanguage = "en_US";
    pomtik::HomeSceneManager::hasShownEvent = false;
    return pomtik::App().run(cl) == 0 && fs::exists(shot);
}

// --- the episode row's driver: the app as a process of its own ---

constexpr const char* kDriveFlag = "--drive-episode";
// The first episode of the Portuguese songs is not packaged, so the file in
// the data folder is what the player opens, as for a downloaded episode.
constexpr const char* kBundle = "pt_ant_dance";

fs::path episodeData() {
    return folder() / "episode-data";
}

// A fresh data folder holding the episode, as each launch of the driver finds it.
void prepareEpisode(const std::string& episode) {
    fs::remove_all(episodeData());
    fs::create_directories(episodeData());
    fs::copy_file(episode, episodeData() / (std::string(kBundle) + "_video.m4v"));
}

// The driver: the app in a window on the real clock, launched into the
// player on the episode, quitting at the episode's end signal as mpv quits
// at the end of the file.
int driveEpisode() {
    std::ofstream(folder() / "straight.txt")
        << "until-scene VideoPlayer 15\nwait " << bench::playback::kSeconds + 10 << "\nquit\n";
    pomtik::CommandLine cl;
    cl.headless = false;
    cl.realClock = true;
    cl.width = kW;
    cl.height = kH;
    cl.script = (folder() / "straight.txt").string();
    cl.dataDir = episodeData().string();
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
    cl.systemLanguage = "pt_BR";
    bool opened = false, ended = false;
    platform::Connection end;
    platform::FrameLoop::addFrameHook([&] {
        if (!opened) {
            opened = true;
            bench::openEpisodeInPlayer(kBundle);
            return;
        }
        if (end.connected() ||
            platform::SceneManager::instance().activeSceneName() != "VideoPlayer")
            return;
        platform::Object* picture = pomtik::Automation::findObject("Picture");
        auto* surface = picture ? picture->getComponent<platform::VideoSurface>() : nullptr;
        if (!surface)
            return;
        end = surface->loopPointReached.connect([&] {
            ended = true;
            platform::Device::instance().requestQuit();
        });
    });
    int status = 1;
    try {
        status = pomtik::App().run(cl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    end.disconnect();
    if (status == 0 && !ended)
        std::fprintf(stderr, "the episode never ended\n");
    return status == 0 && ended ? 0 : 1;
}

const std::string kBare = std::string("./bare_present home.png ") + std::to_string(int(kSpan));

void windowRows(const std::string& only) {
    const fs::path bare = BARE_PRESENT;
    fs::copy_file(bare, folder() / "bare_present", fs::copy_options::overwrite_existing);
    struct Still {
        const char* work;
        const std::string& script;
        const char* scene;
        double goal;
    };
    const Still stills[] = {
        {"home idle in a window (xvfb-run), CPU over 30 s", kHome, "HomeScene", 0.25},
        {"a still scene (the settings dialog open) in a window (xvfb-run), CPU over 30 s",
         kSettings, "HomeScene", 0.03},
    };
    for (const Still& s : stills) {
        if (only == "episode")
            break;
        bench::Comparison c;
        c.row.work = s.work;
        c.row.ours = "the app, changed areas only";
        c.row.peer = kBare;
        c.row.quantity = "our CPU s / peer CPU s";
        c.row.goal = bench::Goal::atMost(s.goal);
        c.unit = "CPU s";
        c.ours = [&] { return appCpu(s.script, s.scene, true); };
        c.peer = [] { return peerCpu(kBare, folder()); };
        c.ratio = [](double o, double p) { return o / p; };
        bench::compare(c);
    }

    if (only == "still")
        return;
    // An episode playing, against mpv playing the same file in a window of
    // the same size: each side a process of its own, its CPU taken from
    // outside from launch to exit, start-up included.
    using namespace bench::playback;
    bench::Row cpu;
    cpu.work = "720p30 playback of a 30 s episode in a window (xvfb-run), CPU on 2 cores";
    cpu.ours =
        "the app as a process of its own in the window: launched into the player scene on the "
        "episode, 30 s played, quit at its end";
    const std::string mpv = "taskset -c 0,1 mpv --really-quiet --geometry=" + std::to_string(kW) +
                            "x" + std::to_string(kH) + " clip.mp4";
    cpu.peer = mpv;
    cpu.quantity = "our CPU s / peer CPU s";
    cpu.goal = bench::Goal::atMost(1.0);
    bench::Row unused;
    // Holds this process, and so the driver it starts, to the peer's cores.
    const std::string episode = readyToPlay(cpu, unused);
    if (episode.empty())
        return;
    bench::Comparison c;
    c.row = cpu;
    c.unit = "CPU s";
    c.prepare = [&] { prepareEpisode(episode); };
    c.ours = [] {
        const double before = bench::cpuSeconds(RUSAGE_CHILDREN);
        if (bench::run({fs::read_symlink("/proc/self/exe").string(), kDriveFlag}) != 0)
            throw std::runtime_error("the driver failed");
        return bench::cpuSeconds(RUSAGE_CHILDREN) - before;
    };
    c.peer = [&] { return peerCpu(mpv, bench::playback::folder()); };
    c.ratio = [](double o, double p) { return o / p; };
    bench::compare(c);
}

void headlessRow() {
    bench::Row row;
    row.work = "home idle headless on the real clock, CPU over 30 s";
    row.ours = "the app, each frame recorded, drawn only when its pixels are asked for";
    row.peer = "-";
    row.quantity = "% of one core";
    row.goal = bench::Goal::below(5);
    int rounds = 7;
    if (const char* asked = std::getenv("POMTIK_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(asked));
    try {
        for (int i = 0; i < rounds; ++i)
            row.values.push_back(100 * appCpu(kHome, "HomeScene", false) / kSpan);
    } catch (const std::exception& e) {
        bench::reportUnmeasured(row, std::string("a run failed: ") + e.what());
        return;
    }
    bench::report(row);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kDriveFlag) == 0)
        return driveEpisode();
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    fs::create_directories(folder() / "data");
    if (!window) {
        headlessRow();
        return 0;
    }
    if (!homePicture()) {
        std::fprintf(stderr, "cannot make the home's picture\n");
        return 1;
    }
    // The episode is played by an app started afresh, in a process of its
    // own, as a child launching it would: the runs of the still rows before
    // leave state behind (the news already shown) that changes its way in.
    // For a quick look at one part: --window still, or --window episode.
    const std::string only = argc > 2 ? argv[2] : "";
    windowRows(only.empty() ? "still" : only);
    if (only.empty() &&
        bench::run({fs::read_symlink("/proc/self/exe").string(), "--window", "episode"}) != 0)
        std::fprintf(stderr, "the episode row's run failed\n");
    return 0;
}
