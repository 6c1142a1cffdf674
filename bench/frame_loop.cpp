// One frame of the app's loop against the limit of the renderer: a bare SDL
// loop drawing the same textures at the same places in the same order.
//
// The scene holds 2,000 objects, each a sprite that moves (a tween keeps it
// wandering, a component turns it in its Update, a routine blinks it), plus
// a canvas of 300 interface elements: texts (a few counting, so drawn again
// every second), pictures and buttons, a finger tapping a button now and
// then. Each frame our side runs input, updates, routines and tweens,
// records the draw list and draws it; the bare loop replays, with plain SDL
// calls, the draws our side recorded in a capture pass. What is left of our
// frame once the bare loop's time is taken away is the engine's own cost.
//
// Headless by default (SDL's software renderer on a surface); with --window
// in a real window, run under a virtual display by `make bench`.
//
// How the cost grows, headless: the same frame with 500, 2,000 and 8,000
// sprites (the interface alike), each step against the one before round by
// round (goal: at most linear, four times the CPU for four times the
// sprites).
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"

using namespace platform;

namespace {

constexpr int kObjects = 2000;
// The sprites of the scene being built: kObjects but while the work grows.
int objects = kObjects;
constexpr int kColumns = 20, kRows = 15;  // 300 interface elements
constexpr double kFrame = 1.0 / 60;
constexpr double kBudgetMs = 1000.0 / 60;
constexpr int kFramesPerRound = 120;

// Work of the kind a scene's controller does every frame.
struct Wobble : ComponentOf<Wobble> {
    float phase = 0;
    float speed = 1;
    SpriteRenderer* sprite = nullptr;
    void Update() override {
        phase += speed * static_cast<float>(Time::deltaTime());
        if (phase > 6.2831853f)
            phase -= 6.2831853f;
        // A slow shimmer: the tint changes, the sprite is drawn upright.
        const float glow = 0.85f + 0.15f * std::sin(phase);
        if (sprite)
            sprite->color = Color{glow, glow, 1, 1};
    }
};

Routine blink(Object* o, double every) {
    for (;;) {
        co_await Wait(every);
        o->alpha = o->alpha < 1 ? 1.0f : 0.8f;
    }
}

void wander(Object& o) {
    Vec2 to{Random::Range(-8.0f, 8.0f), Random::Range(-5.0f, 5.0f)};
    Ref<Object> self(&o);
    Tween::MoveTo(o, to, Random::Range(0.5f, 2.0f)).setOnComplete([self] {
        if (Object* me = self.get())
            wander(*me);
    });
}

struct Counter : ComponentOf<Counter> {
    Text* text = nullptr;
    int shown = -1;
    void Update() override {
        int seconds = static_cast<int>(Time::time());
        if (seconds != shown) {
            shown = seconds;
            text->text = "Vídeos " + std::to_string(seconds);
        }
    }
};

const char* const kArt[] = {"button_play",  "button_heart", "icon_download_cloud",
                            "book_cover_1", "pomtik_face",  "flower_pink",
                            "cloud_1",      "button_gear"};
const char* const kWords[] = {"Vídeos", "Libros", "Puzzle", "Abeja", "Ajustes", "Canción"};

Object* cell(Object* parent, int column, int row, const std::string& name) {
    Object* o = Object::create(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->sizeDelta = {60, 50};
    rt->setAnchoredPosition({4 + column * 64.0f, -(4 + row * 53.0f)});
    return o;
}

void buildScene() {
    FrameLoop::reset();
    EventSystem::instance().reset();
    Random::seed(7);

    Object::create("Main Camera")->addComponent<Camera>();
    for (int i = 0; i < objects; ++i) {
        Object* o = Object::create("thing" + std::to_string(i));
        o->localPosition = {Random::Range(-8.0f, 8.0f), Random::Range(-5.0f, 5.0f)};
        auto* sprite = o->addComponent<SpriteRenderer>();
        sprite->setArt(kArt[i % 8]);
        sprite->size = {0.5f, 0.5f};
        sprite->sortingOrder = i % 7;
        auto* w = o->addComponent<Wobble>();
        w->sprite = sprite;
        w->speed = Random::Range(0.5f, 2.0f);
        startRoutine(*o, blink(o, Random::Range(0.1f, 1.0f)));
        wander(*o);
    }

    Object* canvasObject = Object::create("Canvas");
    canvasObject->addComponent<Canvas>();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            int n = row * kColumns + column;
            Object* o = cell(canvasObject, column, row, "element" + std::to_string(n));
            switch (n % 3) {
                case 0: {
                    auto* t = o->addComponent<Text>();
                    t->text = kWords[n % 6];
                    t->fontSize = 20;
                    t->alignment = TextAlign::Center;
                    t->upperCase = n % 2 == 0;
                    if (n % 30 == 0)
                        o->addComponent<Counter>()->text = t;
                    break;
                }
                case 1:
                    o->addComponent<Image>(kArt[n % 8])->preserveAspect = true;
                    break;
                default:
                    RectTransform::of(*o)->sizeDelta = {50, 50};  // round buttons
                    o->addComponent<Image>("button_next");
                    o->addComponent<Button>()->onClick.add([o] { o->alpha = 1.5f - o->alpha; });
                    break;
            }
        }
    }
}

