/*
 * Drives an event dialog through headless scenes and checks when it shows, when it clicks, and
 * which controller it locks and frees again. Each test boots a fresh app and then calls build,
 * which registers and opens one scene and leaves pointers to its objects in the fixture. Those
 * pointers hold as long as that scene does, so a test that changes scene stops using them. Sound
 * is read through clicked, which also silences the source, so a call answers for what happened
 * since the one before.
 */
#include <gtest/gtest.h>

#include "home/EventDialogManager.h"
#include "home/EventInterface.h"
#include "home/HomeSceneManager.h"
#include "home/HomeTest.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/device/Device.h"

namespace pomtik::test {
namespace {

using platform::Object;
using S = Navigator::Scenes;

// A scene with a controller (the home's, which any scene's stands for here)
// and one event dialog that knows it by the scene's field.
class EventDialogManagerTest : public HomeTest {
  protected:
    // Puts controller into the one dialog field that matches the scene's name, so the dialog
    // starts with a single candidate to lock. The builder runs inside open, so the pointers are
    // ready when build returns.
    void build(const char* scene) {
        builders[scene] = [this, scene](platform::Scene&) {
            controller = Object::create("Controller")->addComponent<HomeSceneManager>();
            other = Object::create("Other")->addComponent<HomeSceneManager>();
            other->setNavigationLocked(true);  // keeps its hands off the back key
            Object::create("Events")->addComponent<EventInterface>();
            Object* host = Object::create("EventDialog");
            dialog = host->addComponent<EventDialogManager>();
            // A std::string makes the comparisons below go by text and not by pointer.
            std::string name = scene;
            if (name == S::LIBRARY_SCENE)
                dialog->LibrarySceneManager = controller;
            else if (name == S::VIDEOS_SCENE || name == S::VIDEOS_SCENE_SMART)
                dialog->videosSceneManager = controller;
            else
                dialog->homeSceneManager = controller;
            dialog->dialogAnimator = host->addComponent<platform::Animator>();
            // The empty slot beside the dialog checks that DisplayDialog on the interface gets
            // past a null entry.
            EventInterface::instance->eventDialogManagers = {dialog, nullptr};
        };
        open(scene);
        clicked();
    }
    bool shown() const { return dialog->dialogAnimator->GetBool(EventDialogManager::IS_DISPLAYED); }

    HomeSceneManager* controller = nullptr;
    HomeSceneManager* other = nullptr;
    EventDialogManager* dialog = nullptr;
};

TEST_F(EventDialogManagerTest, ShowingLocksTheSceneAndClosingByButtonOrBackUnlocksIt) {
    boot();
    build(S::HOME_SCENE);
    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "back key" : "close button");
        EventInterface::instance->DisplayDialog();
        EXPECT_TRUE(shown());
        EXPECT_TRUE(clicked());
        EXPECT_TRUE(controller->navigationLocked());
        harness->frames(3);
        EXPECT_TRUE(shown()) << "it never hides by itself";
        if (byBack) {
            platform::Input::pressBack();
            harness->frames(1);
        } else {
            dialog->OnClose();
        }
        EXPECT_FALSE(shown());
        EXPECT_TRUE(clicked());
        EXPECT_FALSE(controller->navigationLocked());
        EXPECT_FALSE(platform::Device::instance().quitRequested())
            << "the back key that closes it does not quit";
    }
}

TEST_F(EventDialogManagerTest, OnALockedHomeNothingShowsAndNothingSounds) {
    for (const char* home : {S::HOME_SCENE, S::HOME_SCENE_SMART}) {
        SCOPED_TRACE(home);
        boot();
        build(home);
        // No frame follows, so the home is still loaded and merely locked when the dialog is asked
        // to show.
        controller->NavigateVideos();  // a transition under way
        clicked();
        dialog->DisplayDialog();
        EXPECT_FALSE(shown());
        EXPECT_FALSE(clicked());
        EXPECT_TRUE(controller->navigationLocked());
    }
}

TEST_F(EventDialogManagerTest, ElsewhereItShowsAndLocksAgainOverALockedScene) {
    for (const char* scene : {S::VIDEOS_SCENE, S::LIBRARY_SCENE}) {
        SCOPED_TRACE(scene);
        boot();
        build(scene);
        // The tile joins after this lock, which therefore did not touch it. Finding it disabled
        // later means the dialog set the lock a second time, which navigationLocked alone could
        // not tell.
        controller->setNavigationLocked(true);
        controller->clickableElements.push_back(
            Object::create("Tile")->addComponent<ClickableSprite>());
        dialog->DisplayDialog();
        EXPECT_TRUE(shown());
        EXPECT_TRUE(clicked());
        EXPECT_FALSE(controller->clickableElements.back()->isEnabled)
            << "the lock was assigned again";
    }
}

// Whatever locked the scene (a home glide, the settings dialog) keeps it
// locked: a hidden dialog's back key only clicks, in every scene it can be in.
TEST_F(EventDialogManagerTest, TheBackKeyOnAHiddenDialogOnlyClicksAndLeavesTheLock) {
    for (const char* scene : {S::HOME_SCENE, S::VIDEOS_SCENE, S::LIBRARY_SCENE}) {
        SCOPED_TRACE(scene);
        boot();
        build(scene);
        // Shown and closed once before: the lock that follows is not its own.
        dialog->DisplayDialog();
        dialog->OnClose();
        clicked();
        controller->setNavigationLocked(true);
        // Repeated presses would show a lock that is toggled or dropped on a later press and not
        // on the first.
        for (int press = 0; press < 3; ++press) {
            platform::Input::pressBack();
            harness->frames(1);
            EXPECT_TRUE(clicked());
            EXPECT_TRUE(controller->navigationLocked());
            EXPECT_FALSE(shown());
            EXPECT_FALSE(platform::Device::instance().quitRequested());
        }
    }
}

TEST_F(EventDialogManagerTest, TheHomeControllerComesFirstThenVideosThenLibrary) {
    boot();
    build(S::LIBRARY_SCENE);
    dialog->videosSceneManager = other;
    // build left it locked, which would make the check below pass without the dialog.
    other->setNavigationLocked(false);
    dialog->DisplayDialog();
    EXPECT_TRUE(other->navigationLocked());
    EXPECT_FALSE(controller->navigationLocked());
    dialog->OnClose();
    // A controller that has gone leaves the choice to the next one present.
    dialog->homeSceneManager = controller;
    // controller now fills both the home and the library field, so with it destroyed the videos
    // field's other is the one left to lock.
    Object::Destroy(&controller->object());
    harness->frames(1);
    other->setNavigationLocked(false);
    dialog->DisplayDialog();
    EXPECT_TRUE(other->navigationLocked());
}

TEST_F(EventDialogManagerTest, TheActionOpensTheVideosOfTheScreenShape) {
    for (bool phone : {false, true}) {
        // 1280 by 800 is a ratio of 1.6 and leads to the ordinary videos scene, 1280 by 720 is
        // about 1.78 and leads to the smart one.
        boot(phone ? screen(1280, 720) : screen(1280, 800));
        build(S::HOME_SCENE);
        EventInterface::instance->DisplayDialog();
        dialog->EventAction();
        EXPECT_TRUE(shown()) << "the scene change ends it, not a close";
        harness->frames(1);
        EXPECT_EQ(active(), phone ? S::VIDEOS_SCENE_SMART : S::VIDEOS_SCENE);
        EXPECT_FALSE(EventInterface::instance) << "the interface goes with its scene";
    }
}

}  // namespace
}  // namespace pomtik::test
