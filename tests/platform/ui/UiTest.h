#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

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
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Renderer::instance().openHeadless(1280, 800));
        FrameLoop::reset();
        EventSystem::instance().reset();
        canvasObject = Object::create("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
    }
    void TearDown() override {
        FrameLoop::reset();
        EventSystem::instance().reset();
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

}  // namespace platform::test