bool openPlatform(bool window) {
    Fonts::setFontFolder(POMTIK_BINARY_DIR "/assets/fonts");
    ArtCache::setArtFolder(POMTIK_BINARY_DIR "/assets/art");
    return window ? Renderer::instance().openWindow(1280, 800, "Pomtik frame bench")
                  : Renderer::instance().openHeadless(1280, 800);
}

// A finger taps a button every half second, as a child would.
void feedInput(uint64_t frame) {
    Vec2 onButton{4 + 2 * 64 + 30, 4 + 25};
    if (frame % 30 == 0)
        Input::pointerDown(1, onButton);
    else if (frame % 30 == 6)
        Input::pointerUp(1, onButton);
}

// Ends a frame the same way on both sides: shown in a window, and the
// renderer's queue drawn out either way.
void endFrame() {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!Renderer::instance().window()) {
        SDL_RenderFlush(r);
    } else {
        SDL_RenderPresent(r);
        SDL_PumpEvents();
    }
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The engine's own CPU: the main thread's, from the top of a frame to its
// draw list recorded (input, updates, routines, tweens, recording). The
// rest of the frame is the renderer drawing.
double frameStartCpu = 0;
double engineCpu = 0;

void ourFrame(uint64_t frame) {
    frameStartCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    Input::beginFrame();
    feedInput(frame);
    EventSystem::instance().process();
    FrameLoop::frame(kFrame);
    RenderPass::drawFrame();
    endFrame();
}

// A scene built afresh and settled: art rasterised, texts rendered, every
// routine started.
void freshScene() {
    buildScene();
    for (uint64_t i = 0; i < 120; ++i)
        ourFrame(i);
}

// One draw as the bare loop makes it.
struct BareDraw {
    DrawCommand::Kind kind;
    SDL_Texture* texture;
    SDL_BlendMode blend;
    SDL_RendererFlip flip;
    uint8_t r, g, b, a;
    bool clipped;
    SDL_Rect clip, src;
    SDL_FRect dst;
    double angle;
};

struct Capture {
    std::vector<std::vector<BareDraw>> frames;
    std::vector<std::shared_ptr<const Texture>> textures;  // alive while replayed
    std::size_t draws = 0;
};

// The frames our side draws in a round, as bare draws.
Capture capture() {
    Capture c;
    freshScene();
    RenderPass::observeFrames([&c](const DrawList& list) {
        engineCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - frameStartCpu;
        auto& frame = c.frames.emplace_back();
        for (const DrawCommand& d : list.commands()) {
            BareDraw b{d.kind, nullptr,   d.blend, d.flip, d.r,   d.g,    d.b,
                       d.a,    d.clipped, d.clip,  d.src,  d.dst, d.angle};
            if (d.texture) {
                b.texture = d.texture->sdl();
                c.textures.push_back(d.texture->shared_from_this());
            }
            frame.push_back(b);
        }
        c.draws += frame.size();
    });
    for (uint64_t i = 0; i < kFramesPerRound; ++i)
        ourFrame(120 + i);
    RenderPass::observeFrames(
        [](const DrawList&) { engineCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - frameStartCpu; });
    return c;
}

void bareFrame(SDL_Renderer* r, const std::vector<BareDraw>& frame) {
    bool clipping = false;
    SDL_RenderSetClipRect(r, nullptr);
    for (const BareDraw& d : frame) {
        if (d.clipped != clipping || d.clipped) {
            SDL_RenderSetClipRect(r, d.clipped ? &d.clip : nullptr);
            clipping = d.clipped;
        }
        switch (d.kind) {
            case DrawCommand::Kind::Clear:
                SDL_SetRenderDrawColor(r, d.r, d.g, d.b, d.a);
                SDL_RenderClear(r);
                break;
            case DrawCommand::Kind::Fill:
                SDL_SetRenderDrawBlendMode(r, d.blend);
                SDL_SetRenderDrawColor(r, d.r, d.g, d.b, d.a);
                SDL_RenderFillRectF(r, &d.dst);
                break;
            case DrawCommand::Kind::Copy:
                SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
                SDL_SetTextureAlphaMod(d.texture, d.a);
                SDL_RenderCopyF(r, d.texture, &d.src, &d.dst);
                break;
            case DrawCommand::Kind::CopyEx:
                SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
                SDL_SetTextureAlphaMod(d.texture, d.a);
                SDL_RenderCopyExF(r, d.texture, &d.src, &d.dst, d.angle, nullptr, d.flip);
                break;
        }
    }
    SDL_RenderSetClipRect(r, nullptr);
    endFrame();
}

