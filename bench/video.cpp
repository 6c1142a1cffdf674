// Playing a 30 s 1280x720 30 fps episode on a bare VideoSurface, headless on
// the real clock: the CPU seconds of the whole process from Play() to the
// end signal, against ffmpeg decoding the same file, and the pictures
// dropped on the way. The player scene's benchmark (bench_player) plays the
// same file through the whole app; this one is the video surface's own
// share, which the scene must not spoil.
//
// Our side counts every thread: the demuxer, the decoder, the sound decoded,
// resampled and mixed (the dummy sound driver still takes it in real time),
// and the main thread's frames at 60 Hz, each drawing the picture over the
// screen through the frame's draw list, its planes handed to the renderer.
// The offscreen renderer keeps those planes, as a device's driver takes
// them for its GPU, and makes no pixels since nobody looks at them.
//
// POMTIK_BENCH_THREADS=1 prints the CPU of each thread at the end of each
// playback.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/media/Audio.h"
#include "platform/media/VideoSurface.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "support/Harness.h"
#include "support/Playback.h"

namespace {

using namespace bench::playback;
using namespace platform;

// The picture over the whole screen, as the player shows it.
struct PictureView : ComponentOf<PictureView, Drawable> {
    VideoSurface* surface = nullptr;
    void draw(const Camera&) override {
        Draw::texture(*surface->texture(), Rect{0, 0, kWidth, kHeight}, Color{});
    }
};

Playback play(const std::string& episode) {
    FrameLoop::reset();
    // The real clock, which a reset of the loop sets back to simulated.
    Time::setSimulated(false);
    Object::create("camera")->addComponent<Camera>();
    auto* surface = Object::create("screen")->addComponent<VideoSurface>();
    surface->playOnAwake = false;
    surface->skipOnDrop = true;
    surface->setUrl(episode);
    Object::create("view")->addComponent<PictureView>()->surface = surface;
    bool ended = false;
    surface->loopPointReached.add([&ended] { ended = true; });

    const auto threadsBefore = threadCpu();
    const double cpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    const auto giveUp = bench::Clock::now() + std::chrono::seconds(3 * kSeconds);
    FramePacer pacer(60);
    auto last = bench::Clock::now();
    surface->Play();
    while (!ended && bench::Clock::now() < giveUp) {
        const auto now = bench::Clock::now();
        FrameLoop::frame(std::chrono::duration<double>(now - last).count());
        last = now;
        RenderPass::drawFrame();
        pacer.endFrame();
    }
    Playback result;
    result.cpu = bench::cpuSeconds(RUSAGE_SELF) - cpuBefore;
    result.shown = surface->shownFrames();
    result.dropped = surface->droppedFrames();
    printThreadCpu(threadsBefore);
    FrameLoop::reset();
    if (!ended)
        throw std::runtime_error("the episode never ended");
    return result;
}

}  // namespace

int main() {
    bench::Row cpu;
    cpu.work =
        "720p30 playback of a 30 s episode on a bare video surface, CPU on 2 cores, headless";
    cpu.ours = "VideoSurface, planes handed to the renderer";
    cpu.peer = kPeer;
    cpu.quantity = "our CPU s / peer CPU s";
    // Flat out is not how a player decodes (it keeps to the clip's rate):
    // reported for information; bench_player's rows against real players
    // judge playback.
    cpu.goal = bench::Goal::none();
    bench::Row dropped;
    dropped.work = "720p30 playback on a bare video surface: pictures dropped, headless";
    dropped.ours = "VideoSurface";
    dropped.peer = "-";
    dropped.quantity = "pictures";
    dropped.goal = bench::Goal::atMost(0).inEveryRound();

    const std::string episode = bench::playback::readyToPlay(cpu, dropped);
    if (episode.empty())
        return 0;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!Renderer::instance().openHeadless(kWidth, kHeight) || !Audio::open(true)) {
        bench::reportUnmeasured(cpu, std::string("no renderer or sound: ") + SDL_GetError());
        bench::reportUnmeasured(dropped, "no renderer or sound");
        return 0;
    }

    bench::playback::compareAndReport(cpu, dropped, [&] { return play(episode); });

    // For information: the peer itself, paced at the clip's rate, against
    // the same peer flat out.
    bench::Comparison paced;
    paced.row.work = "720p30 decode of a 30 s episode paced at its own rate, CPU on 2 cores";
    paced.row.ours = std::string("the peer paced: `") + kPacedPeer + "`";
    paced.row.peer = kPeer;
    paced.row.quantity = "paced CPU s / flat-out CPU s";
    paced.row.goal = bench::Goal::none();
    paced.unit = "CPU s";
    paced.ours = [] { return peerCpu(kPacedPeer); };
    paced.peer = [] { return peerCpu(); };
    paced.ratio = [](double p, double flat) { return p / flat; };
    bench::compare(paced);
    Audio::close();
    Renderer::instance().close();
    return 0;
}
