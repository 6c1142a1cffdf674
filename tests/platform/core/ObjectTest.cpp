/*
 * Exercises the object tree through whole frames: lifetime, activity, copying, scene loading, walk
 * order and world transforms. Tests build objects, attach small recorder components that write to
 * counters or logs owned by the test, step FrameLoop::frame and then compare. Much of the
 * behaviour is deferred, so destruction, scene changes and moves asked for during a walk have to
 * be checked after the frame that carries them out. SceneManager is one shared instance; a test
 * that installs a preloader removes it again before its locals go away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/EngineTest.h"

using namespace platform;

namespace {

// Reports through pointers because the component is gone by the time its OnDestroy is checked.
// They start null and the hooks write through them unchecked, so set all three before the first
// frame.
struct Counter : ComponentOf<Counter> {
    int* starts = nullptr;
    int* updates = nullptr;
    int* destroys = nullptr;
    void Start() override { ++*starts; }
    void Update() override { ++*updates; }
    void OnDestroy() override { ++*destroys; }
};

// Destroys its own object from inside its Update.
struct SelfDestroyer : ComponentOf<SelfDestroyer> {
    bool* ranAfter = nullptr;
    void Update() override {
        // Destroy marks the object and returns; the object and this component live on until the
        // frame ends, which the next line depends on.
        Object::Destroy(&object());
        *ranAfter = object().name == "self";  // still safe to touch this frame
    }
};

// Counts its visits in each walk and, once, runs `move` in the walk named by
// `moveIn` before counting.
struct PassRecorder : ComponentOf<PassRecorder> {
    enum Pass { kUpdate, kFixedUpdate, kLateUpdate };
    int visits[3] = {0, 0, 0};
    Pass moveIn = kUpdate;
    std::function<void()> move;
    void visit(Pass pass) {
        // exchange empties move before the call, so the move is made once even if the same walk
        // comes round again.
        if (move && pass == moveIn)
            std::exchange(move, nullptr)();
        ++visits[pass];
    }
    void Update() override { visit(kUpdate); }
    void FixedUpdate() override { visit(kFixedUpdate); }
    void LateUpdate() override { visit(kLateUpdate); }
};

class ObjectTest : public pomtik::test::EngineTest {
  protected:
    // Counters outlive the objects left for TearDown to destroy.
    int starts = 0, updates = 0, destroys = 0;
};

TEST_F(ObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesWeakHandles) {
    Object* parent = Object::create("parent");
    Object* child = Object::create("child", parent);
    auto* c = child->addComponent<Counter>();
    c->starts = &starts;
    c->updates = &updates;
    c->destroys = &destroys;
    // Refs do not keep their targets alive: they turn false once the target is destroyed.
    Ref<Object> parentRef(parent), childRef(child);
    Ref<Counter> compRef(c);

    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 1);

    // Destroying the parent takes the child and its component along at the end of the next frame,
    // and the child's Counter is not updated in that frame though it still exists.
    Object::Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_EQ(destroys, 0);
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(updates, 1);  // a destroyed object gets no further updates

    // A fresh object reusing the slot must not revive the old handles.
    Object* other = Object::create("other");
    EXPECT_FALSE(childRef);
    EXPECT_EQ(Ref<Object>(other).get(), other);
}

TEST_F(ObjectTest, AnObjectMayDestroyItselfFromItsOwnHandler) {
    Object* self = Object::create("self");
    bool ranAfter = false;
    self->addComponent<SelfDestroyer>()->ranAfter = &ranAfter;
    Ref<Object> ref(self);
    FrameLoop::frame(1.0 / 60);
    EXPECT_TRUE(ranAfter);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectTest, ChildrenKeepOrderAndAreFoundByNameOrPath) {
    Object* root = Object::create("root");
    Object* a = Object::create("a", root);
    Object* b = Object::create("b", root);
    Object* deep = Object::create("deep", b);
    EXPECT_EQ(root->child(0), a);
    EXPECT_EQ(root->child(1), b);
    // find follows a path of names from the children of the object it is called on, while findDeep
    // looks for a name further down.
    EXPECT_EQ(root->find("b/deep"), deep);
    EXPECT_EQ(root->find("missing"), nullptr);
    EXPECT_EQ(root->findDeep("deep"), deep);
    b->setSiblingIndex(0);
    EXPECT_EQ(root->child(0), b);
}

TEST_F(ObjectTest, InactiveObjectsAndTheirChildrenGetNoUpdates) {
    Object* root = Object::create("root");
    Object* child = Object::create("child", root);
    auto* c = child->addComponent<Counter>();
    c->starts = &starts;
    c->updates = &updates;
    c->destroys = &destroys;
    // The child's own flag stays on; it is inactive because its parent is, and it runs again once
    // the parent is switched back on.
    root->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(updates, 0);
    root->setActive(true);
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(updates, 1);
}

TEST_F(ObjectTest, InstantiateCopiesComponentsAndChildren) {
    Object* tmpl = Object::create("tile");
    Object::create("label", tmpl);
    // The copy takes over these pointers, so both counters write to the same ints and the total of
    // 1 start below shows that the inactive template did not run.
    auto* c = tmpl->addComponent<Counter>();
    c->starts = &starts;
    c->updates = &updates;
    c->destroys = &destroys;
    tmpl->setActive(false);

    Object* container = Object::create("container");
    Object* copy = Object::Instantiate(*tmpl, container);
    copy->setActive(true);
    ASSERT_NE(copy->getComponent<Counter>(), nullptr);
    EXPECT_NE(copy->getComponent<Counter>(), c);
    EXPECT_NE(copy->find("label"), nullptr);
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(starts, 1);  // only the active copy started
}

TEST_F(ObjectTest, SceneChangeKeepsOnlySurvivingObjects) {
    auto& scenes = SceneManager::instance();
    scenes.registerScene("A", [](Scene&) { Object::create("fromA"); });
    scenes.registerScene("B", [](Scene&) { Object::create("fromB"); });
    // LoadScene records the request; the scene becomes active in the following frame.
    scenes.LoadScene("A");
    FrameLoop::frame(1.0 / 60);
    ASSERT_EQ(scenes.activeSceneName(), "A");
    Object* keeper = Object::create("keeper");
    // Moves keeper under the persistent root, out of the scene that is about to be replaced.
    Object::DontDestroyOnLoad(keeper);
    Ref<Object> fromA(scenes.sceneRoot()->find("fromA"));
    ASSERT_TRUE(fromA);

    auto op = scenes.LoadSceneAsync("B");
    EXPECT_FALSE(op->isDone);
    FrameLoop::frame(1.0 / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(scenes.activeSceneName(), "B");
    EXPECT_FALSE(fromA);
    EXPECT_NE(scenes.sceneRoot()->find("fromB"), nullptr);
    EXPECT_EQ(scenes.persistentRoot()->find("keeper"), keeper);
}

TEST_F(ObjectTest, BackgroundLoadWaitsForActivation) {
    auto& scenes = SceneManager::instance();
    scenes.registerScene("A", [](Scene&) {});
    scenes.registerScene("B", [](Scene&) {});
    scenes.LoadScene("A");
    FrameLoop::frame(1.0 / 60);
    auto op = scenes.LoadSceneAsync("B");
    // Holds the load back however many frames pass; the scene switches in the next frame after
    // this is set to true again.
    op->allowSceneActivation = false;
    for (int i = 0; i < 3; ++i)
        FrameLoop::frame(1.0 / 60);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(scenes.activeSceneName(), "A");
    op->allowSceneActivation = true;
    FrameLoop::frame(1.0 / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(scenes.activeSceneName(), "B");
}

// The preloader stands for the renderer making a scene's art in the
// background: loads of either kind wait for it, and a newer immediate load
// replaces one still waiting.
TEST_F(ObjectTest, LoadsWaitForThePreloaderAndTheNewestImmediateLoadWins) {
    auto& scenes = SceneManager::instance();
    std::vector<std::pair<std::string, std::function<void()>>> waiting;
    // The preloader gets the new scene's root and a callback; keeping the callback lets the test
    // decide when the art counts as ready.
    scenes.setPreloader([&](Object& root, std::function<void()> ready) {
        waiting.emplace_back(root.children().empty() ? "" : root.children().front()->name, ready);
    });
    for (const char* name : {"A", "B", "C"})
        scenes.registerScene(name, [name](Scene&) { Object::create(std::string("in") + name); });

    scenes.LoadScene("A");
    FrameLoop::frame(1.0 / 60);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_NE(scenes.activeSceneName(), "A");
    waiting[0].second();
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(scenes.activeSceneName(), "A");

    // B and C both reach the preloader, giving entries 1 and 2 in waiting, but C's request has
    // replaced B's by the time B's callback runs.
    scenes.LoadScene("B");
    FrameLoop::frame(1.0 / 60);
    scenes.LoadScene("C");
    FrameLoop::frame(1.0 / 60);
    ASSERT_EQ(waiting.size(), 3u);
    waiting[1].second();  // B's art arrives after C was asked for: B never shows
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(scenes.activeSceneName(), "A");
    waiting[2].second();
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(scenes.activeSceneName(), "C");
    EXPECT_NE(scenes.sceneRoot()->find("inC"), nullptr);

    auto op = scenes.LoadSceneAsync("A");
    for (int i = 0; i < 3; ++i)
        FrameLoop::frame(1.0 / 60);
    EXPECT_FALSE(op->isDone);
    ASSERT_EQ(waiting.size(), 4u);
    waiting[3].second();
    FrameLoop::frame(1.0 / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(scenes.activeSceneName(), "A");
    // The preloader refers to the local waiting, so it must go before the test returns.
    scenes.setPreloader({});
}

// Code that asks for a scene every frame until it changes (a way out taken in
// Update) must not restart a load that takes longer than a frame.
TEST_F(ObjectTest, AskingAgainForASceneOnItsWayChangesNothing) {
    auto& scenes = SceneManager::instance();
    int built = 0;
    std::vector<std::function<void()>> waiting;
    scenes.setPreloader(
        [&](Object&, std::function<void()> ready) { waiting.push_back(std::move(ready)); });
    scenes.registerScene("A", [&](Scene&) { ++built; });
    for (int frame = 0; frame < 10; ++frame) {
        scenes.LoadScene("A");
        EXPECT_TRUE(scenes.isLoading("A"));
        FrameLoop::frame(1.0 / 60);
    }
    // Ten requests built the scene once and asked the preloader once; building does not wait for
    // the callback, but activation does.
    EXPECT_EQ(built, 1);
    ASSERT_EQ(waiting.size(), 1u);
    waiting[0]();
    // A request made after the art is ready but before the switch must not start over either.
    scenes.LoadScene("A");
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(scenes.activeSceneName(), "A");
    EXPECT_FALSE(scenes.isLoading("A"));

    // Background loads of one scene are one load.
    auto first = scenes.LoadSceneAsync("A");
    auto second = scenes.LoadSceneAsync("A");
    // Both callers share one operation. Loading the scene that is already active still builds it
    // afresh, so built goes from 1 to 2.
    EXPECT_EQ(first, second);
    FrameLoop::frame(1.0 / 60);
    ASSERT_EQ(waiting.size(), 2u);
    waiting[1]();
    FrameLoop::frame(1.0 / 60);
    EXPECT_TRUE(first->isDone);
    EXPECT_EQ(built, 2);
    scenes.setPreloader({});
}

// Every object visited once per walk, whichever walk moves one, and the move
// in place once the walk is over.
TEST_F(ObjectTest, MovesAskedForDuringAWalkWaitForItsEnd) {
    struct Case {
        const char* name;
        // Asked for by the second of three siblings from its own handler.
        std::function<void(Object& mover, Object& later)> move;
        std::function<void(Object& mover, Object& later)> check;
    };
    const Case cases[] = {
        {"under a parent walked later",
         [](Object& mover, Object& later) { mover.setParent(&later); },
         [](Object& mover, Object& later) { EXPECT_EQ(mover.parent(), &later); }},
        {"to the end of its siblings", [](Object& mover, Object&) { mover.setSiblingIndex(2); },
         [](Object& mover, Object&) { EXPECT_EQ(mover.siblingIndex(), 2u); }},
        {"to the surviving objects, with its root",
         [](Object& mover, Object&) { Object::DontDestroyOnLoad(&mover); },
         [](Object& mover, Object&) {
             // The mover is not at the top level, so its whole branch moves: row goes under the
             // persistent root and the mover stays in row.
             EXPECT_EQ(mover.parent()->parent(), SceneManager::instance().persistentRoot());
         }},
    };
    for (const auto& c : cases) {
        for (auto pass :
             {PassRecorder::kUpdate, PassRecorder::kFixedUpdate, PassRecorder::kLateUpdate}) {
            SCOPED_TRACE(testing::Message() << c.name << ", walk " << pass);
            // A reset loop carries no time over, so the frame below holds exactly one fixed step
            // in each of the nine runs.
            FrameLoop::reset();
            Object* row = Object::create("row");
            std::vector<PassRecorder*> recorders;
            for (const char* name : {"first", "mover", "next"})
                recorders.push_back(Object::create(name, row)->addComponent<PassRecorder>());
            Object* later = Object::create("later");
            recorders.push_back(later->addComponent<PassRecorder>());
            Object& mover = recorders[1]->object();
            recorders[1]->moveIn = pass;
            recorders[1]->move = [&] {
                c.move(mover, *later);
                EXPECT_EQ(mover.parent(), row);  // not yet
            };

            FrameLoop::frame(Time::fixedDeltaTime);  // one fixed step, one update
            // If moves applied at once, the mover could be visited twice: put under later, it
            // would be met again when the walk gets there; put last, it would be met again in
            // place of next.
            for (auto* r : recorders)
                EXPECT_EQ(std::vector<int>(r->visits, r->visits + 3), (std::vector<int>{1, 1, 1}))
                    << r->object().name;
            c.check(mover, *later);
        }
    }
}

TEST_F(ObjectTest, MovesOutsideAWalkApplyAtOnce) {
    Object* a = Object::create("a");
    Object* b = Object::create("b");
    Object* c = Object::create("c", a);
    c->setParent(b);
    EXPECT_EQ(c->parent(), b);
    Object::DontDestroyOnLoad(a);
    EXPECT_EQ(a->parent(), SceneManager::instance().persistentRoot());
    // A scene's root belongs to no parent and stays where it is.
    Object* sceneRoot = SceneManager::instance().sceneRoot();
    // b hangs below this root, so accepting the move would make the tree a loop.
    sceneRoot->setParent(b);
    EXPECT_EQ(sceneRoot->parent(), nullptr);
    EXPECT_EQ(b->childCount(), 1u);
}

// Logs the hooks it runs under a name, into a log shared by the test.
struct Logger : ComponentOf<Logger> {
    std::vector<std::string>* log = nullptr;
    std::string as;
    void Start() override { log->push_back(as + ".Start"); }
    void Update() override { log->push_back(as + ".Update"); }
};
// Has a Start and no per-frame hook at all.
struct Starter : ComponentOf<Starter> {
    std::vector<std::string>* log = nullptr;
    std::string as;
    std::function<void()> onStart;
    void Start() override {
        log->push_back(as + ".Start");
        if (onStart)
            onStart();
    }
};

TEST_F(ObjectTest, EveryComponentStartsInTreeOrderEvenWhereNothingBelowHasAHook) {
    std::vector<std::string> log;
    auto starter = [&log](Object* o, const std::string& as) {
        auto* s = o->addComponent<Starter>();
        s->log = &log;
        s->as = as;
        return s;
    };
    auto logger = [&log](Object* o, const std::string& as) {
        auto* l = o->addComponent<Logger>();
        l->log = &log;
        l->as = as;
        return l;
    };
    Object* quiet = Object::create("quiet");
    starter(quiet, "quiet");
    // Neither between nor deep has a per-frame hook, so the walk must still find the Start below
    // quiet when nothing there updates.
    Object* deep = Object::create("deep", Object::create("between", quiet));
    Starter* late = starter(deep, "late");
    late->enabled = false;  // starts once enabled
    Object* busy = Object::create("busy");
    logger(busy, "busy");
    Object* calm = Object::create("calm");
    starter(calm, "calm");

    FrameLoop::frame(1.0 / 60);
    // One frame of 1/60 s is shorter than a fixed step, so components start during the Update
    // walk: busy starts and updates in its turn, before calm starts. The disabled late is passed
    // over.
    EXPECT_EQ(log,
              (std::vector<std::string>{"quiet.Start", "busy.Start", "busy.Update", "calm.Start"}));

    log.clear();
    late->enabled = true;
    // A component with a hook added under a quiet subtree during a walk, and
    // an object with a hook moved under another: both keep running.
    late->onStart = [&] {
        logger(Object::create("added", deep), "added");
        Object* moved = Object::create("moved");
        logger(moved, "moved");
        moved->setParent(calm);
    };
    // added sits under quiet and so updates before busy; moved ends up under calm and so updates
    // after it.
    FrameLoop::frame(1.0 / 60);
    FrameLoop::frame(1.0 / 60);
    // The second frame has a fixed step, whose walk comes first and starts them.
    EXPECT_EQ(log, (std::vector<std::string>{"late.Start", "added.Start", "moved.Start",
                                             "added.Update", "busy.Update", "moved.Update",
                                             "added.Update", "busy.Update", "moved.Update"}));

    log.clear();
    // The copy takes the log pointer but starts afresh, although busy has already started. It is
    // renamed before the frame so its lines can be told apart, and it joins after the existing
    // top-level objects. The frame has a fixed step again (4/60 s passes 0.06 s), which is why
    // copy.Start comes ahead of the updates.
    Object* copy = Object::Instantiate(*busy);
    copy->getComponent<Logger>()->as = "copy";
    FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"copy.Start", "added.Update", "busy.Update",
                                             "moved.Update", "copy.Update"}));
}

TEST_F(ObjectTest, TheWorldPoseIsTheFourWorldValuesAndSetWorldPositionUndoesIt) {
    Object* top = Object::create("top");
    // Uneven and negative scales with rotations at several levels make each parent's transform
    // matter to the result.
    top->localPosition = {3, -2};
    top->localScale = {2, 0.5f};
    top->localRotation = 30;
    top->alpha = 0.5f;
    Object* mid = Object::create("mid", top);
    mid->localPosition = {-1.25f, 4};
    mid->localScale = {-1, 3};
    mid->localRotation = -75;
    mid->alpha = 0.8f;
    Object* leaf = Object::create("leaf", mid);
    leaf->localPosition = {0.7f, 0.1f};
    leaf->localScale = {1.5f, 1.5f};
    leaf->localRotation = 10;
    leaf->alpha = 0.9f;
    for (const Object* o : {top, mid, leaf}) {
        SCOPED_TRACE(o->name);
        const Object::WorldPose pose = o->worldPose();
        // Compared for equality, without tolerance: worldPose has to reach the same floating-point
        // values as the separate calls.
        EXPECT_EQ(pose.position, o->worldPosition());
        EXPECT_EQ(pose.scale, o->worldScale());
        EXPECT_EQ(pose.rotation, o->worldRotation());
        EXPECT_EQ(pose.alpha, o->worldAlpha());
    }
    // Undoes the rotation and scale of both ancestors to find the local position, so the way back
    // is compared with a tolerance for rounding.
    leaf->setWorldPosition({5, 6});
    const Vec2 back = leaf->worldPosition();
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 6, 1e-4);
}

TEST_F(ObjectTest, WorldTransformFollowsParents) {
    Object* parent = Object::create("p");
    parent->localPosition = {10, 0};
    parent->localScale = {2, 2};
    Object* child = Object::create("c", parent);
    child->localPosition = {1, 1};
    // The parent scales, then shifts the child: 10 + 2 * 1 = 12 and 0 + 2 * 1 = 2. The inverse
    // gives (20 - 10) / 2 = 5 and 4 / 2 = 2.
    EXPECT_EQ(child->worldPosition(), (Vec2{12, 2}));
    child->setWorldPosition({20, 4});
    EXPECT_EQ(child->localPosition, (Vec2{5, 2}));
}

}  // namespace
