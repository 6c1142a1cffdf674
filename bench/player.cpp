// Playing a 30 s 1280x720 30 fps episode through the player scene, as a
// child opens it (home, the videos, the songs, the episode's tile), on the
// real clock: the CPU seconds of the whole app from the player's first frame
// to the episode's end signal, against ffmpeg decoding the same file, and
// the pictures dropped on the way.
//
// Our side counts every thread of the app: the demuxer, the decoder (one
// thread at this size), the sound decoded, resampled and mixed, the main
// thread's frames at 60 Hz (the scene, its overlay and progress, the frame's
// draw list) and each picture's planes handed to the renderer. Headless, the
// offscreen renderer keeps those planes, as a device's driver takes them for
// its GPU, and makes no pixels since nobody looks at them (a screenshot
// would make them). With --window (run under xvfb-run by make bench) the
// same playback is drawn and presented in a real window by Mesa's software
// rasteriser, which does a GPU's work on the CPU: reported for information.
//
// POMTIK_BENCH_THREADS=1 prints the CPU of each thread at the end of each
// playback.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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
#include "support/BenchSupport.h"
#include "support/Harness.h"
#include "support/Launch.h"
#include "support/Playback.h"

namespace {

namespace fs = std::filesystem;
using namespace bench::playback;

// The first episode of the Portuguese songs is not packaged, so the file in
// the data folder is what the player opens, as for a downloaded episode.
constexpr const char* kBundle = "pt_ant_dance";

// A fresh data folder holding the episode, and the script of a child's way
// to it, for one viewing.
void prepareViewing(const std::string& episode) {
    const fs::path data = folder() / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy_file(episode, data / (std::string(kBundle) + "_video.m4v"));
    // At launch a Portuguese child is shown the news first; back closes it.
    std::ofstream(folder() / "script.txt")
        << "until-scene HomeScene 15\nwait 0.5\nkey back\nwait 0.5\ntap Videos\n"
           "until-scene VideosScene 5\nwait 0.5\ntap SongsButton\nwait 0.5\n"
           "tap CollectionButton1\nwait 0.5\ntap Episode_"
        << kBundle << "\nuntil-scene VideoPlayer 5\nwait " << kSeconds + 4 << "\nquit\n";
    // Straight into the player, as opening the episode from outside does.
    std::ofstream(folder() / "straight.txt")
        << "until-scene VideoPlayer 15\nwait " << kSeconds + 10 << "\nquit\n";
}

// One child's viewing in the folder prepareViewing made: the app from its
// launch into the player; the episode measured from the player's first
// frame to its end. `straight`: the player opened on the episode at launch,
// and the app quits when the episode ends, as a media player does.
Playback view(bool window, bool straight = false) {
    const fs::path data = folder() / "data";

    pomtik::CommandLine cl;
    cl.headless = !window;
    cl.realClock = true;
    cl.script = (folder() / (straight ? "straight.txt" : "script.txt")).string();
    cl.dataDir = data.string();
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
    cl.systemLanguage = "pt_BR";

    Playback result;
    bool ended = false;
    double cpuAtStart = 0;
    std::map<std::string, ThreadCpu> threadsAtStart;
    platform::Connection end;
    bool opened = !straight;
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
        threadsAtStart = threadCpu();
        cpuAtStart = bench::cpuSeconds(RUSAGE_SELF);
        end = surface->loopPointReached.connect([&, surface] {
            if (ended)
                return;
            result.cpu = bench::cpuSeconds(RUSAGE_SELF) - cpuAtStart;
            result.shown = surface->shownFrames();
            result.dropped = surface->droppedFrames();
            ended = true;
            printThreadCpu(threadsAtStart);
            if (straight)
                platform::Device::instance().requestQuit();
        });
    });
    // Each round is a launch: the news shows again, the playlist starts over.
    pomtik::HomeSceneManager::hasShownEvent = false;
    pomtik::VideoProvider::instance().setCurrentVideo(nullptr);
    const int status = pomtik::App().run(cl);
    end.disconnect();
    if (status != 0 || !ended)
        throw std::runtime_error(status != 0
                                     ? "the app's run failed (exit " + std::to_string(status) + ")"
                                     : "the episode never ended");
    return result;
}

Playback viewing(const std::string& episode, bool window) {
    prepareViewing(episode);
    return view(window);
}

// --- the app as a whole process, against media players as typed ---

constexpr const char* kDriveFlag = "--drive";

