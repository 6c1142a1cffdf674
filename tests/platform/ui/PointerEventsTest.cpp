/*
 * Checks how pointer input becomes enter, down, up, click and exit events on canvas elements, and
 * how buttons respond to it. The main fixture places two elements, A and B, whose loggers write
 * "name:event" entries into one shared list in order of arrival. Tests feed presses, moves and
 * releases frame by frame, then compare the whole list or just its clicks. The button tests use
 * the plain UiTest fixture and read the button's own state instead.
 */
#include <gmock/gmock.h>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectMask2D.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace platform::test {
namespace {

// Both loggers point at the same vector, so the order of events across A and B can be checked, and
// clearing it starts a fresh record for both.
class PointerEvents : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        a = target("A", canvasObject, {100, 100, 200, 100});
        b = target("B", canvasObject, {400, 100, 200, 100});
        a->addComponent<PointerLog>(&log);
        b->addComponent<PointerLog>(&log);
    }
    // Keeps the entries ending in ":click" in their order, so tests about clicks do not depend on
    // the hover events around them.
    std::vector<std::string> clicks() const {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e.ends_with(":click"))
                out.push_back(e);
        return out;
    }

    std::vector<std::string> log;
    Object* a = nullptr;
    Object* b = nullptr;
    // A covers x 100 to 300 and B x 400 to 600, both at y 100 to 200, so the last point is over
    // neither.
    const Vec2 onA{150, 150}, onB{450, 150}, nowhere{50, 600};
};

struct Gesture {
    const char* what;
    std::vector<Vec2> path;  // down at the first point, up at the last
    std::vector<std::string> expectedClicks;
};

class ClickGestures : public PointerEvents, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ClickGestures, ClickNeedsDownAndUpOnTheSameElementWithoutADrag) {
    const Gesture& g = GetParam();
    down(g.path.front());
    // Only points between the first and the last are moves: a path of two has none, a path of
    // three has one.
    for (size_t i = 1; i + 1 < g.path.size(); ++i)
        move(g.path[i]);
    up(g.path.back());
    EXPECT_EQ(clicks(), g.expectedClicks) << g.what;
}

// The wobble strays about 5.8 pixels at most (5 across, 3 down) and still clicks. The drag goes
// 100 pixels and returns to its starting point, yet gives no click, so the way travelled counts
// and not just where the pointer ends.
INSTANTIATE_TEST_SUITE_P(
    Taps, ClickGestures,
    ::testing::Values(
        Gesture{"tap on A", {{150, 150}, {150, 150}}, {"A:click"}},
        Gesture{"down on A, up on B", {{150, 150}, {450, 150}}, {}},
        Gesture{"down on B, up on A", {{450, 150}, {150, 150}}, {}},
        Gesture{"a wobble inside the threshold", {{150, 150}, {155, 153}, {152, 151}}, {"A:click"}},
        Gesture{"a drag away and back", {{150, 150}, {250, 150}, {150, 150}}, {}},
        Gesture{"down on nothing, up on A", {{50, 600}, {150, 150}}, {}}));

TEST_F(PointerEvents, DownAndUpGoToThePressedElementEvenWhenReleasedElsewhere) {
    down(onA);
    up(onB);
    // The up goes to A although the pointer is already over B; the hover moves over after it, and
    // neither element is clicked.
    EXPECT_THAT(log, ElementsAre("A:enter", "A:down", "A:up", "A:exit", "B:enter"));
}

TEST_F(PointerEvents, MouseHoverEntersAndExitsAcrossElementsAndTheirParents) {
    std::vector<std::string> parentLog;
    Object* row = element("Row", canvasObject, {0, 400, 1280, 200});
    // Row has no image of its own and hears of the pointer through C and D. Its separate log
    // proves that passing from one child to the other does not exit and re-enter the parent.
    row->addComponent<PointerLog>(&parentLog);
    Object* c = target("C", row, {100, 450, 100, 100});
    Object* d = target("D", row, {300, 450, 100, 100});
    c->addComponent<PointerLog>(&log);
    d->addComponent<PointerLog>(&log);

    move({150, 500});  // C
    move({350, 500});  // D: still inside Row
    move(nowhere);
    EXPECT_THAT(log, ElementsAre("C:enter", "C:exit", "D:enter", "D:exit"));
    EXPECT_THAT(parentLog, ElementsAre("Row:enter", "Row:exit"));
}

