#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTest.h"

namespace platform::test {

// Writes down every pointer event its object receives, as "name:event".
struct PointerLog : ComponentOf<PointerLog>,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler,
                    IPointerEnterHandler,
                    IPointerExitHandler {
    explicit PointerLog(std::vector<std::string>* l = nullptr) : log(l) {
        addTraits(kPointerTarget);
    }
    std::vector<std::string>* log;
    void note(const char* what) { log->push_back(object().name + ":" + what); }
    void OnPointerDown(const PointerEventData&) override { note("down"); }
    void OnPointerUp(const PointerEventData&) override { note("up"); }
    void OnPointerClick(const PointerEventData&) override { note("click"); }
    void OnPointerEnter(const PointerEventData&) override { note("enter"); }
    void OnPointerExit(const PointerEventData&) override { note("exit"); }
};

// A headless screen with one canvas at the reference size (one canvas unit
// is one pixel), and pointer input fed frame by frame as the runner does.
class UiTest : public pomtik::test::EngineTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Renderer::instance().openHeadless(1280, 800));
        EngineTest::SetUp();
        canvasObject = Object::create("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
    }

    // An element at a screen rectangle (top-left origin) at scale 1.
    static Object* element(const std::string& name, Object* parent, Rect r) {
        Object* o = Object::create(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = {r.w, r.h};
        Rect parentRect = RectTransform::screenRectOf(*parent);
        rt->setAnchoredPosition({r.x - parentRect.x, -(r.y - parentRect.y)});
        return o;
    }
    // An element that catches pointers (an invisible image).
    static Object* target(const std::string& name, Object* parent, Rect r) {
        Object* o = element(name, parent, r);
        o->addComponent<Image>();
        return o;
    }

    // One frame: the pointer changes, dispatch, then the frame itself.
    template <class Feed>
    void frame(Feed feed) {
        Input::beginFrame();
        feed();
        EventSystem::instance().process();
        FrameLoop::frame(1.0 / 60);
    }
    void frame() {
        frame([] {});
    }
    void down(Vec2 p, int finger = 0) {
        frame([&] { Input::pointerDown(finger, p); });
    }
    void move(Vec2 p, int finger = 0) {
        frame([&] { Input::pointerMove(finger, p); });
    }
    void up(Vec2 p, int finger = 0) {
        frame([&] { Input::pointerUp(finger, p); });
    }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    // Down at `from`, moved in `steps` frames to `to`, and released there.
    void drag(Vec2 from, Vec2 to, int steps = 6) {
        down(from);
        for (int i = 1; i <= steps; ++i)
            move(Vec2::lerp(from, to, static_cast<float>(i) / steps));
        up(to);
    }

    Object* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// What a headless frame drew: the whole screen read back from the renderer.
class Drawn {
  public:
    Drawn() {
        RenderPass::drawFrame();
        width_ = Renderer::instance().width();
        height_ = Renderer::instance().height();
        pixels_.resize(static_cast<size_t>(width_) * height_);
        SDL_RenderReadPixels(Renderer::instance().sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                             pixels_.data(), width_ * 4);
    }
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        uint32_t v = pixels_[static_cast<size_t>(y) * width_ + x];
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF)};
    }
    // The bounding box of every pixel in `area` that is not the background
    // (black), or an empty rect.
    Rect ink(Rect area) const {
        int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
        forEach(area, [&](int x, int y, Pixel p) {
            if (p.r + p.g + p.b > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        });
        if (x1 < 0)
            return {};
        return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                static_cast<float>(y1 - y0 + 1)};
    }
    // How many pixels of `area` are within `tolerance` of a colour.
    int count(Rect area, Color c, int tolerance = 8) const {
        int n = 0;
        auto near = [&](int v, float want) { return std::abs(v - want * 255) <= tolerance; };
        forEach(area, [&](int, int, Pixel p) {
            if (near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b))
                ++n;
        });
        return n;
    }
    Rect screen() const { return {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; }

  private:
    template <class F>
    void forEach(Rect area, F&& f) const {
        int x0 = std::max(0, static_cast<int>(area.x));
        int y0 = std::max(0, static_cast<int>(area.y));
        int x1 = std::min(width_, static_cast<int>(area.x + area.w));
        int y1 = std::min(height_, static_cast<int>(area.y + area.h));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                f(x, y, at(x, y));
    }
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace platform::test
