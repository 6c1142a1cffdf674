/*
 * Drives a button, a switch, a slider and a scroll view with simulated fingers and direct calls,
 * then checks their state, their callbacks and where their rectangles end up on screen. The
 * fixtures build their control on the canvas in SetUp, record its callbacks in a vector and run
 * one frame before the test body starts. Expected values follow from the rectangles given there,
 * so moving or resizing one means working out the numbers in its tests again.
 */
#include <gmock/gmock.h>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace platform::test {
namespace {

// ---- buttons as drawn ---------------------------------------------------------

TEST_F(UiTest, ASwitchedOffButtonIsDrawnAtFortyPercent) {
    // The position is fractional on purpose: 100.4 rounds down to 100 and 100.6 up to 101, which
    // gives the ink limits 100..220 and 101..221 below.
    Object* o = target("play", canvasObject, {100.4f, 100.6f, 120, 120});
    o->getComponent<Image>()->setArt("button_play");
    auto* button = o->addComponent<Button>();
    Drawn on;
    // The art is copied at its own size to whole pixels.
    const Texture* t = o->getComponent<Image>()->texture().get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 120);
    EXPECT_EQ(t->height(), 120);
    Rect ink = on.ink(on.screen());
    EXPECT_GE(ink.x, 100);
    EXPECT_GE(ink.y, 101);
    EXPECT_LE(ink.x + ink.w, 220);
    EXPECT_LE(ink.y + ink.h, 221);

    button->interactable = false;
    Drawn off;
    int checked = 0;
    // Steps of 7 from 110 to 208 give 15 x 15 = 225 sample points, all well inside the button.
    for (int y = 110; y < 210; y += 7)
        for (int x = 110; x < 210; x += 7) {
            auto a = on.at(x, y), b = off.at(x, y);
            if (a.r + a.g + a.b < 200)
                continue;  // edges and dark lines say little
            // The tolerance of 2 leaves room for rounding in 8-bit colour channels.
            EXPECT_NEAR(b.r, a.r * 0.4, 2) << x << "," << y;
            EXPECT_NEAR(b.g, a.g * 0.4, 2) << x << "," << y;
            EXPECT_NEAR(b.b, a.b * 0.4, 2) << x << "," << y;
            ++checked;
        }
    // Without this the test would pass even if every sample had been skipped as too dark.
    EXPECT_GT(checked, 50);
}

// ---- on/off switch ----------------------------------------------------------

class ToggleTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Object* o = target("switch", canvasObject, {100, 100, 120, 60});
        toggle = o->addComponent<Toggle>();
        toggle->onArt = "switch_on";
        toggle->offArt = "switch_off";
        check = element("check", o, {110, 110, 40, 40});
        toggle->setGraphic(check);
        toggle->onValueChanged.add([this](bool on) { changes.push_back(on); });
        frame();
    }
    Toggle* toggle = nullptr;
    Object* check = nullptr;
    std::vector<bool> changes;
    // A point inside the switch, which covers 100..220 by 100..160.
    const Vec2 on{150, 130};
};

TEST_F(ToggleTest, ATapFlipsItAndTellsTheNewState) {
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->activeSelf());
    EXPECT_EQ(toggle->targetImage()->art(), "switch_off");

    tap(on);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(toggle->targetImage()->art(), "switch_on");
    tap(on);
    EXPECT_FALSE(toggle->isOn());
    // One entry per tap, holding the state after the flip.
    EXPECT_THAT(changes, ElementsAre(true, false));
}

// The switch starts off, so the first call changes nothing and stays silent. The silent setter
// still has to update the check mark, and it leaves the switch on, which makes the last call a
// real change that is told once.
TEST_F(ToggleTest, SettingItFromCodeTellsOnlyRealChanges) {
    toggle->setIsOn(false);
    EXPECT_THAT(changes, IsEmpty());
    toggle->setIsOnWithoutNotify(true);
    EXPECT_THAT(changes, IsEmpty());
    EXPECT_TRUE(check->activeSelf());
    toggle->setIsOn(false);
    EXPECT_THAT(changes, ElementsAre(false));
}

