#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Input.h"

using namespace platform;

namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }

    // The phase of each touch this frame, in touch order.
    static std::vector<std::pair<int, TouchPhase>> phases() {
        std::vector<std::pair<int, TouchPhase>> out;
        for (int i = 0; i < Input::touchCount(); ++i)
            out.emplace_back(Input::GetTouch(i).fingerId, Input::GetTouch(i).phase);
        return out;
    }
    using P = std::vector<std::pair<int, TouchPhase>>;
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesFrameByFrame) {
    Input::beginFrame();
    Input::pointerDown(0, {10, 20});
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Began}}));

    Input::beginFrame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}}));

    Input::beginFrame();
    Input::pointerMove(0, {30, 40});
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Moved}}));
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{30, 40}));

    Input::beginFrame();
    Input::pointerUp(0, {35, 45});
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Ended}}));
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{35, 45}));

    Input::beginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ABriefTouchStillShowsItBeganAndMovesInItsFirstFrameKeepThatPhase) {
    Input::beginFrame();
    Input::pointerDown(0, {10, 10});
    Input::pointerMove(0, {12, 10});
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Began}}));
    Input::pointerUp(0, {12, 10});
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Ended}}));
    // Every change reaches the interface in order, even within one frame.
    const auto& events = Input::pointerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, PointerEvent::Down);
    EXPECT_EQ(events[1].type, PointerEvent::Move);
    EXPECT_EQ(events[2].type, PointerEvent::Up);
    Input::beginFrame();
    EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST_F(InputTest, FingersAreTrackedOnTheirOwnAndOnlyTheMouseMovesThePointer) {
    Input::beginFrame();
    Input::pointerMove(0, {5, 5});  // the mouse hovering, no button down
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::pointerPosition(), (Vec2{5, 5}));

    Input::pointerDown(1, {100, 100});
    Input::pointerDown(2, {200, 200});
    EXPECT_EQ(phases(), (P{{1, TouchPhase::Began}, {2, TouchPhase::Began}}));
    EXPECT_EQ(Input::pointerPosition(), (Vec2{5, 5}));

    Input::beginFrame();
    Input::pointerMove(2, {210, 200});
    Input::pointerUp(1, {100, 100});
    EXPECT_EQ(phases(), (P{{1, TouchPhase::Ended}, {2, TouchPhase::Moved}}));

    Input::beginFrame();
    EXPECT_EQ(phases(), (P{{2, TouchPhase::Stationary}}));
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{210, 200}));
}

TEST_F(InputTest, TheBackKeyIsDownOnlyInTheFrameItWasPressed) {
    Input::beginFrame();
    EXPECT_FALSE(Input::backKeyDown());
    Input::pressBack();
    EXPECT_TRUE(Input::backKeyDown());
    Input::beginFrame();
    EXPECT_FALSE(Input::backKeyDown());
}

}  // namespace
