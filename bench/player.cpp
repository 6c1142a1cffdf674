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
#include "content/VideoProvider.h"
#include "home/HomeSceneManager.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/media/VideoSurface.h"
#include "support/Harness.h"
#include "support/Playback.h"

namespace {

namespace fs = std::filesystem;
using namespace bench::playback;

// The first episode of the Portuguese songs is not packaged, so the file in
// the data folder is what the player opens, as for a downloaded episode.
constexpr const char* kBundle = "pt_ant_dance";

// One child's viewing: the app from its launch into the player; the episode
// measured from the player's first frame to its end.
Playback viewing(const std::string& episode, bool window) {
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

    pomtik::CommandLine cl;
    cl.headless = !window;
    cl.realClock = true;
    cl.script = (folder() / "script.txt").string();
    cl.dataDir = data.string();
    cl.assetsDir = std::string(POMTIK_BINARY_DIR) + "/assets";
    cl.systemLanguage = "pt_BR";

    Playback result;
    bool ended = false;
    double cpuAtStart = 0;
    std::map<std::string, ThreadCpu> threadsAtStart;
    platform::Connection end;
    platform::FrameLoop::addFrameHook([&] {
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

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const std::string mode = window ? "in a window (xvfb-run)" : "headless";
    bench::Row cpu;
    cpu.work =
        "720p30 playback of a 30 s episode through the player scene, CPU on 2 cores, " + mode;
    cpu.ours = window ? "the app playing it, drawn and presented by Mesa's software GL"
                      : "the app playing it, planes handed to the renderer";
    cpu.peer = kPeer;
    cpu.quantity = "our CPU s / peer CPU s";
    cpu.goal = window ? bench::Goal::none() : bench::Goal::atMost(1.15).worstRoundWithin(1.3);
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
    return 0;
}
