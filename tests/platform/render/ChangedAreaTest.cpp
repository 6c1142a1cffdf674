// Every way a screen keeps its pixels between frames: a frame that changed a
// little is drawn again only in its changed areas, and the screen must then
// hold exactly what a drawing of the whole frame puts there. The window
// cases need a display (the suite runs them under xvfb-run) and are skipped
// where the renderer asked for cannot be made.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace platform {
namespace {

constexpr int kW = 320, kH = 200;
constexpr double kFrame = 1.0 / 60;

// A picture with soft, partly transparent edges and stripes, so blending,
// scaling and a shift by one pixel all show.
TexturePtr picture(int w, int h, uint32_t seed, bool opaque = false) {
    SDL_Texture* t = SDL_CreateTexture(Renderer::instance().sdl(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeBest);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t edge = std::min({x, y, w - 1 - x, h - 1 - y});
            uint32_t a = opaque ? 255 : std::min<uint32_t>(255, 60 + edge * 50);
            uint32_t r = (x * 37 + seed * 11) & 0xFF, g = (y * 53 + seed * 29) & 0xFF;
            uint32_t b = ((x / 3 + y / 2 + seed) % 2) * 255;
            px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    return std::make_shared<Texture>(t, w, h);
}

// A decoder's picture: planar 4:2:0, its pattern moved along by `frame`.
struct Planes {
    int w, h;
    std::vector<uint8_t> y, u, v;
    Planes(int width, int height, int frame)
        : w(width),
          h(height),
          y(static_cast<size_t>(w) * h),
          u(static_cast<size_t>(w / 2) * (h / 2)),
          v(u.size()) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                y[static_cast<size_t>(j) * w + i] =
                    static_cast<uint8_t>((i * 5 + j * 3 + frame * 7));
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<uint8_t>(i * 3 + frame * 11);
            v[i] = static_cast<uint8_t>(255 - i * 2 - frame * 5);
        }
    }
    YuvPicture picture() const {
        YuvPicture p;
        p.format = SDL_PIXELFORMAT_IYUV;
        p.width = w;
        p.height = h;
        p.conversion = SDL_YUV_CONVERSION_BT601;
        p.planes[0] = y.data(), p.planes[1] = u.data(), p.planes[2] = v.data();
        p.pitch[0] = w, p.pitch[1] = w / 2, p.pitch[2] = w / 2;
        return p;
    }
};

struct Screen {
    const char* name;
    bool window;
    Renderer::Backing backing;
};

class ChangedAreaTest : public pomtik::test::EngineTest,
                        public ::testing::WithParamInterface<Screen> {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        const Screen& s = GetParam();
        auto& r = Renderer::instance();
        bool open = s.window ? r.openWindow(kW, kH, "changed areas", s.backing)
                             : r.openHeadless(kW, kH, s.backing);
        if (!open || r.backing() != s.backing)
            GTEST_SKIP() << "this machine cannot make " << s.name;
        Fonts::setFontFolder(POMTIK_BINARY_DIR "/assets/fonts");
        Object::create("Main Camera")->addComponent<Camera>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Renderer::instance().close();
    }

    static std::vector<uint32_t> screenPixels() {
        std::vector<uint32_t> pixels(kW * kH);
        EXPECT_TRUE(Renderer::instance().readPixels(nullptr, pixels.data(), kW * 4));
        return pixels;
    }

    // One frame drawn the usual way and presented, then the same frame
    // drawn whole: true when both put down the same pixels.
    ::testing::AssertionResult frameMatchesWholeRedraw() {
        RenderPass::drawFrame();
        auto incremental = screenPixels();
        last = RenderPass::lastRedraw();
        Renderer::instance().present();
        RenderPass::forgetScreen();
        RenderPass::drawFrame();
        auto whole = screenPixels();
        Renderer::instance().present();
        if (!RenderPass::lastRedraw().whole)
            return ::testing::AssertionFailure() << "the second drawing was not whole";
        for (int i = 0; i < kW * kH; ++i)
            if (incremental[i] != whole[i])
                return ::testing::AssertionFailure()
                       << "pixel " << i % kW << "," << i / kW << " is " << std::hex
                       << incremental[i] << ", drawn whole " << whole[i] << std::dec
                       << " (area drawn " << last.x << "," << last.y << " " << last.w << "x"
                       << last.h << ")";
        return ::testing::AssertionSuccess();
    }

    static Object* sprite(Vec2 at, TexturePtr texture, Vec2 size) {
        Object* o = Object::create("sprite");
        o->localPosition = at;
        auto* s = o->addComponent<SpriteRenderer>();
        s->setTexture(std::move(texture));
        s->size = size;
        return o;
    }
    static Object* element(Object* parent, Rect r) {
        Object* o = Object::create("element", parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = {r.w, r.h};
        rt->setAnchoredPosition({r.x, -r.y});
        return o;
    }
    // A still background under everything: a scaled picture in the world
    // and one at its own size on a canvas.
    static Object* stillBackground() {
        sprite({0, 0}, picture(40, 25, 3, true), {30, 20});
        Object* canvas = Object::create("Canvas");
        canvas->addComponent<Canvas>();
        element(canvas, {20, 30, 120, 80})->addComponent<RawImage>()->texture = picture(120, 80, 5);
        return canvas;
    }

    RenderPass::Redraw last;
};

