/*
 * Tests the home scene's controller together with the camera, the places and buttons it locks, and
 * the event dialog. Choosing a place locks navigation and triggers a camera animation; the
 * handlers for the end of that animation open the next scene, and moving the camera to a stop
 * unlocks navigation again. The tests take these links one at a time, so the animation handlers
 * are called directly. buildHome registers the scene and openHome opens the variant for the
 * current screen, in that order. Whether the event has been shown is kept in a static flag that
 * outlives the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "content/InAppsFactory.h"
#include "content/VideoDownloader.h"
#include "content/VideoProvider.h"
#include "home/CameraMovement.h"
#include "home/ClickableSprite.h"
#include "home/EventDialogManager.h"
#include "home/EventInterface.h"
#include "home/HomeCameraAnimationEvents.h"
#include "home/HomeSceneManager.h"
#include "home/HomeTest.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/ui/Button.h"

namespace pomtik::test {
namespace {

using platform::Object;
using S = Navigator::Scenes;

// A small home: two places, two buttons, a camera animator with the four
// triggers, the camera's stops and an event dialog.
class HomeSceneManagerTest : public HomeTest {
  protected:
    // Without the dialog no EventInterface exists either, and the dialog pointer is not set, so
    // dialogShown() is only for homes built with it.
    void buildHome(bool withDialog = true) {
        auto build = [this, withDialog](platform::Scene&) {
            manager = Object::create("Home")->addComponent<HomeSceneManager>();
            Object* camera = Object::create("Main Camera");
            camera->addComponent<platform::Camera>();
            cameraAnimator = camera->addComponent<platform::Animator>();
            cameraAnimator->addState("Idle");
            for (const char* trigger :
                 {HomeSceneManager::TRIGGER_VIDEO, HomeSceneManager::TRIGGER_LIBRARY,
                  HomeSceneManager::TRIGGER_BEE_GAME, HomeSceneManager::TRIGGER_PUZZLE}) {
                // Each state carries the name of its trigger, so the current state tells which
                // trigger fired. No transition leads out of these states, so a second trigger
                // would stay set and can be detected.
                cameraAnimator->addState(trigger);
                cameraAnimator->addTransition("Idle", trigger).onTrigger(trigger);
            }
            manager->cameraAnimator = cameraAnimator;
            movement = camera->addComponent<CameraMovement>();
            movement->leftSnapPosition = Object::create("Left");
            movement->leftSnapPosition->localPosition = {-6, 0};
            movement->rightSnapPosition = Object::create("Right");
            movement->rightSnapPosition->localPosition = {6, 0};
            movement->sceneManager = manager;
            manager->clickableElements = {Object::create("Cinema")->addComponent<ClickableSprite>(),
                                          Object::create("Hive")->addComponent<ClickableSprite>()};
            manager->interfaceButtons = {Object::create("Arrow")->addComponent<platform::Button>(),
                                         Object::create("Gear")->addComponent<platform::Button>()};
            if (withDialog) {
                Object::create("Events")->addComponent<EventInterface>();
                Object* host = Object::create("EventDialog");
                dialog = host->addComponent<EventDialogManager>();
                dialog->homeSceneManager = manager;
                dialog->dialogAnimator = host->addComponent<platform::Animator>();
                EventInterface::instance->eventDialogManagers = {dialog};
            }
        };
        // Registered for both variants, because openHome picks one by the shape of the screen.
        builders[S::HOME_SCENE] = build;
        builders[S::HOME_SCENE_SMART] = build;
    }
    void openHome() {
        open(Navigator::SceneVariant(S::HOME_SCENE));
        // Clears the record of clicks, so a test hears only those it causes.
        clicked();
    }
    // Whether places and buttons take taps.
    int enabledCount() const {
        // Each flag adds 0 or 1: with two places and two buttons, 4 means all are open and 0 means
        // all are locked. Any number between shows a lock that reached only some of them.
        int n = 0;
        for (auto& e : manager->clickableElements)
            n += e->isEnabled;
        for (auto& b : manager->interfaceButtons)
            n += b->interactable;
        return n;
    }
    bool dialogShown() const {
        return dialog->dialogAnimator->GetBool(EventDialogManager::IS_DISPLAYED);
    }

    HomeSceneManager* manager = nullptr;
    platform::Animator* cameraAnimator = nullptr;
    CameraMovement* movement = nullptr;
    EventDialogManager* dialog = nullptr;
};

// The lock must act on every assignment and not only on a change of value, because the elements
// can be switched on separately.
TEST_F(HomeSceneManagerTest, EveryAssignmentOfTheLockSetsPlacesAndButtons) {
    boot();
    buildHome();
    openHome();
    EXPECT_FALSE(manager->navigationLocked());
    EXPECT_EQ(enabledCount(), 4);
    manager->setNavigationLocked(true);
    EXPECT_TRUE(manager->navigationLocked());
    EXPECT_EQ(enabledCount(), 0);
    // Something turned one back on behind the lock's back: locking again
    // (the value does not change) turns it off once more.
    manager->clickableElements[1]->isEnabled = true;
    manager->interfaceButtons[0]->interactable = true;
    manager->setNavigationLocked(true);
    EXPECT_EQ(enabledCount(), 0);
    manager->setNavigationLocked(false);
    EXPECT_EQ(enabledCount(), 4);
}

// The first tap locks navigation and fires the trigger. Taps that follow, on the same place or
// another, still click but must not start a second camera move.
TEST_F(HomeSceneManagerTest, EachPlaceFiresItsTriggerOnceAndLaterTapsOnlyClick) {
    struct Case {
        void (HomeSceneManager::*tap)();
        const char* trigger;
    };
    const Case cases[] = {
        {&HomeSceneManager::NavigateVideos, "Video"},
        {&HomeSceneManager::NavigateLibrary, "Library"},
        {&HomeSceneManager::NavigateHideSeekGame, "BeeGame"},
        {&HomeSceneManager::NavigatePuzzleGame, "Puzzle"},
    };
    boot();
    buildHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // A new scene for each case brings the animator back to Idle and the controller back to
        // unlocked.
        openHome();
        // Through std::invoke: GCC 12's undefined-behaviour check takes the
        // function's address for the object in `(manager->*c.tap)()`.
        std::invoke(c.tap, manager);
        EXPECT_TRUE(clicked());
        EXPECT_TRUE(manager->navigationLocked());
        EXPECT_EQ(enabledCount(), 0);
        // The animator takes up the trigger on a frame, so the state is read after one has passed.
        harness->frames(1);
        EXPECT_EQ(cameraAnimator->currentStateName(), c.trigger);
        // Every other place now only clicks.
        for (const Case& other : cases) {
            std::invoke(other.tap, manager);
            EXPECT_TRUE(clicked());
        }
        harness->frames(1);
        EXPECT_EQ(cameraAnimator->currentStateName(), c.trigger);
        // The state alone would not show a trigger that found no transition. Such a trigger would
        // remain set, so all four are checked.
        for (const char* t : {"Video", "Library", "BeeGame", "Puzzle"})
            EXPECT_FALSE(cameraAnimator->isTriggerSet(t)) << t;
        EXPECT_TRUE(manager->navigationLocked());
    }
}

// Built without a dialog because a dialog also answers the back key and would release the lock
// under test.
TEST_F(HomeSceneManagerTest, BackQuitsOnlyTheUnlockedHome) {
    boot();
    buildHome(false);
    openHome();
    manager->NavigateLibrary();
    platform::Input::pressBack();
    harness->frames(2);
    EXPECT_FALSE(platform::Device::instance().quitRequested());

    // Moving to a stop is what unlocks the home here, so the same key now quits.
    movement->MoveRight();
    platform::Input::pressBack();
    harness->frames(1);
    EXPECT_TRUE(platform::Device::instance().quitRequested());
}

TEST_F(HomeSceneManagerTest, TheStopsUnlockAtOnceAndTheCameraGlidesThereInSixTenths) {
    boot();
    buildHome(false);
    openHome();
    Object& camera = movement->object();
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        // Locks again in each pass, so the unlocking seen below is due to this pass's move.
        manager->NavigatePuzzleGame();  // locked, as by a transition
        float from = camera.worldPosition().x;
        float to = left ? -6 : 6;
        left ? movement->MoveLeft() : movement->MoveRight();
        // No frame has run since the move was ordered, so the lock is released at the start of the
        // glide and not at its end.
        EXPECT_FALSE(manager->navigationLocked());
        EXPECT_EQ(enabledCount(), 4);
        // Halfway through, the camera must be clear of both ends, which rules out a jump as well
        // as a camera that has not started.
        harness->seconds(0.3);
        float x = camera.worldPosition().x;
        EXPECT_GT(std::abs(x - from), 0.1f);
        EXPECT_GT(std::abs(to - x), 0.1f);
        // Makes 0.62 seconds in all, just past the 0.6 of the glide, and the camera must then
        // stand exactly on the stop.
        harness->seconds(0.32);
        EXPECT_FLOAT_EQ(camera.worldPosition().x, to);
    }
}

// Only the videos scene has a phone variant in this table; the other three handlers open the same
// scene on either screen.
TEST_F(HomeSceneManagerTest, TheEndOfEachGlideOpensItsSceneWithThePhoneVariantForVideosOnly) {
    struct Case {
        void (HomeCameraAnimationEvents::*handler)();
        const char* tablet;
        const char* phone;
    };
    const Case cases[] = {
        {&HomeCameraAnimationEvents::StartPlaylistSceneAfterAnimation, S::VIDEOS_SCENE,
         S::VIDEOS_SCENE_SMART},
        {&HomeCameraAnimationEvents::StartLibraryAfterAnimation, S::LIBRARY_SCENE,
         S::LIBRARY_SCENE},
        {&HomeCameraAnimationEvents::StartBeeGameAfterAnimation, S::HIDE_SEEK_GAME_SCENE,
         S::HIDE_SEEK_GAME_SCENE},
        {&HomeCameraAnimationEvents::StartPuzzleGameAfterAnimation, S::PUZZLE_SELECTOR_SCENE,
         S::PUZZLE_SELECTOR_SCENE},
    };
    for (bool phone : {false, true}) {
        boot(phone ? screen(1280, 720) : screen(1280, 800));
        buildHome(false);
        for (const Case& c : cases) {
            openHome();
            // The handlers are called on a bare object with no scene object behind it, in place of
            // the animation that would call them.
            HomeCameraAnimationEvents events;
            (events.*c.handler)();
            harness->frames(1);
            EXPECT_EQ(active(), phone ? c.phone : c.tablet);
        }
    }
}

// The flag is set only when the event is really shown, so in Spanish and English it stays false.
// Even so, coming home again shows nothing in those languages, and nothing a second time in
// Portuguese.
TEST_F(HomeSceneManagerTest, TheEventShowsOnTheFirstHomeOfARunInPortugueseOnly) {
    struct Case {
        const char* language;
        bool shown;
    };
    for (Case c : {Case{"pt", true}, Case{"es", false}, Case{"en", false}}) {
        SCOPED_TRACE(c.language);
        // Each language needs a run of its own: the Portuguese case sets the static flag, and the
        // next case expects it cleared.
        boot();
        ProjectManager::setCurrentLanguage(c.language);
        buildHome();
        openHome();
        EXPECT_EQ(dialogShown(), c.shown);
        // The lock comes from the dialog being on show, so both must agree.
        EXPECT_EQ(manager->navigationLocked(), c.shown);
        EXPECT_EQ(HomeSceneManager::hasShownEvent, c.shown);
        // Not again in this run, even after a trip away and back.
        open(S::LIBRARY_SCENE);
        openHome();
        EXPECT_FALSE(dialogShown());
        EXPECT_FALSE(manager->navigationLocked());
    }
}

// A home that cannot show the event must not use it up. The second home belongs to the same run,
// with no boot between, and still shows it.
TEST_F(HomeSceneManagerTest, AHomeWithoutEventInterfaceKeepsTheEventForLater) {
    boot();
    ProjectManager::setCurrentLanguage("pt");
    buildHome(false);
    openHome();
    EXPECT_FALSE(HomeSceneManager::hasShownEvent);
    EXPECT_FALSE(EventInterface::instance);
    buildHome(true);
    openHome();
    EXPECT_TRUE(dialogShown());
}

// An episode whose file appears while the user is elsewhere must join the playlist the next time
// the home starts, without a restart.
TEST_F(HomeSceneManagerTest, EachHomeStartFindsEpisodesNewlyOnTheDeviceForThePlaylist) {
    boot();
    ProjectManager::setCurrentLanguage("en");
    buildHome(false);
    openHome();
    std::shared_ptr<Video> fresh;
    for (auto& collection : *InAppsFactory::GetInappsProvider().collectionsList())
        if (collection && collection->language == "en")
            for (auto& video : collection->items)
                if (video && !video->isDownloaded && !fresh)
                    fresh = video;
    ASSERT_TRUE(fresh) << "the catalog has an episode to fetch";
    // Asks for the list anew on each call, since the playlist may have been replaced. It looks for
    // the same Video object, not one with equal contents, and a missing list counts as not
    // containing it.
    auto inPlaylist = [&] {
        auto list = VideoProvider::instance().videosList();
        return list && std::find(list->begin(), list->end(), fresh) != list->end();
    };
    EXPECT_FALSE(inPlaylist());

    // Fetched meanwhile (the file the downloader leaves), then home again.
    std::ofstream(
        platform::pathJoin(platform::dataFolder(), fresh->bundle + VideoDownloader::VIDEO_SUFIX))
        << "video";
    // Leaving first makes the following opening a new start of the home, which is when the device
    // is searched.
    open(S::LIBRARY_SCENE);
    openHome();
    EXPECT_TRUE(fresh->isDownloaded);
    EXPECT_TRUE(inPlaylist());
}

}  // namespace
}  // namespace pomtik::test
