/*
 * Drives Animator through small object trees: each test builds states from clips, links them with
 * transitions, then moves time on and looks at the objects the clips drive. Time comes either from
 * frames(n), which runs the whole frame loop and so also tests starting, triggers and bools, or
 * from advance(dt), which moves one animator by an exact step of any size. Event handlers count
 * into a map held by the fixture, so a test can tell an event that fired twice from one that fired
 * once. States, transitions and parameters are added after the component exists and before time
 * first moves, unless a test is about late changes.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "support/EngineTest.h"
#include "support/LogLines.h"

using namespace platform;
using pomtik::test::LogLines;

namespace {

// GoogleTest builds a new fixture for each test, so the counts start empty. The handlers capture
// this fixture, so they may only run while it is alive.
class AnimatorTest : public pomtik::test::EngineTest {
  protected:
    // Counts the calls of each named handler.
    void countEvents(Animator& a, std::initializer_list<const char*> names) {
        // The handler keeps the pointer, not a copy of the text. That works because the names
        // passed in are string literals, which live as long as the program.
        for (const char* n : names)
            a.bindEvent(n, [this, n] { ++calls[n]; });
    }
    // Reading a name that was never counted inserts it with 0, so a test can expect zero calls
    // without preparing the entry.
    std::map<std::string, int> calls;
};

// A clip that only marks where it is: the object's x.
AnimationClip marker(float x, float length = 0.5f) {
    // The empty path means the animator's own object. With a single key at time 0 the position is
    // constant through the clip, so x alone tells which state was applied last. The length is set
    // apart from the keys because the only key lies at 0.
    AnimationClip clip;
    clip.position("", {{0, {x, 0}}}).setLength(length);
    return clip;
}

// Nothing calls Play here: the state added first is the one the animator begins in. Each switch is
// checked after a single frame, so the new clip has to be sampled in the frame that takes the
// transition. If sampling waited for the next frame, x would still show the old state's value.
TEST_F(AnimatorTest, BoolTransitionsSwitchStatesAndApplyTheNewClipAtOnce) {
    Object* o = Object::create("dialog");
    auto* a = o->addComponent<Animator>();
    a->addState("Hidden", marker(0)).addState("Shown", marker(1)).addBool("IsDisplayed", false);
    a->addTransition("Hidden", "Shown").whenBool("IsDisplayed", true);
    a->addTransition("Shown", "Hidden").whenBool("IsDisplayed", false);

    frames(3);
    EXPECT_EQ(a->currentStateName(), "Hidden");
    a->SetBool("IsDisplayed", true);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Shown");
    EXPECT_FLOAT_EQ(o->localPosition.x, 1);
    a->SetBool("IsDisplayed", false);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Hidden");
    EXPECT_FLOAT_EQ(o->localPosition.x, 0);
}

// The clip of 0.5 s is 30 frames long. The frame that takes the transition leaves the state at
// time 0, so 29 more frames reach about 0.483 s and the 30th reaches the end, where the exit
// transition is taken.
TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatTakesIt) {
    Object* o = Object::create("bee");
    auto* a = o->addComponent<Animator>();
    a->addState("Idle", marker(0)).addState("Play", marker(1, 0.5f));
    a->addTransition("Idle", "Play").onTrigger("Play");
    a->addTransition("Play", "Idle").afterClipEnd();

    frames(1);
    a->SetTrigger("Play");
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Play");
    EXPECT_FALSE(a->isTriggerSet("Play"));
    frames(29);  // 0.5 s of the clip, counted from the frame after it began
    EXPECT_EQ(a->currentStateName(), "Play");
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // A trigger left set would send Idle back to Play on the very next frame; two seconds without
    // a change show that it was used up.
    frames(120);  // one trigger, one pass
    EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ATriggerWaitsUntilAStateCanTakeItAndResetClearsIt) {
    Object* o = Object::create("lock");
    auto* a = o->addComponent<Animator>();
    a->addState("Hidden").addState("Shown").addState("Other");
    a->addTransition("Hidden", "Shown").onTrigger("ShowLock");
    // Other has no transition that asks for the trigger, so the trigger stays pending instead of
    // expiring after a frame. Going back to Hidden with Play does not clear it either, and the
    // next frame takes the transition.
    a->Play("Other");
    a->SetTrigger("ShowLock");
    frames(5);
    EXPECT_TRUE(a->isTriggerSet("ShowLock"));
    a->Play("Hidden");
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Shown");

    a->Play("Hidden");
    // Set and reset happen between two frames. Setting a trigger only records it, and transitions
    // are examined when time moves on, so the reset leaves nothing to take.
    a->SetTrigger("ShowLock");
    a->ResetTrigger("ShowLock");
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Hidden");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndABoolDoesNotRestartTheirState) {
    Object* o = Object::create("overlay");
    auto* a = o->addComponent<Animator>();
    a->addState("Idle", marker(0)).addState("Loading", marker(1, 2)).addState("Done", marker(2));
    // This transition and the any-state one to Loading share a condition, so both are open at once
    // in Idle. Landing in Loading rather than Done proves the order in which they are tried,
    // although this one was added first.
    a->addTransition("Idle", "Done").whenBool("IsLoading", true);
    a->addAnyStateTransition("Loading").whenBool("IsLoading", true);
    a->addAnyStateTransition("Idle").whenBool("IsLoading", false);

    a->SetBool("IsLoading", true);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Loading");
    // The condition for Loading stays true all this time. Were the state entered again on each
    // frame, its time would stay near 0; 30 frames after entry it has to be 30/60 = 0.5. The clip
    // lasts 2 s, so its end plays no part.
    frames(30);
    EXPECT_EQ(a->currentStateName(), "Loading");
    EXPECT_NEAR(a->stateTime(), 0.5, 1e-9);
    a->SetBool("IsLoading", false);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, KeyframesInterpolateLinearlyAndActiveSteps) {
    Object* root = Object::create("root");
    Object* body = Object::create("Body", root);
    Object* sign = Object::create("Sign", body);
    AnimationClip clip;
    // Paths are relative to the animator's object: the empty one is root, Body its child and
    // Body/Sign its grandchild. The tracks have different key times on purpose, so each has to be
    // sampled by its own keys. Rotation has no key before 0.5 and holds its first value until
    // then.
    clip.position("Body", {{0, {0, 0}}, {1, {2, 4}}})
        .scale("Body", {{0, {1, 1}}, {1, {3, 1}}})
        .rotation("", {{0.5f, 0}, {1, 90}})
        .color("Body/Sign", {{0, {1, 1, 1, 1}}, {1, {0, 0.5f, 1, 0}}})
        .alpha("Body", {{0, 1}, {0.5f, 0}, {1, 1}})
        .active("Body/Sign", {{0, true}, {0.5f, false}, {0.75f, true}});
    auto* a = root->addComponent<Animator>();
    a->addState("Play", clip);

    struct Case {
        double time;
        Vec2 position, scale;
        float rotation, green, alpha;
        bool signActive;
    };
    // At 0.7, position is 0.7 of the way to {2, 4}, giving {1.4, 2.8}. Rotation is (0.7 - 0.5) /
    // 0.5 = 0.4 of 90, which is 36, and alpha climbs back to 0.4 of 1. The sign keeps the false
    // set at 0.5 until the key at 0.75, since active values are not blended.
    const Case cases[] = {
        {0.0, {0, 0}, {1, 1}, 0, 1, 1, true},
        {0.25, {0.5f, 1}, {1.5f, 1}, 0, 0.875f, 0.5f, true},
        {0.5, {1, 2}, {2, 1}, 0, 0.75f, 0, false},
        {0.7, {1.4f, 2.8f}, {2.4f, 1}, 36, 0.65f, 0.4f, false},
        {0.8, {1.6f, 3.2f}, {2.6f, 1}, 54, 0.6f, 0.6f, true},
        {1.0, {2, 4}, {3, 1}, 90, 0.5f, 1, true},
        {3.0, {2, 4}, {3, 1}, 90, 0.5f, 1, true},  // held after the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Playing the state that is already current starts it again at 0, so each case's step is
        // also its absolute time in the clip.
        a->Play("Play");
        a->advance(c.time);
        EXPECT_NEAR(body->localPosition.x, c.position.x, 1e-5);
        EXPECT_NEAR(body->localPosition.y, c.position.y, 1e-5);
        EXPECT_NEAR(body->localScale.x, c.scale.x, 1e-5);
        EXPECT_NEAR(root->localRotation, c.rotation, 1e-4);
        EXPECT_NEAR(sign->color.g, c.green, 1e-5);
        EXPECT_NEAR(body->alpha, c.alpha, 1e-5);
        EXPECT_EQ(sign->activeSelf(), c.signActive);
    }
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPassWhateverTheFrameSteps) {
    AnimationClip clip;
    // Events lie at the very start, in the middle and at the very end, since the two ends are
    // where an event is easily missed or fired twice.
    clip.event(0, "OnStart").event(0.5f, "OnMiddle").event(1, "OnAnimationEnd").setLength(1);
    struct Case {
        const char* how;
        std::vector<double> steps;
    };
    // Each list of steps runs past the 1 s clip: 120 frames make 2 s, so the extra second shows
    // that a finished clip does not repeat its events. Steps of 0.5 end exactly on an event, which
    // must then belong to one step and not to its neighbour as well. Steps of zero must neither
    // lose the event at 0 nor fire it again.
    const Case cases[] = {
        {"frames of 1/60 s", std::vector<double>(120, kFrame)},
        {"one jump past the end", {5.0}},
        {"landing exactly on each event", {0.5, 0.5, 0.5}},
        {"zero steps, then a jump", {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The counts are shared by the cases, so they are cleared, and each case gets its own
        // animator at time 0. Those of earlier cases still exist but stand still, because only
        // advance() moves time in this test.
        calls.clear();
        Object* o = Object::create("splash");
        auto* a = o->addComponent<Animator>();
        a->addState("Splash", clip);
        countEvents(*a, {"OnStart", "OnMiddle", "OnAnimationEnd"});
        for (double dt : c.steps)
            a->advance(dt);
        EXPECT_EQ(calls["OnStart"], 1);
        EXPECT_EQ(calls["OnMiddle"], 1);
        EXPECT_EQ(calls["OnAnimationEnd"], 1);
    }
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsOnEveryPassAndEndAPassForExitTime) {
    Object* o = Object::create("wings");
    auto* a = o->addComponent<Animator>();
    // The second argument makes the clip loop.
    AnimationClip flap("Flap", true);
    flap.event(0.5f, "OnFlap").event(1, "OnPassEnd").setLength(1);
    a->addState("Flap", flap);
    countEvents(*a, {"OnFlap", "OnPassEnd"});

    // The step crosses OnFlap at 0.5, 1.5 and 2.5 and OnPassEnd at 1, 2 and 3. The state's time is
    // then counted within the current pass, which leaves 0.25; the next half second passes 0.5
    // again and makes the fourth flap.
    a->advance(3.25);  // three whole passes and a quarter in one frame
    EXPECT_EQ(calls["OnFlap"], 3);
    EXPECT_EQ(calls["OnPassEnd"], 3);
    EXPECT_NEAR(a->stateTime(), 0.25, 1e-9);
    a->advance(0.5);
    EXPECT_EQ(calls["OnFlap"], 4);

    // With a transition at clip end, the loop leaves when its pass ends.
    a->addState("Rest");
    // The transition is added while its state is already playing and still takes effect. From 0.75
    // the next step reaches 0.95, short of the pass end, and the one after crosses 1 and leaves.
    a->addTransition("Flap", "Rest").afterClipEnd();
    a->advance(0.2);
    EXPECT_EQ(a->currentStateName(), "Flap");
    a->advance(0.1);
    EXPECT_EQ(a->currentStateName(), "Rest");
}

TEST_F(AnimatorTest, AHandlerThatSwitchesStateStopsTheOldClipsEvents) {
    Object* o = Object::create("o");
    auto* a = o->addComponent<Animator>();
    AnimationClip first;
    // A single step of 1 s covers both events. The first one's handler changes the state in the
    // middle of that step, so the rest of the old clip's events must be dropped, or Late would
    // fire for a state that is no longer current.
    first.event(0.2f, "Switch").event(0.4f, "Late").setLength(1);
    a->addState("First", first).addState("Second", marker(7));
    countEvents(*a, {"Late"});
    a->bindEvent("Switch", [a] { a->Play("Second"); });
    a->advance(1.0);
    EXPECT_EQ(a->currentStateName(), "Second");
    EXPECT_EQ(calls["Late"], 0);
    EXPECT_FLOAT_EQ(o->localPosition.x, 7);
}

// The intro's hand-over: the character's clip ends, its handler fires the
// camera's trigger, and the camera's clip ends in the camera's handler.
TEST_F(AnimatorTest, AnEventHandlerCanDriveAnotherAnimatorsTrigger) {
    Object* character = Object::create("Character");
    Object* camera = Object::create("Camera");
    auto* cameraAnim = camera->addComponent<Animator>();
    AnimationClip zoom;
    zoom.scale("", {{0, {1, 1}}, {1, {2, 2}}}).event(1, "OnCameraAnimationEnd");
    cameraAnim->addState("Still").addState("Zoom", zoom);
    cameraAnim->addTransition("Still", "Zoom").onTrigger("ZoomIn");
    int introEnded = 0;
    cameraAnim->bindEvent("OnCameraAnimationEnd", [&] { ++introEnded; });

    auto* characterAnim = character->addComponent<Animator>();
    AnimationClip walk;
    walk.position("", {{0, {0, 0}}, {2, {5, 0}}}).event(2, "OnIntroAnimationEnd");
    characterAnim->addState("Walk", walk);
    characterAnim->bindEvent("OnIntroAnimationEnd",
                             [cam = Ref<Animator>(cameraAnim)] { cam->SetTrigger("ZoomIn"); });

    // The walk's 2 s are 120 frames, so after 119 its closing event has not fired and the camera
    // has had no trigger.
    frames(119);
    EXPECT_EQ(cameraAnim->currentStateName(), "Still");
    frames(1);  // two seconds: the trigger is set during this frame's late pass
    // The extra frame gives the camera's animator a chance to look at the trigger, whichever of
    // the two animators ran first in the frame before.
    frames(1);
    EXPECT_EQ(cameraAnim->currentStateName(), "Zoom");
    // The 1 s zoom is counted from the frame after it was entered, so 60 frames bring it exactly
    // to its last key and its event. The 60 after that show the event is not raised again while
    // the last pose is held.
    frames(60);
    EXPECT_EQ(introEnded, 1);
    EXPECT_FLOAT_EQ(camera->localScale.x, 2);
    frames(60);
    EXPECT_EQ(introEnded, 1);
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroPauses) {
    Object* o = Object::create("o");
    auto* a = o->addComponent<Animator>();
    AnimationClip clip;
    clip.event(1, "OnEnd").setLength(1);
    a->addState("S", clip);
    countEvents(*a, {"OnEnd"});
    // With speed 0 the frames add nothing to the clip's time, so two seconds leave it at the
    // start. At speed 2 a frame adds 2/60 s: 29 frames reach about 0.967 and the 30th reaches the
    // event at 1.
    a->speed = 0;
    frames(120);
    EXPECT_EQ(calls["OnEnd"], 0);
    a->speed = 2;
    frames(29);
    EXPECT_EQ(calls["OnEnd"], 0);
    frames(1);
    EXPECT_EQ(calls["OnEnd"], 1);
}

TEST_F(AnimatorTest, ACopyStartsInTheDefaultStateWithoutTheTemplatesBindings) {
    Object* tmpl = Object::create("Template");
    Object* tmplBody = Object::create("Body", tmpl);
    auto* a = tmpl->addComponent<Animator>();
    AnimationClip clip;
    clip.position("Body", {{0, {0, 0}}, {1, {4, 0}}}).event(0.1f, "OnEnd").setLength(1);
    a->addState("Idle", clip).addState("Other").addBool("Flag", true);
    a->speed = 0.5f;
    countEvents(*a, {"OnEnd"});
    // The template is moved off its first state before it is copied, so finding the copy in Idle
    // shows that it starts afresh instead of taking over the current state.
    a->Play("Other");

    Object* copy = Object::Instantiate(*tmpl);
    auto* b = copy->getComponent<Animator>();
    // 30 frames at half speed are 0.25 s of clip, which puts x at 4 * 0.25 = 1. That is past the
    // event at 0.1, for which the copy has no handler: the template's count stays at 0 and the
    // copy lists the event as unresolved.
    frames(30);
    EXPECT_EQ(b->currentStateName(), "Idle");
    EXPECT_TRUE(b->GetBool("Flag"));
    EXPECT_FLOAT_EQ(b->speed, 0.5f);
    EXPECT_EQ(calls["OnEnd"], 0);
    EXPECT_EQ(a->currentStateName(), "Other");
    // The copy drives its own parts, a quarter of the way at half speed.
    EXPECT_NEAR(copy->find("Body")->localPosition.x, 1, 1e-4);
    EXPECT_FLOAT_EQ(tmplBody->localPosition.x, 0);
    EXPECT_EQ(b->unresolved(),
              (std::vector<Animator::Unresolved>{{Animator::Unresolved::event, "Idle", "OnEnd"}}));
}

// A misspelt path or an event nobody bound is one log line for its state,
// however long the state plays and however often it is entered again.
TEST_F(AnimatorTest, WhatAStateCannotResolveIsReportedOnce) {
    using U = Animator::Unresolved;
    Object* o = Object::create("Dialog");
    Object::create("Panel", o);
    AnimationClip show;
    // Pannel is misspelt on purpose and used by two tracks, yet counts as one miss. Panel itself
    // exists but has no child named Close.
    show.scale("Panel", {{0, {0, 0}}, {0.2f, {1, 1}}})
        .alpha("Pannel", {{0, 0}, {0.2f, 1}})
        .active("Panel/Close", {{0, true}})
        .alpha("Pannel", {{0.2f, 1}})
        .event(0, "OnShow")
        .event(0.5f, "OnShown")
        .setLength(0.5f);
    AnimationClip hide;
    hide.scale("Panel", {{0, {0, 0}}}).event(0, "OnShown").setLength(0.5f);
    auto* a = o->addComponent<Animator>();
    a->addState("Shown", show).addState("Hidden", hide).addBool("IsDisplayed", true);
    a->addTransition("Shown", "Hidden").whenBool("IsDisplayed", false);
    a->addTransition("Hidden", "Shown").whenBool("IsDisplayed", true);
    countEvents(*a, {"OnShow"});
    // The four are the two missing paths and OnShown once for each state that uses it. OnShow is
    // bound, so it is not among them.
    EXPECT_EQ(a->unresolvedInAllStates().size(), 4u);  // known before either state plays

    LogLines log;
    // 40 frames outlast the 0.5 s clips, so every event is passed before the state is left. Shown
    // is entered three times, once at the start and twice by transition, which gives three OnShow
    // calls, while the misses must not grow with the rounds.
    for (int round = 0; round < 3; ++round) {
        a->SetBool("IsDisplayed", true);
        frames(40);
        a->SetBool("IsDisplayed", false);
        frames(40);
    }
    EXPECT_EQ(calls["OnShow"], 3);
    const std::vector<U> misses{{U::trackPath, "Shown", "Pannel"},
                                {U::trackPath, "Shown", "Panel/Close"},
                                {U::event, "Shown", "OnShown"},
                                {U::event, "Hidden", "OnShown"}};
    EXPECT_EQ(a->unresolved(), misses);
    EXPECT_EQ(a->unresolvedInAllStates(), misses);

    // A transition to a misspelt state never fires; the check names it.
    a->addTransition("Hidden", "Shwon").whenBool("IsDisplayed", true);
    EXPECT_EQ(a->unresolvedInAllStates().back(), (U{U::transitionState, "Hidden", "Shwon"}));
    // The missing paths of a state share one line, and events are reported apart from them. The
    // transition added just above has no line here, as it is only found by asking.
    EXPECT_EQ(
        log.containing("Animator on \"Dialog\""),
        (std::vector<std::string>{
            "Animator on \"Dialog\", state \"Shown\": no object at \"Pannel\", "
            "\"Panel/Close\"",
            "Animator on \"Dialog\", state \"Shown\": no handler bound to event \"OnShown\"",
            "Animator on \"Dialog\", state \"Hidden\": no handler bound to event \"OnShown\""}));
}

// A handler bound any time before its event is passed is found: in the Start
// of a controller beside the animator, after the animator has entered its
// state, or frames later.
TEST_F(AnimatorTest, HandlersBoundBeforeTheirEventIsPassedAreFound) {
    struct Binder : ComponentOf<Binder> {
        // The pointer is filled in after the component has been added, so this relies on Start
        // running later, with the frames. The handler copies the pointer as it is at that moment.
        int* calls = nullptr;
        void Start() override {
            object().getComponent<Animator>()->bindEvent("OnOpen", [c = calls] { ++*c; });
        }
    };
    Object* o = Object::create("Door");
    AnimationClip open;
    open.event(0, "OnOpen").event(0.5f, "OnOpened").setLength(1);
    auto* a = o->addComponent<Animator>();
    a->addState("Open", open);
    int opened = 0;
    o->addComponent<Binder>()->calls = &opened;
    // Ten frames are about 0.17 s, so OnOpened at 0.5 is still ahead when its handler is bound.
    // OnOpen at time 0 depends on Start having bound its handler before the event is passed.
    frames(10);
    countEvents(*a, {"OnOpened"});
    frames(60);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(calls["OnOpened"], 1);
    EXPECT_TRUE(a->unresolved().empty());
}

// Targets are found when a state is entered, not looked up by name on
// every frame: a renamed target stays driven until the state starts again.
TEST_F(AnimatorTest, TargetsAreFoundWhenTheStateIsEntered) {
    Object* o = Object::create("o");
    Object* first = Object::create("Target", o);
    auto* a = o->addComponent<Animator>();
    AnimationClip slide;
    slide.position("Target", {{0, {0, 0}}, {1, {1, 0}}}).setLength(1);
    a->addState("Slide", slide);
    // One frame is enough to enter the state and find its target. Only then does the name pass to
    // another object, so a lookup on every frame would move the second one instead.
    frames(1);
    first->name = "Old";
    Object* second = Object::create("Target", o);
    frames(29);
    EXPECT_NEAR(first->localPosition.x, 0.5, 1e-4);
    EXPECT_FLOAT_EQ(second->localPosition.x, 0);
    // Entering the state again looks the path up anew and finds the second object. The first is
    // let go and keeps the 0.5 it had reached after 30 frames.
    a->Play("Slide");
    a->advance(0.25);
    EXPECT_NEAR(second->localPosition.x, 0.25, 1e-4);
    EXPECT_NEAR(first->localPosition.x, 0.5, 1e-4);
    EXPECT_TRUE(a->unresolved().empty());
}

}  // namespace