// The driver: this program run again with kDriveFlag plays one viewing
// headless and prints the pictures it showed and dropped.
int drive() {
    Playback p;
    try {
        p = view(false, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%lld %lld\n", static_cast<long long>(p.shown), static_cast<long long>(p.dropped));
    return 0;
}

// One viewing by the driver as a process of its own: its CPU seconds (every
// thread, from its launch to its exit, start-up included), measured from
// outside as the peer's are.
Playback drivenViewing() {
    const std::string output = (folder() / "driven.txt").string();
    const double before = bench::cpuSeconds(RUSAGE_CHILDREN);
    if (bench::run({"/proc/self/exe", kDriveFlag}, output.c_str()) != 0)
        throw std::runtime_error("the driver failed");
    Playback p;
    p.cpu = bench::cpuSeconds(RUSAGE_CHILDREN) - before;
    // Its last line: whatever the app logged comes before.
    std::ifstream in(output);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    long long shown = 0, dropped = 0;
    if (std::sscanf(last.c_str(), "%lld %lld", &shown, &dropped) != 2)
        throw std::runtime_error("the driver told nothing");
    p.shown = shown;
    p.dropped = dropped;
    return p;
}

// A media player as typed in the episode's folder: its CPU seconds and the
// pictures it says it dropped (mpv's status line and ffmpeg's progress name
// them once there are any).
double playerCpu(const char* command, std::vector<long long>& drops) {
    const double before = bench::cpuSeconds(RUSAGE_CHILDREN);
    const std::string output = bench::shellOutput(command, folder().string());
    if (output.empty())
        throw std::runtime_error(std::string("the peer failed: ") + command);
    const double cpu = bench::cpuSeconds(RUSAGE_CHILDREN) - before;
    long long dropped = 0;
    for (const char* label : {"Dropped:", "drop="})
        if (const std::size_t at = output.rfind(label); at != std::string::npos)
            dropped = std::atoll(output.c_str() + at + std::strlen(label));
    drops.push_back(dropped);
    return cpu;
}

// Our whole process against `peer`, round by round, then the pictures both
// sides dropped in the same rounds.
void compareWithPlayer(const std::string& episode, const char* peer, const std::string& work,
                       bench::Goal goal) {
    bench::Comparison c;
    c.row.work = work;
    c.row.ours =
        "the app as a process of its own: launched into the player scene on the episode, 30 s "
        "played, quit at its end";
    c.row.peer = peer;
    c.row.quantity = "our CPU s / peer CPU s";
    c.row.goal = goal;
    c.unit = "CPU s";
    std::vector<Playback> ours;
    std::vector<long long> theirs;
    c.prepare = [&] { prepareViewing(episode); };
    c.ours = [&] {
        ours.push_back(drivenViewing());
        return ours.back().cpu;
    };
    c.peer = [&] { return playerCpu(peer, theirs); };
    c.ratio = [](double o, double p) { return o / p; };
    const bench::Row measured = bench::compare(c);

    bench::Row dropped;
    dropped.work = work + ": pictures dropped by our side";
    dropped.ours = "the app as a process of its own";
    dropped.peer = peer;
    dropped.quantity = "pictures";
    dropped.goal = bench::Goal::atMost(0).inEveryRound();
    if (measured.values.empty()) {
        bench::reportUnmeasured(dropped, measured.note);
        return;
    }
    // The untimed first run of each side is left out, as it is from the ratios.
    std::string shown, peerDrops;
    for (std::size_t i = 1; i < ours.size(); ++i) {
        dropped.values.push_back(static_cast<double>(ours[i].dropped));
        shown += (shown.empty() ? "" : ", ") + std::to_string(ours[i].shown);
    }
    for (std::size_t i = 1; i < theirs.size(); ++i)
        peerDrops += (peerDrops.empty() ? "" : ", ") + std::to_string(theirs[i]);
    dropped.note = "ours shown of " + std::to_string(kSeconds * kFrameRate) + ": " + shown +
                   "; the peer's own count of dropped pictures: " + peerDrops;
    bench::report(dropped);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kDriveFlag) == 0)
        return drive();
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const std::string mode = window ? "in a window (xvfb-run)" : "headless";
    bench::Row cpu;
    cpu.work =
        "720p30 playback of a 30 s episode through the player scene, CPU on 2 cores, " + mode;
    cpu.ours = window ? "the app playing it, drawn and presented by Mesa's software GL"
                      : "the app playing it, planes handed to the renderer";
    cpu.peer = kPeer;
    cpu.quantity = "our CPU s / peer CPU s";
    // Flat out is not how a player decodes (it keeps to the clip's rate):
    // reported for information; the rows against real players below judge.
    cpu.goal = bench::Goal::none();
    bench::Row dropped;
    dropped.work = "720p30 playback through the player scene: pictures dropped, " + mode;
    dropped.ours = "the app playing it";
    dropped.peer = "-";
    dropped.quantity = "pictures";
    dropped.goal = window ? bench::Goal::none() : bench::Goal::atMost(0).inEveryRound();

    const std::string episode = bench::playback::readyToPlay(cpu, dropped);
    if (episode.empty())
        return 0;

    bench::playback::compareAndReport(cpu, dropped, [&] { return viewing(episode, window); });
    if (window)
        return 0;

    // Against what a user would run instead, both sides whole processes on
    // every core as typed: the pinning above is let go, for the driver too.
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long i = 0, n = ::sysconf(_SC_NPROCESSORS_ONLN); i < n && i < CPU_SETSIZE; ++i)
        CPU_SET(i, &all);
    ::sched_setaffinity(0, sizeof all, &all);
    compareWithPlayer(episode, "mpv --vo=null --ao=null clip.mp4",
                      "720p30 playback of a 30 s episode against a media player, headless, "
                      "real clock, CPU of all threads",
                      bench::Goal::atMost(0.8).inEveryRound());
    compareWithPlayer(episode, "ffmpeg -re -threads 1 -i clip.mp4 -f null -",
                      "720p30 playback of a 30 s episode against a paced decode with its sound, "
                      "headless, real clock, CPU of all threads",
                      bench::Goal::atMost(0.9).worstRoundWithin(1.0));
    return 0;
}
