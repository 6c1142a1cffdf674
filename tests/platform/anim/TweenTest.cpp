/*
 * Checks the easing curves as plain functions, and then moves started through Tween on real
 * objects as the frame loop advances them. A move is started from the object's current position,
 * optionally given an ease and a callback through the returned handle, and runs until its time is
 * up, another move replaces it, it is cancelled or its object is destroyed. Only the first of
 * these runs the callback.
 */
#include "platform/anim/Tween.h"

#include <gtest/gtest.h>

#include "platform/anim/Easing.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "support/EngineTest.h"

using namespace platform;

namespace {

class TweenTest : public pomtik::test::EngineTest {};

TEST(EasingTest, CurvesFollowTheirFormulas) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The in-out curve is 2t² in the first half, so 0.25 gives 0.125, and mirrored in the second,
    // so 0.75 gives 1 - 2 * 0.25² = 0.875. Times outside 0 to 1 are clamped: -1 counts as 0 and 2
    // as 1.
    const Case cases[] = {
        {Ease::easeInOutQuad, 0, 0},       {Ease::easeInOutQuad, 0.25f, 0.125f},
        {Ease::easeInOutQuad, 0.5f, 0.5f}, {Ease::easeInOutQuad, 0.75f, 0.875f},
        {Ease::easeInOutQuad, 1, 1},       {Ease::linear, 0.3f, 0.3f},
        {Ease::easeOutQuad, 0.5f, 0.75f},  {Ease::easeInQuad, 0.5f, 0.25f},
        {Ease::easeOutQuad, -1, 0},        {Ease::easeInOutQuad, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(applyEase(c.ease, c.t), c.expected)
            << static_cast<int>(c.ease) << " " << c.t;
    EXPECT_EQ(kDefaultEase, Ease::easeOutQuad);
}

TEST_F(TweenTest, AMoveArrivesAndCallsBackOnTheFrameItsTimeIsUp) {
    Object* o = Object::create("camera");
    o->localPosition = {1, 1};
    int done = 0;
    Tween::MoveTo(*o, {4, 5}, 0.5f).setEase(Ease::easeInOutQuad).setOnComplete([&] { ++done; });

    frames(15);  // a quarter second: half way in time, half way on this curve
    EXPECT_NEAR(o->localPosition.x, 2.5f, 1e-4);
    EXPECT_NEAR(o->localPosition.y, 3.0f, 1e-4);
    frames(14);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(Tween::IsMoving(*o));
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(o->localPosition, (Vec2{4, 5}));
    EXPECT_FALSE(Tween::IsMoving(*o));
    frames(60);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TheDefaultEaseIsAnEaseOut) {
    Object* o = Object::create("o");
    Tween::MoveTo(*o, {1, 0}, 1.0f);
    // Half the time on the ease-out curve is 1 - 0.5² = 0.75 of the way; a linear move would be at
    // 0.5.
    frames(30);
    EXPECT_NEAR(o->localPosition.x, 0.75f, 1e-4);
}

TEST_F(TweenTest, ASecondMoveReplacesTheFirstWhoseCallbackNeverRuns) {
    Object* o = Object::create("strip");
    int first = 0, second = 0;
    TweenHandle h = Tween::MoveTo(*o, {10, 0}, 1.0f).setOnComplete([&] { ++first; });
    frames(30);
    float midway = o->localPosition.x;
    Tween::MoveTo(*o, {-2, 0}, 0.25f).setOnComplete([&] { ++second; });
    // The handle stands for its own move, not for whatever moves the object now. Otherwise the
    // callback set next would attach to the second move and be counted in first.
    EXPECT_FALSE(h.running());
    h.setOnComplete([&] { ++first; });  // a stale handle changes nothing
    frames(1);
    EXPECT_LT(o->localPosition.x, midway);  // starts from where the object was
    frames(14);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(o->localPosition, (Vec2{-2, 0}));
    frames(60);
    EXPECT_EQ(first, 0);
}

TEST_F(TweenTest, WorldLocalAndXMovesUnderAScaledParent) {
    Object* parent = Object::create("canvas");
    parent->localPosition = {10, 0};
    parent->localScale = {2, 2};
    Object* a = Object::create("a", parent);
    Object* b = Object::create("b", parent);
    Object* c = Object::create("c", parent);
    c->localPosition = {0, 3};
    // The parent maps local to world as 10 + 2x and 2y. World {14, 2} is therefore local {2, 1},
    // and local {1, 1} is world {12, 2}. MoveX takes a world x and must leave y alone.
    Tween::MoveTo(*a, {14, 2}, 0.1f);
    Tween::MoveLocal(*b, {1, 1}, 0.1f);
    Tween::MoveX(*c, 4, 0.1f);
    frames(6);
    EXPECT_EQ(a->localPosition, (Vec2{2, 1}));
    EXPECT_EQ(b->worldPosition(), (Vec2{12, 2}));
    EXPECT_FLOAT_EQ(c->worldPosition().x, 4);
    EXPECT_FLOAT_EQ(c->localPosition.y, 3);
}

TEST_F(TweenTest, AMoveEndsWithItsObjectAndCanBeCancelled) {
    Object* gone = Object::create("gone");
    Object* kept = Object::create("kept");
    int calls = 0;
    Tween::MoveTo(*gone, {1, 1}, 0.2f).setOnComplete([&] { ++calls; });
    TweenHandle h = Tween::MoveTo(*kept, {1, 1}, 0.2f).setOnComplete([&] { ++calls; });
    frames(2);
    Object::Destroy(gone);
    h.cancel();
    frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(h.running());
    EXPECT_NE(kept->localPosition, (Vec2{1, 1}));
}

TEST_F(TweenTest, ACallbackMayStartTheNextMove) {
    Object* o = Object::create("o");
    int legs = 0;
    // The callback replaces the move that is just ending on the same object, so finishing the
    // first must not remove the second. Each leg takes 6 frames, well within the 20.
    Tween::MoveTo(*o, {1, 0}, 0.1f).setOnComplete([&] {
        ++legs;
        Tween::MoveTo(*o, {1, 1}, 0.1f).setOnComplete([&] { ++legs; });
    });
    frames(20);
    EXPECT_EQ(legs, 2);
    EXPECT_EQ(o->localPosition, (Vec2{1, 1}));
}

}  // namespace