TEST_F(PointerEvents, AFingerLeavesWhenLiftedTheMouseStays) {
    down(onA, 1);
    up(onA, 1);
    EXPECT_THAT(log, ElementsAre("A:enter", "A:down", "A:up", "A:click", "A:exit"));
    log.clear();
    // tap() uses finger 0, which acts as the mouse: it enters A anew, and no exit follows the
    // release because it still hovers there.
    tap(onA);
    EXPECT_THAT(log, ElementsAre("A:enter", "A:down", "A:up", "A:click"));
}

TEST_F(PointerEvents, EachFingerIsTrackedOnItsOwn) {
    down(onA, 1);
    down(onB, 2);
    up(onA, 1);
    up(onB, 2);
    EXPECT_THAT(clicks(), ElementsAre("A:click", "B:click"));

    log.clear();
    // Both fingers press the same element, so a single shared pressed state would mix up their
    // releases.
    down(onA, 1);
    down(onA, 2);
    up(onB, 1);  // finger 1 ends elsewhere: no click for it
    up(onA, 2);
    EXPECT_THAT(clicks(), ElementsAre("A:click"));
}

TEST_F(PointerEvents, ADownAndUpInOneFrameStillClick) {
    // Both changes are fed before the one dispatch, so the press must not be lost to the release
    // that follows it in the same frame.
    frame([&] {
        Input::pointerDown(0, onA);
        Input::pointerUp(0, onA);
    });
    EXPECT_THAT(clicks(), ElementsAre("A:click"));
}

TEST_F(PointerEvents, EventsBubbleToTheNearestParentWithAHandler) {
    // Icon and label have images but no handlers. The tap at 130,130 lands on the label (125 to
    // 145 both ways) and climbs past the icon to A.
    Object* icon = target("icon", a, {120, 120, 40, 40});
    Object* label = target("label", icon, {125, 125, 20, 20});
    (void)label;
    tap({130, 130});
    EXPECT_THAT(clicks(), ElementsAre("A:click"));
    EXPECT_EQ(icon->getComponent<PointerLog>(), nullptr);
}

TEST_F(PointerEvents, OnlyRaycastTargetsInsideTheirMasksCatchPointers) {
    Object* cover = target("cover", canvasObject, {100, 100, 200, 100});  // drawn over A
    cover->getComponent<Image>()->raycastTarget = false;
    tap(onA);
    EXPECT_THAT(clicks(), ElementsAre("A:click"));

    log.clear();
    Object* window = element("window", canvasObject, {0, 500, 300, 100});
    window->addComponent<RectMask2D>();
    // The element spans x 250 to 450 but its parent's mask ends at 300. A tap at 280 therefore
    // counts, while one at 400 is inside the element's own rectangle and still misses.
    Object* clipped = target("clipped", window, {250, 500, 200, 100});
    clipped->addComponent<PointerLog>(&log);
    tap({280, 550});  // the visible part
    tap({400, 550});  // outside the mask
    EXPECT_THAT(clicks(), ElementsAre("clipped:click"));
}

TEST_F(PointerEvents, TheTopCanvasTakesThePointerFirst) {
    Object* overlayObject = Object::create("Overlay");
    overlayObject->addComponent<Canvas>()->sortingOrder = 10;
    Object* popup = target("popup", overlayObject, {100, 100, 200, 100});
    popup->addComponent<PointerLog>(&log);
    // Popup and A share the same rectangle, so only the sorting orders, 10 against 5, decide who
    // gets the tap.
    canvas->sortingOrder = 5;
    tap(onA);
    EXPECT_THAT(clicks(), ElementsAre("popup:click"));

    overlayObject->setActive(false);
    log.clear();
    tap(onA);
    EXPECT_THAT(clicks(), ElementsAre("A:click"));
}

TEST_F(PointerEvents, AnEventGoesToEveryHandlerOnTheObject) {
    std::vector<std::string> second;
    a->addComponent<PointerLog>(&second);
    tap(onA);
    EXPECT_THAT(clicks(), ElementsAre("A:click"));
    EXPECT_THAT(second, ElementsAre("A:enter", "A:down", "A:up", "A:click"));
}

TEST_F(PointerEvents, ADestroyedElementGetsNothingMore) {
    down(onA);
    // The frame after this call runs before the release, so the release is dispatched with the
    // pressed element already destroyed. The log still holds the earlier enter and down, which is
    // why only clicks are checked.
    Object::Destroy(a);
    frame();
    up(onA);
    EXPECT_THAT(clicks(), IsEmpty());
}