TEST_F(ToggleTest, ItIgnoresTapsWhileNotInteractableAndDragsThatLeaveIt) {
    toggle->interactable = false;
    tap(on);
    EXPECT_FALSE(toggle->isOn());
    toggle->interactable = true;
    // The press lands on the switch but the release is far outside it, so it must not count as a
    // tap.
    drag(on, {600, 600});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_THAT(changes, IsEmpty());
}

// ---- slider -----------------------------------------------------------------

class SliderTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Object* o = target("slider", canvasObject, {100, 400, 400, 40});
        slider = o->addComponent<Slider>();
        Object* fillObject = element("fill", o, {100, 400, 400, 40});
        fill = RectTransform::of(*fillObject);
        // Anchored to the left edge over the full height with no size of its own, the fill starts
        // with zero width; the tests read the slider's value back from how wide it has become.
        fill->anchorMin = {0, 0};
        fill->anchorMax = {0, 1};
        fill->sizeDelta = {0, 0};
        fill->setAnchoredPosition({0, 0});
        Object* handleObject = element("handle", o, {100, 400, 40, 40});
        handle = RectTransform::of(*handleObject);
        // With its pivot in the middle, the handle's centre sits right on the value's position: x
        // = 100 at 0 and x = 500 at 1.
        handle->anchorMin = handle->anchorMax = {0, 0.5f};
        handle->pivot = {0.5f, 0.5f};
        handle->setAnchoredPosition({0, 0});
        slider->setFillRect(fill);
        slider->setHandleRect(handle);
        // All three callbacks write to one log, so the tests can check their order as well as
        // their number.
        slider->onValueChanged.add([this](float v) { log.push_back("value " + format(v)); });
        slider->onPointerDown.add([this] { log.push_back("down"); });
        slider->onPointerUp.add([this] { log.push_back("up"); });
        frame();
    }
    static std::string format(float v) {
        char b[16];
        // Two decimals hide float noise, so the log can be compared as exact text.
        std::snprintf(b, sizeof b, "%.2f", v);
        return b;
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<std::string> log;
};

// The track starts at x = 100 and is 400 wide, so the value is (x - 100) / 400: 200 gives 0.25,
// 204 gives 0.26 and 400 gives 0.75. At 900 the result would be 2 and is held to 1; the release
// there changes nothing, so no value is logged before "up".
TEST_F(SliderTest, APressJumpsToTheFingerAndADragFollowsItAtOnce) {
    down({200, 420});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    move({204, 420});  // well inside the drag threshold: still follows
    EXPECT_FLOAT_EQ(slider->value(), 0.26f);
    move({400, 420});
    move({900, 420});  // past the end
    up({900, 420});
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_THAT(log,
                ElementsAre("down", "value 0.25", "value 0.26", "value 0.75", "value 1.00", "up"));

    Rect fillRect = fill->screenRect(), handleRect = handle->screenRect();
    EXPECT_FLOAT_EQ(fillRect.x, 100);
    EXPECT_FLOAT_EQ(fillRect.w, 400);
    EXPECT_FLOAT_EQ(handleRect.center().x, 500);

    log.clear();
    // Pressing at 300 means 0.5, and x = 0 would give -0.25, which is held to 0.
    drag({300, 420}, {0, 420});  // leaves the track to the left
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(log.front(), "down");
    EXPECT_EQ(log.back(), "up");
    EXPECT_FLOAT_EQ(fill->screenRect().w, 0);
    EXPECT_FLOAT_EQ(handle->screenRect().center().x, 100);
}

