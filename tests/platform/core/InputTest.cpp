/*
 * Feeds pointer and back-key input straight into Input and reads it back as touches, pointer
 * events and key state. Input is static state shared by the tests: beginFrame closes one frame's
 * input and opens the next, so it comes before the changes a test wants to see. The fixed-step
 * test also drives the frame loop, where a reader component records what a fixed step sees beside
 * what a frame sees.
 */
#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

using namespace platform;

namespace {

class InputTest : public ::testing::Test {
  protected:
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

    // An ended touch stays listed with its last position for the frame it ended in; the next
    // beginFrame drops it.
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
    // A move in the first frame leaves the phase at Began, while an end in the same frame replaces
    // it with Ended.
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

    // Pointers 1 and 2 are fingers: they add touches but leave the pointer at the mouse's (5, 5).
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
    // GetTouch takes a position in the list, not a finger id: with finger 1 gone, finger 2 is at
    // index 0.
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{210, 200}));
}

// Writes down the phase of touch 0 at every fixed step and every frame.
struct PhaseReader : ComponentOf<PhaseReader> {
    std::vector<TouchPhase> atSteps, atFrames;
    static void read(std::vector<TouchPhase>& into) {
        for (const Touch& t : Input::touches())
            if (t.fingerId == 0)
                into.push_back(t.phase);
    }
    void FixedUpdate() override { read(atSteps); }
    void Update() override { read(atFrames); }
};

// However frames and fixed steps (0.02 s) fall, a fixed-step reader sees a
// touch begin once and end once; a per-frame reader sees what it always saw.
TEST_F(InputTest, FixedStepsSeeEveryTouchBeginAndEndOnce) {
    using T = TouchPhase;
    struct Case {
        const char* name;
        // The backend's input and frames; each number is a frame of that length.
        std::vector<std::variant<char, double>> script;
        // What the reader should have noted in fixed steps and in frames; a walk in which touch 0
        // is absent adds nothing.
        std::vector<T> atSteps, atFrames;
    };
    // In the second case the frames add up to 0.005, 0.01, 0.02 and 0.04 s, so the first step
    // comes in the third frame, after the finger is already up; it must still see Began, and the
    // fourth frame's step Ended. In the last case two taps in one frame spread over four steps,
    // while Update sees the final Ended alone.
    const Case cases[] = {
        {"down and up within one frame",
         {'d', 'u', 0.02, 0.02, 0.02},
         {T::Began, T::Ended},
         {T::Ended}},
        {"down and up in frames with no fixed step between",
         {'d', 0.005, 'u', 0.005, 0.01, 0.02},
         {T::Began, T::Ended},
         {T::Began, T::Ended}},
        {"several fixed steps in one frame",
         {'d', 0.06, 'u', 0.04},
         {T::Began, T::Stationary, T::Stationary, T::Ended},
         {T::Began, T::Ended}},
        {"a drag, a step a frame",
         {'d', 0.02, 'm', 0.02, 'u', 0.02, 0.02},
         {T::Began, T::Moved, T::Ended},
         {T::Began, T::Moved, T::Ended}},
        {"a second tap while the first is still held for the steps",
         {'d', 'u', 'd', 'u', 0.02, 0.02, 0.02, 0.02, 0.02},
         {T::Began, T::Ended, T::Began, T::Ended},
         {T::Ended}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left in the loop, so that time carried over cannot shift
        // the steps.
        FrameLoop::reset();
        auto* reader = Object::create("reader")->addComponent<PhaseReader>();
        Vec2 at{100, 100};
        for (const auto& step : c.script) {
            if (const double* dt = std::get_if<double>(&step)) {
                FrameLoop::frame(*dt);
                // beginFrame follows the frame, so input earlier in the script is still current
                // while the reader runs.
                Input::beginFrame();
                continue;
            }
            switch (std::get<char>(step)) {
                case 'd':
                    Input::pointerDown(0, at);
                    break;
                case 'm':
                    at.x += 10;
                    Input::pointerMove(0, at);
                    break;
                case 'u':
                    Input::pointerUp(0, at);
                    break;
            }
        }
        EXPECT_EQ(reader->atSteps, c.atSteps);
        EXPECT_EQ(reader->atFrames, c.atFrames);
        EXPECT_EQ(Input::touchCount(), 0);
    }
    FrameLoop::reset();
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