TEST_P(ChangedAreaTest, TheFrameAfterAChangedAreaIsDrawnEqualsAWholeRedraw) {
    struct Case {
        const char* what;
        // Builds the scene; returns what changes it from one frame to the next.
        std::function<std::function<void(int)>()> build;
    };
    std::vector<Planes> keep;
    const Case cases[] = {
        {"a sprite moving over a still background",
         [] {
             stillBackground();
             Object* moving = sprite({-4, -2}, picture(20, 14, 1), {1.6f, 1.1f});
             return [moving](int) { moving->localPosition += Vec2{0.13f, 0.05f}; };
         }},
        {"a tween",
         [] {
             stillBackground();
             Object* moving = sprite({-5, 2}, picture(16, 16, 2), {1.2f, 1.2f});
             Tween::MoveTo(*moving, {4, -1}, 0.4f);
             return [](int) {};
         }},
        {"a text changing",
         [] {
             Object* canvas = stillBackground();
             auto* text = element(canvas, {60, 40, 160, 40})->addComponent<Text>();
             text->text = "Ant";
             text->fontSize = 22;
             return [text](int frame) {
                 text->text = frame % 2 ? "Ant " + std::to_string(frame) : "Bee";
             };
         }},
        {"a video picture",
         [&keep] {
             Object* canvas = stillBackground();
             SDL_Texture* t = SDL_CreateTexture(Renderer::instance().sdl(), SDL_PIXELFORMAT_IYUV,
                                                SDL_TEXTUREACCESS_STREAMING, 64, 48);
             auto video = std::make_shared<Texture>(t, 64, 48);
             element(canvas, {150, 90, 128, 96})->addComponent<RawImage>()->texture = video;
             return [video, &keep](int frame) {
                 keep.emplace_back(64, 48, frame);
                 video->updateYuv(keep.back().picture());
             };
         }},
    };
    for (const Case& c : cases) {
        FrameLoop::reset();
        Object::create("Main Camera")->addComponent<Camera>();
        auto change = c.build();
        change(0);
        FrameLoop::frame(kFrame);
        RenderPass::drawFrame();
        Renderer::instance().present();
        int changedAreas = 0;
        for (int frame = 1; frame <= 24; ++frame) {
            change(frame);
            FrameLoop::frame(kFrame);
            ASSERT_TRUE(frameMatchesWholeRedraw()) << c.what << ", frame " << frame;
            if (!last.whole && last.drawn > 0)
                ++changedAreas;
        }
        // The check means something only when the frames took the short way.
        EXPECT_GE(changedAreas, 12) << c.what;
    }
}

// Nothing changed: nothing is drawn, and nothing goes to the display.
TEST_P(ChangedAreaTest, AStillFrameDrawsAndPresentsNothing) {
    stillBackground();
    sprite({1, 1}, picture(12, 12, 4), {1, 1});
    RenderPass::drawFrame();
    Renderer::instance().present();
    auto before = screenPixels();
    for (int i = 0; i < 3; ++i) {
        FrameLoop::frame(kFrame);
        RenderPass::drawFrame();
        EXPECT_EQ(RenderPass::lastRedraw().drawn, 0);
        EXPECT_FALSE(Renderer::instance().present());
    }
    EXPECT_EQ(screenPixels(), before);
}

// A window says its size changed when it may not have (shown, moved to
// another display): frames still go where they are kept, and the next one
// still equals its drawing in whole.
TEST_P(ChangedAreaTest, ASizeChangeToTheSameSizeKeepsFramesWhereTheyAreKept) {
    stillBackground();
    Object* moving = sprite({-3, 0}, picture(14, 10, 6), {1.2f, 0.9f});
    RenderPass::drawFrame();
    Renderer::instance().present();
    auto& r = Renderer::instance();
    r.updateSize();
    EXPECT_EQ(SDL_GetRenderTarget(r.sdl()), r.screenTarget());
    moving->localPosition += Vec2{0.4f, 0.1f};
    FrameLoop::frame(kFrame);
    EXPECT_TRUE(frameMatchesWholeRedraw());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ChangedAreaTest,
    ::testing::Values(Screen{"offscreen", false, Renderer::Backing::Offscreen},
                      Screen{"offscreen kept in a texture", false, Renderer::Backing::Canvas},
                      Screen{"window surface", true, Renderer::Backing::WindowSurface},
                      Screen{"window kept in a texture", true, Renderer::Backing::Canvas}),
    [](const ::testing::TestParamInfo<Screen>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

}  // namespace
}  // namespace platform