// Five calls give three log entries: the repeated 0.5 is no change, 7 and -1 are held to 1 and 0,
// and the last call is silent. The fill must follow even the silent call: 0.3 * 400 = 120.
TEST_F(SliderTest, SettingTheValueClampsAndTellsOnlyChanges) {
    slider->setValue(0.5f);
    slider->setValue(0.5f);
    slider->setValue(7);
    slider->setValue(-1);
    slider->setValueWithoutNotify(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_THAT(log, ElementsAre("value 0.50", "value 1.00", "value 0.00"));
    EXPECT_FLOAT_EQ(fill->screenRect().w, 120);
}

TEST_F(SliderTest, ASwitchedOffSliderIgnoresTheFinger) {
    slider->setValueWithoutNotify(0.5f);
    slider->interactable = false;
    drag({150, 420}, {450, 420});
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(SliderTest, HidingItWhileHeldCountsAsLettingGo) {
    down({200, 420});
    // Hiding the slider ends the press, so listeners that wait for "up" still get it. The real
    // release two lines on must not add a second one.
    slider->object().setActive(false);
    frame();
    up({200, 420});
    EXPECT_THAT(log, ElementsAre("down", "value 0.25", "up"));

    slider->object().setActive(true);
    log.clear();
    drag({300, 420}, {400, 420});
    EXPECT_EQ(log.front(), "down");
    EXPECT_EQ(log.back(), "up");
    // Exactly one "up" shows that the press cut short earlier left nothing behind to be told late.
    EXPECT_EQ(std::count(log.begin(), log.end(), "up"), 1);
}

// On the 200-wide track starting at x = 200, a press at 250 is 50 / 200 = 0.25; measured on the
// slider's own rectangle it would be 150 / 400 = 0.375.
TEST_F(SliderTest, ItMeasuresOnItsTrack) {
    Object* trackObject = element("track", &slider->object(), {200, 400, 200, 40});
    slider->setTrackRect(RectTransform::of(*trackObject));
    down({250, 420});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    up({250, 420});
}

// ---- scroll view ------------------------------------------------------------

// A 400 x 300 window on a strip of six 200-wide tiles (1200 wide).
class ScrollTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Object* view = target("view", canvasObject, viewRect);
        scroll = view->addComponent<ScrollRect>();
        // The strip is 800 wider than the window, so its left edge can travel from 100 down to
        // -700.
        Object* strip = element("strip", view, {viewRect.x, viewRect.y, 1200, 300});
        content = RectTransform::of(*strip);
        scroll->setContent(content);
        scroll->vertical = false;
        for (int i = 0; i < 6; ++i) {
            Object* tile = target("tile" + std::to_string(i), strip,
                                  {viewRect.x + 200.0f * i, viewRect.y, 200, 300});
            // The index is captured by value, as the loop variable is gone by the time a tile is
            // clicked.
            tile->addComponent<Button>()->onClick.add([this, i] { clicked.push_back(i); });
        }
        // Kept so a test can put the strip back at its beginning after scrolling.
        start = content->anchoredPosition();
        frame();
    }
    float contentX() const { return content->screenRect().x; }

    const Rect viewRect{100, 100, 400, 300};
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Vec2 start;
    std::vector<int> clicked;
};

TEST_F(ScrollTest, TheContentFollowsTheFingerAndTapsStillReachTiles) {
    // With no glide after release, the strip moves exactly as far as the finger: 100 - 200 = -100
    // here, then -100 + 60 = -40.
    scroll->inertia = false;
    drag({450, 250}, {250, 250});
    EXPECT_FLOAT_EQ(contentX(), -100);
    EXPECT_THAT(clicked, IsEmpty()) << "a drag is not a tap";

    drag({200, 250}, {260, 280});  // vertical movement is locked out
    EXPECT_FLOAT_EQ(contentX(), -40);
    EXPECT_FLOAT_EQ(content->screenRect().y, 100);

    tap({150, 250});  // the strip starts at -40: this is the first tile
    EXPECT_THAT(clicked, ElementsAre(0));
}