TEST_F(UiTest, ButtonsClickOnlyWhileInteractable) {
    Object* parent = target("panel", canvasObject, {0, 0, 1280, 800});
    std::vector<std::string> parentLog;
    // The panel lies behind the button and would log a click if the tap passed through or bubbled
    // up to it.
    parent->addComponent<PointerLog>(&parentLog);
    Object* o = target("ok", parent, {100, 100, 200, 100});
    auto* button = o->addComponent<Button>();
    int clicked = 0;
    button->onClick.add([&] { ++clicked; });

    tap({150, 150});
    EXPECT_EQ(clicked, 1);
    button->interactable = false;
    tap({150, 150});
    EXPECT_EQ(clicked, 1);
    // The switched-off button still holds the tap: nothing behind it reacts.
    EXPECT_EQ(std::count(parentLog.begin(), parentLog.end(), "panel:click"), 0);
}

TEST_F(UiTest, APressedButtonShrinksUntilReleasedOrLeft) {
    Object* o = target("ok", canvasObject, {100, 100, 200, 100});
    o->addComponent<Button>();
    auto* rt = RectTransform::of(*o);
    down({150, 150});
    EXPECT_LT(rt->feedbackScale, 1);
    EXPECT_LT(rt->screenRect().w, 200);
    // The pointer is still pressed here: leaving restores the full size, and coming back shrinks
    // the button again without a new press.
    move({600, 600});
    EXPECT_EQ(rt->feedbackScale, 1);
    move({150, 150});
    EXPECT_LT(rt->feedbackScale, 1);
    up({150, 150});
    EXPECT_EQ(rt->feedbackScale, 1);
}

TEST_F(UiTest, APressNearTheEdgeStillClicksOnceTheButtonHasShrunk) {
    for (Vec2 pivot : {Vec2{0, 1}, Vec2{0.5f, 0.5f}, Vec2{1, 0}}) {
        Object* o = target("ok", canvasObject, {100, 100, 200, 100});
        auto* rt = RectTransform::of(*o);
        Rect before = rt->screenRect();
        rt->pivot = pivot;
        // The same rectangle around another pivot.
        rt->setAnchoredPosition(rt->anchoredPosition() + Vec2{pivot.x * 200, (pivot.y - 1) * 100});
        ASSERT_EQ(rt->screenRect(), before);
        int clicked = 0;
        o->addComponent<Button>()->onClick.add([&] { ++clicked; });
        // Points one or two pixels inside each corner, which the shrunken rectangle may no longer
        // cover by the time of the release. Each must still click, hence four clicks per pivot.
        for (Vec2 p : {Vec2{101, 101}, Vec2{298, 198}, Vec2{101, 198}, Vec2{298, 101}}) {
            down(p);
            ASSERT_LT(rt->screenRect().w, before.w) << "the press shows";
            up(p);
        }
        EXPECT_EQ(clicked, 4) << "pivot " << pivot.x << "," << pivot.y;
        // The old button has to be gone before the next round puts another one on the same spot;
        // its callback also refers to this round's counter.
        Object::Destroy(o);
        frame();
    }
}

TEST_F(UiTest, TheLastPressedSelectableHasTheFocus) {
    Object* first = target("first", canvasObject, {100, 100, 100, 100});
    first->addComponent<Button>();
    Object* second = target("second", canvasObject, {300, 100, 100, 100});
    second->addComponent<Button>();
    auto& events = EventSystem::instance();

    tap({150, 150});
    EXPECT_EQ(events.currentSelectedGameObject(), first);
    tap({350, 150});
    EXPECT_EQ(events.currentSelectedGameObject(), second);
    tap({700, 700});  // empty space lets go of the focus
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    second->getComponent<Button>()->Select();
    EXPECT_TRUE(second->getComponent<Button>()->isSelected());
}

TEST_F(UiTest, ADisabledButtonIsDrawnFaded) {
    Object* o = target("ok", canvasObject, {100, 100, 200, 100});
    auto* button = o->addComponent<Button>();
    std::vector<PlacedGraphic> placed;
    canvas->collect(placed);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].alpha, 1);

    button->interactable = false;
    // Emptied so that index 0 is the entry from the second pass and not the one collected before.
    placed.clear();
    canvas->collect(placed);
    EXPECT_FLOAT_EQ(placed[0].alpha, 0.4f);
}

}  // namespace
}  // namespace platform::test
