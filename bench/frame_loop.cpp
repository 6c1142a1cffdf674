// CPU time of one frame of the app's loop at 60 frames a second, headless:
// input dispatch, fixed steps, updates, routines, tweens, destruction and
// the software render of the whole screen.
//
// The scene holds 2,000 objects, each with a component that works in its
// Update, a routine that waits and wakes, and a tween that keeps moving it,
// plus a canvas of 300 interface elements: texts (a few of them counting, so
// they are drawn again every second), pictures and buttons, with a finger
// tapping the buttons now and then. The last line printed gives the frame's
// CPU time as a share of the 16.7 ms frame budget (goal: under 10 % on one
// core), with the loop and the render apart.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/anim/Tween.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

constexpr int kObjects = 2000;
constexpr int kColumns = 20, kRows = 15;  // 300 interface elements
constexpr double kFrame = 1.0 / 60;
constexpr double kBudgetMs = 1000.0 / 60;

// Work of the kind a scene's controller does every frame.
struct Wobble : ComponentOf<Wobble> {
    float phase = 0;
    float speed = 1;
    void Update() override {
        phase += speed * static_cast<float>(Time::deltaTime());
        if (phase > 6.2831853f)
            phase -= 6.2831853f;
        object().localRotation = phase * 2;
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

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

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
    for (int i = 0; i < kObjects; ++i) {
        Object* o = Object::create("thing" + std::to_string(i));
        auto* w = o->addComponent<Wobble>();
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

bool openPlatform() {
    static bool opened = false;
    if (!opened) {
        Fonts::setFontFolder(POMTIK_BINARY_DIR "/assets/fonts");
        ArtCache::setArtFolder(POMTIK_BINARY_DIR "/assets/art");
        opened = Renderer::instance().openHeadless(1280, 800);
    }
    return opened;
}

// A finger taps a button every half second, as a child would.
void feedInput(uint64_t frame) {
    Vec2 onButton{4 + 2 * 64 + 30, 4 + 25};
    if (frame % 30 == 0)
        Input::pointerDown(1, onButton);
    else if (frame % 30 == 6)
        Input::pointerUp(1, onButton);
}

struct Totals {
    double loopMs = 0, renderMs = 0, frameMs = 0;
} totals;

void run(benchmark::State& state, bool loop, bool render) {
    if (!openPlatform()) {
        state.SkipWithError("no headless renderer");
        return;
    }
    buildScene();
    // Settle first: art rasterised, texts rendered, every routine started.
    for (int i = 0; i < 120; ++i) {
        FrameLoop::frame(kFrame);
        RenderPass::drawFrame();
    }
    uint64_t frames = 0;
    double cpu = 0;
    for (auto _ : state) {
        double start = cpuSeconds();
        if (loop) {
            Input::beginFrame();
            feedInput(frames);
            EventSystem::instance().process();
            FrameLoop::frame(kFrame);
        }
        if (render)
            RenderPass::drawFrame();
        cpu += cpuSeconds() - start;
        ++frames;
    }
    double ms = frames ? cpu * 1000 / frames : 0;
    state.counters["cpu_ms_per_frame"] = ms;
    state.counters["budget_share_pct"] = ms / kBudgetMs * 100;
    (loop && render ? totals.frameMs : loop ? totals.loopMs : totals.renderMs) = ms;
    FrameLoop::reset();
}

void BM_FrameLoopOnly(benchmark::State& state) {
    run(state, true, false);
}
void BM_RenderOnly(benchmark::State& state) {
    run(state, false, true);
}
void BM_WholeFrame(benchmark::State& state) {
    run(state, true, true);
}

BENCHMARK(BM_FrameLoopOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "frame: %.2f ms CPU = %.1f %% of the %.1f ms budget (goal under 10 %%); loop %.2f ms, "
        "render %.2f ms\n",
        totals.frameMs, totals.frameMs / kBudgetMs * 100, kBudgetMs, totals.loopMs,
        totals.renderMs);
    Renderer::instance().close();
    return 0;
}
