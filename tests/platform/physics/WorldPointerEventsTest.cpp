/*
 * Checks that taps and drags on the screen reach objects in the world through their colliders. The
 * pointer helpers send screen positions, the main camera decides which world point lies under
 * them, and the handlers on the object hit write to a shared log that the tests compare entry by
 * entry. The pointer keeps its place between calls, so what one tap leaves hovered shows up as an
 * exit in the next.
 */
#include <gmock/gmock.h>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace platform::test {
namespace {

// Follows the finger the way a dragged piece does, writing down the drag.
struct DragLog : ComponentOf<DragLog>, IBeginDragHandler, IDragHandler, IEndDragHandler {
    // The handlers write through the log pointer unchecked, so a DragLog made without one must be
    // given a log before a drag reaches it.
    explicit DragLog(std::vector<std::string>* l = nullptr) : log(l) { addTraits(kPointerTarget); }
    std::vector<std::string>* log;
    std::vector<Vec2> positions;
    void OnBeginDrag(const PointerEventData&) override { log->push_back("begin"); }
    void OnDrag(const PointerEventData& e) override {
        positions.push_back(e.position);
        // Moves the object while the drag is still going on, so the collider has to keep up with
        // the pointer.
        object().setWorldPosition(Camera::main()->ScreenToWorldPoint(e.position));
    }
    void OnEndDrag(const PointerEventData&) override { log->push_back("end"); }
};

// The main camera shows 10 units of height on 800 pixels: 80 pixels a unit,
// world (0, 0) at the screen's centre (640, 400).
class WorldPointerEvents : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Object::create("Main Camera")->addComponent<Camera>()->orthographicSize = 5;
        left = worldObject("left", {-4, 0});
        right = worldObject("right", {4, 0});
    }
    Object* worldObject(const std::string& name, Vec2 at) {
        Object* o = Object::create(name);
        o->localPosition = at;
        o->addComponent<BoxCollider2D>()->size = {2, 2};
        o->addComponent<PointerLog>(&log);
        return o;
    }
    std::vector<std::string> log;
    Object* left = nullptr;
    Object* right = nullptr;
    // With 80 pixels a unit, (320 - 640) / 80 = -4 is the centre of "left", and 960 gives 4 for
    // "right". The third point is world (0, 3.75), above both boxes, which reach only y = 1.
    const Vec2 onLeft{320, 400}, onRight{960, 400}, nowhere{640, 100};
};

TEST_F(WorldPointerEvents, ATapOnAColliderClicksItsObject) {
    tap(onLeft);
    EXPECT_THAT(log, ElementsAre("left:enter", "left:down", "left:up", "left:click"));

    log.clear();
    down(onLeft);
    up(onRight);
    // No enter comes first because the tap left the pointer on "left". The release goes to the
    // object that was pressed, but without a click, as the pointer is over another one by then.
    EXPECT_THAT(log, ElementsAre("left:down", "left:up", "left:exit", "right:enter"));

    log.clear();
    right->getComponent<Collider2D>()->enabled = false;
    tap(onRight);
    tap(nowhere);
    // The pointer was still over "right" when its collider went off, so the next tap brings the
    // exit and nothing else.
    EXPECT_THAT(log, ElementsAre("right:exit"));
}

TEST_F(WorldPointerEvents, TheCameraDecidesWhatIsUnderThePointer) {
    Camera::main()->object().localPosition = {4, 0};  // now "right" is in the middle
    tap({640, 400});
    // This point now shows world (0, 0), the gap between the two boxes, so it must click nothing.
    tap(onLeft);
    std::vector<std::string> clicks;
    for (auto& e : log)
        if (e.ends_with(":click"))
            clicks.push_back(e);
    EXPECT_THAT(clicks, ElementsAre("right:click"));
}

TEST_F(WorldPointerEvents, OfOverlappingObjectsTheOneDrawnOnTopTakesThePointer) {
    Object* low = worldObject("low", {0, 0});
    Object* high = worldObject("high", {0.5f, 0});
    low->addComponent<SpriteRenderer>()->sortingOrder = 5;
    high->addComponent<SpriteRenderer>()->sortingOrder = 1;
    // World x is 0.25, inside both "low" (-1 to 1) and "high" (-0.5 to 1.5). The older object wins
    // here, so sorting order comes before age.
    tap({660, 400});
    EXPECT_THAT(log, ElementsAre("low:enter", "low:down", "low:up", "low:click"));

    // Drawn alike, the one made last is on top.
    log.clear();
    high->getComponent<SpriteRenderer>()->sortingOrder = 5;
    tap({660, 400});
    // The pointer has not moved, yet the change of order alone hands it from one object to the
    // other.
    EXPECT_THAT(log, ElementsAre("low:exit", "high:enter", "high:down", "high:up", "high:click"));
}

TEST_F(WorldPointerEvents, AnInterfaceElementOverAWorldObjectTakesThePointer) {
    Object* panel = target("panel", canvasObject, {200, 300, 300, 200});
    std::vector<std::string> panelLog;
    panel->addComponent<PointerLog>(&panelLog);
    tap(onLeft);
    // Not even an enter may reach the object behind the panel.
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(panelLog, ElementsAre("panel:enter", "panel:down", "panel:up", "panel:click"));
}

TEST_F(WorldPointerEvents, ADragMovesTheObjectWithThePointerAndDoesNotClick) {
    auto* dragLog = left->addComponent<DragLog>(&log);
    // The end point is world (0, 2), as (400 - 240) / 80 = 2 with screen y running downwards.
    drag(onLeft, {640, 240}, 8);
    EXPECT_THAT(log, ElementsAre("left:enter", "left:down", "begin", "left:up", "end"));
    ASSERT_FALSE(dragLog->positions.empty());
    EXPECT_EQ(dragLog->positions.back(), (Vec2{640, 240}));
    // Strictly growing x means that every drag event carried a new position, with no repeats or
    // steps back.
    for (size_t i = 1; i < dragLog->positions.size(); ++i)
        EXPECT_GT(dragLog->positions[i].x, dragLog->positions[i - 1].x);
    EXPECT_EQ(left->worldPosition(), (Vec2{0, 2}));
    // Its collider went with it.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 2})->object().name, "left");
    EXPECT_EQ(Physics2D::OverlapPoint({-4, 0}), nullptr);
}

}  // namespace
}  // namespace platform::test
