#include <optional>
#include <string>

#include "UiTest.h"
#include "platform/core/Screen.h"

namespace platform::test {
namespace {

void expectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.w, expected.w, 0.01f);
    EXPECT_NEAR(actual.h, expected.h, 0.01f);
}

struct ScreenCase {
    int width, height;
    float match;
    float scale;
    Rect pinned;     // 200x100 pinned 100 right and 50 up from the bottom-left corner
    Rect stretched;  // fills the screen less 20 units on every side
    Rect topRight;   // 80x80 pinned 10 units in from the top-right corner
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScaling, RectsFollowTheWindow) {
    const ScreenCase& c = GetParam();
    Screen::setSize(c.width, c.height);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);

    auto* pinned = Object::create("pinned", canvasObject)->addComponent<RectTransform>();
    pinned->anchorMin = pinned->anchorMax = {0, 0};
    pinned->pivot = {0, 0};
    pinned->sizeDelta = {200, 100};
    pinned->setAnchoredPosition({100, 50});

    auto* stretched = Object::create("stretched", canvasObject)->addComponent<RectTransform>();
    stretched->anchorMin = {0, 0};
    stretched->anchorMax = {1, 1};
    stretched->sizeDelta = {-40, -40};

    auto* corner = Object::create("corner", canvasObject)->addComponent<RectTransform>();
    corner->anchorMin = corner->anchorMax = {1, 1};
    corner->pivot = {1, 1};
    corner->sizeDelta = {80, 80};
    corner->setAnchoredPosition({-10, -10});

    expectRect(pinned->screenRect(), c.pinned);
    expectRect(stretched->screenRect(), c.stretched);
    expectRect(corner->screenRect(), c.topRight);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasScaling,
    ::testing::Values(
        ScreenCase{
            1280, 800, 0.5f, 1, {100, 650, 200, 100}, {20, 20, 1240, 760}, {1190, 10, 80, 80}},
        ScreenCase{
            2560, 1600, 0.5f, 2, {200, 1300, 400, 200}, {40, 40, 2480, 1520}, {2380, 20, 160, 160}},
        // A wide phone: matching the height keeps the layout's height.
        ScreenCase{1920, 800, 1, 1, {100, 650, 200, 100}, {20, 20, 1880, 760}, {1830, 10, 80, 80}},
        // ... matching the width shrinks it to fit the width.
        ScreenCase{
            1920, 800, 0, 1.5f, {150, 575, 300, 150}, {30, 30, 1860, 740}, {1785, 15, 120, 120}}));

TEST_F(UiTest, ChildRectsFollowTheirParentsPivotAndScale) {
    auto* panel = Object::create("panel", canvasObject)->addComponent<RectTransform>();
    panel->sizeDelta = {400, 200};  // centred on the screen: 440..840 x 300..500
    auto* child = Object::create("child", &panel->object())->addComponent<RectTransform>();
    child->anchorMin = {0, 0};
    child->anchorMax = {0.5f, 1};  // the panel's left half
    child->sizeDelta = {0, 0};
    expectRect(child->screenRect(), {440, 300, 200, 200});

    panel->object().localScale = {0.5f, 0.5f};  // shrinks around the panel's centre
    expectRect(panel->screenRect(), {540, 350, 200, 100});
    expectRect(child->screenRect(), {540, 350, 100, 100});
    EXPECT_EQ(child->size(), (Vec2{200, 200}));  // its own size is unscaled
}

TEST_F(UiTest, SetSizeAccountsForStretchingAnchors) {
    auto* rt = Object::create("bar", canvasObject)->addComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};  // as wide as the screen
    rt->setSize({1000, 60});
    EXPECT_EQ(rt->sizeDelta, (Vec2{-280, 60}));
    EXPECT_EQ(rt->size(), (Vec2{1000, 60}));
}

// The screen's safe area: what is pinned to a point of the canvas (or of a
// full fill of it) keeps inside it, what stretches over both axes runs to the
// screen's edges, and an element told to fit shrinks (never grows) to stay
// whole inside it.
struct SafeCase {
    const char* what;
    Vec2 anchor;
    Vec2 offset;
    Vec2 size;
    std::optional<float> fitMargin;
    bool insideFill;  // placed in a full fill of the canvas, as a dialog is
    Rect expected;    // on screen, with insets of 40 left, 20 top, 60 right, 30 bottom
};

class SafeArea : public UiTest, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(SafeArea, PinnedPartsKeepInsideAndFittedOnesShrink) {
    const SafeCase c = GetParam();
    Screen::setSafeInsets({.left = 40, .top = 20, .right = 60, .bottom = 30});
    Object* parent = canvasObject;
    if (c.insideFill) {
        parent = Object::create("host", canvasObject);
        parent->addComponent<RectTransform>()->stretchToParent();
    }
    auto* rt = Object::create("part", parent)->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = c.anchor;
    rt->sizeDelta = c.size;
    rt->setAnchoredPosition(c.offset);
    rt->fitMargin = c.fitMargin;
    expectRect(rt->screenRect(), c.expected);
    Screen::setSafeInsets({});
}

INSTANTIATE_TEST_SUITE_P(
    Parts, SafeArea,
    ::testing::Values(
        SafeCase{"top left corner", {0, 1}, {50, -50}, {100, 100}, {}, false, {40, 20, 100, 100}},
        SafeCase{
            "bottom right corner", {1, 0}, {-50, 50}, {100, 100}, {}, false, {1120, 670, 100, 100}},
        SafeCase{"in a full fill", {0, 1}, {50, -50}, {100, 100}, {}, true, {40, 20, 100, 100}},
        // The safe area is 1180 x 750, centred on (630, 395).
        SafeCase{"a dialog that fits as it is",
                 {0.5f, 0.5f},
                 {},
                 {600, 400},
                 10.0f,
                 true,
                 {330, 195, 600, 400}},
        SafeCase{
            "a dialog too tall", {0.5f, 0.5f}, {}, {1000, 1460}, 10.0f, true, {380, 30, 500, 730}},
        SafeCase{
            "a dialog too wide", {0.5f, 0.5f}, {}, {2360, 400}, 0.0f, false, {40, 295, 1180, 200}}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(UiTest, AStretchedBackdropRunsUnderTheSafeArea) {
    Screen::setSafeInsets({.left = 40, .top = 20, .right = 60, .bottom = 30});
    auto* rt = Object::create("dim", canvasObject)->addComponent<RectTransform>();
    rt->stretchToParent();
    expectRect(rt->screenRect(), {0, 0, 1280, 800});
    Screen::setSafeInsets({});
}

TEST_F(UiTest, AnObjectWithoutRectFillsItsParent) {
    Object* panel = element("panel", canvasObject, {100, 100, 300, 200});
    Object* plain = Object::create("plain", panel);
    expectRect(RectTransform::screenRectOf(*plain), {100, 100, 300, 200});
}

}  // namespace
}  // namespace platform::test