TEST_F(ScrollTest, TheContentStaysOverTheWindow) {
    scroll->inertia = false;
    drag({300, 250}, {700, 250});  // past the start
    // The strip already sits at its start, so the 400 pixels to the right are all refused.
    EXPECT_FLOAT_EQ(contentX(), viewRect.x);
    for (int i = 0; i < 3; ++i)
        drag({450, 250}, {110, 250});  // past the end
    // Three drags of 340 ask for 1020 pixels where there are 800 to travel, so the right edges
    // must meet.
    EXPECT_FLOAT_EQ(contentX() + 1200, viewRect.x + viewRect.w);

    // A strip narrower than the window sits at its left edge.
    content->sizeDelta = {300, 300};
    // The size was set directly on the rectangle, so the position is brought back into range by
    // hand before it is checked.
    scroll->clampContent();
    EXPECT_FLOAT_EQ(contentX(), viewRect.x);
    drag({300, 250}, {150, 250});
    EXPECT_FLOAT_EQ(contentX(), viewRect.x);
}

TEST_F(ScrollTest, AColumnScrollsUpAndDownWithTheFinger) {
    // The strip turned into a 400 x 900 column, its top at the window's top.
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->inertia = false;
    content->sizeDelta = {400, 900};
    // The numbers below count from the window's top, so the resize must not have shifted the
    // column.
    ASSERT_EQ(content->screenRect().y, viewRect.y);

    drag({300, 250}, {300, 390});  // down from the start: nothing above
    EXPECT_FLOAT_EQ(content->screenRect().y, viewRect.y);
    // The column can travel 900 - 300 = 600 upwards. This drag uses 200 of it, and the three of
    // 280 further down more than cover the other 400.
    drag({300, 350}, {300, 150});  // up: the lower part comes into view
    EXPECT_FLOAT_EQ(content->screenRect().y, viewRect.y - 200);
    EXPECT_FLOAT_EQ(contentX(), viewRect.x);
    for (int i = 0; i < 3; ++i)
        drag({300, 390}, {300, 110});
    Rect c = content->screenRect();
    EXPECT_FLOAT_EQ(c.y + c.h, viewRect.y + viewRect.h);
}

// Inertia stays on here. The exact glide speed is left open; the test asks for its direction, that
// a later frame covers less ground than the first, and that it comes to rest without passing the
// end.
TEST_F(ScrollTest, AFlickGlidesOnSlowsDownAndStopsInside) {
    down({450, 250});
    // Several moves in a row give the scroll view a moving finger to take a speed from.
    for (float x : {420.0f, 380.0f, 340.0f, 300.0f})
        move({x, 250});
    EXPECT_FLOAT_EQ(contentX(), viewRect.x - 150);
    up({300, 250});
    EXPECT_LT(scroll->velocity().x, 0);

    float released = contentX();
    frame();
    float first = released - contentX();
    EXPECT_GT(first, 0);
    for (int i = 0; i < 30; ++i)
        frame();
    float later = contentX();
    frame();
    EXPECT_LT(later - contentX(), first) << "it slows down";
    for (int i = 0; i < 600; ++i)
        frame();
    EXPECT_EQ(scroll->velocity().x, 0);
    EXPECT_GE(contentX() + 1200, viewRect.x + viewRect.w);

    // A finger on the gliding strip stops it where it is.
    content->setAnchoredPosition(start);
    drag({450, 250}, {300, 250});
    float moving = contentX();
    frame();
    // Makes sure the strip is still gliding; otherwise the finger would have nothing to stop and
    // the checks below would prove nothing.
    ASSERT_LT(contentX(), moving);
    // Read again after the extra frame, since the finger must hold the strip where it is now and
    // not where it was released.
    moving = contentX();
    down({300, 250});
    frame();
    EXPECT_FLOAT_EQ(contentX(), moving);
    EXPECT_EQ(scroll->velocity().x, 0);
}

}  // namespace
}  // namespace platform::test