// One round of our side with `sprites` sprites: CPU milliseconds a frame.
double ourRound(int sprites) {
    objects = sprites;
    freshScene();
    const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (uint64_t i = 0; i < kFramesPerRound; ++i)
        ourFrame(120 + i);
    const double ms = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1000 / kFramesPerRound;
    objects = kObjects;
    return ms;
}

std::string thousands(int n) {
    return n >= 1000 ? std::to_string(n / 1000) + "," + std::to_string(n % 1000 + 1000).substr(1)
                     : std::to_string(n);
}

// Each step of the growing scene against the one before.
void growth() {
    const int steps[] = {500, 2000, 8000};
    for (std::size_t step = 1; step < std::size(steps); ++step) {
        const int smaller = steps[step - 1], larger = steps[step];
        bench::Comparison c;
        c.row.work = "frame loop as the sprites grow, headless: " + thousands(larger) +
                     " sprites against " + thousands(smaller);
        c.row.ours = "FrameLoop::frame + RenderPass::drawFrame, " + thousands(larger) +
                     " sprites + 300 interface elements";
        c.row.peer = "the same frame with " + thousands(smaller) + " sprites (in process)";
        c.row.quantity = "larger CPU / smaller CPU";
        c.row.goal = bench::Goal::atMost(double(larger) / smaller);
        c.unit = "ms CPU a frame";
        c.ours = [larger] { return ourRound(larger); };
        c.peer = [smaller] { return ourRound(smaller); };
        c.ratio = [](double large, double small) { return large / small; };
        bench::compare(c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const std::string mode = window ? "in a window (xvfb-run)" : "headless";
    bench::Row row;
    row.work = "frame of 2,000 moving sprites + 300 interface elements, " + mode;
    row.ours = "FrameLoop::frame + RenderPass::drawFrame";
    row.peer = "bare SDL loop drawing the same textures at the same places (in process)";
    row.quantity = "our CPU / bare CPU";
    row.goal = bench::Goal::atMost(1.25);
    bench::Row engine;
    engine.work = "engine's own CPU per frame (all but the renderer's drawing), " + mode;
    engine.ours = row.ours;
    engine.peer = "-";
    engine.quantity = "% of the 16.7 ms frame";
    engine.goal = bench::Goal::below(10);
    if (!openPlatform(window)) {
        bench::reportUnmeasured(row, std::string("no renderer: ") + SDL_GetError());
        bench::reportUnmeasured(engine, "no renderer");
        return 0;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(Renderer::instance().sdl(), &info);

    const auto captureStart = bench::Clock::now();
    Capture captured = capture();
    std::printf("capture took %.1f s\n", bench::secondsSince(captureStart));
    std::printf("captured %zu frames, %.0f draws a frame, renderer %s\n", captured.frames.size(),
                static_cast<double>(captured.draws) / static_cast<double>(captured.frames.size()),
                info.name);
    std::fflush(stdout);

    bench::Comparison c;
    c.row = row;
    c.unit = "ms CPU a frame";
    double roundEngineMs = 0;
    c.ours = [&roundEngineMs] {
        freshScene();
        engineCpu = 0;
        const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (uint64_t i = 0; i < kFramesPerRound; ++i)
            ourFrame(120 + i);
        roundEngineMs = engineCpu * 1000 / kFramesPerRound;
        return (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1000 / kFramesPerRound;
    };
    c.peer = [&captured] {
        SDL_Renderer* r = Renderer::instance().sdl();
        const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (const auto& frame : captured.frames)
            bareFrame(r, frame);
        return (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1000 /
               static_cast<double>(captured.frames.size());
    };
    c.ratio = [&engine, &roundEngineMs](double ours, double bare) {
        engine.values.push_back(roundEngineMs / kBudgetMs * 100);
        return ours / bare;
    };
    c.row.note = std::string("renderer ") + info.name;
    bench::compare(c);
    engine.note = std::string("main thread, top of the frame to its draw list recorded");
    bench::report(engine);
    captured = {};
    if (!window)
        growth();
    FrameLoop::reset();
    Renderer::instance().close();
    return 0;
}
