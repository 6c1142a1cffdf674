/*
 * Walks the start of the app by calling the animation event handlers by hand: splash end loads the
 * intro, the character's end zooms the camera in, and the camera's end leads home. The overlay
 * made in the splash is still there in the intro and delays that last load. A second test covers
 * the controller when no intro scene has made one.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "shell/CameraAnimationEvents.h"
#include "shell/CharacterAnimationEvents.h"
#include "shell/IntroSceneManager.h"
#include "shell/LoadingOverlayManager.h"
#include "shell/ShellTest.h"
#include "shell/SplashAnimationEvents.h"

namespace pomtik::test {
namespace {

using S = Navigator::Scenes;

class IntroSceneManagerTest : public ShellTest {};

TEST_F(IntroSceneManagerTest, TheAnimationEventsLeadFromTheSplashThroughTheIntroHome) {
    boot(phone());
    builders[Navigator::SPLASH_SCENE] = [](platform::Scene&) {
        platform::Object* o = platform::Object::create("LoadingOverlay");
        o->addComponent<platform::Animator>();
        o->addComponent<LoadingOverlayManager>()->transitionMaxTime = 0.5f;
        platform::Object::create("SplashAnimation")->addComponent<SplashAnimationEvents>();
    };
    IntroSceneManager* controller = nullptr;
    platform::Animator* camera = nullptr;
    CharacterAnimationEvents* character = nullptr;
    // Runs when the intro loads, not here, so the three captured pointers stay null until the
    // splash has ended.
    builders[S::INTRO_SCENE] = [&](platform::Scene&) {
        controller = platform::Object::create("Intro")->addComponent<IntroSceneManager>();
        platform::Object* cam = platform::Object::create("Camera");
        camera = cam->addComponent<platform::Animator>();
        cam->addComponent<CameraAnimationEvents>();
        character = platform::Object::create("Pomtik")->addComponent<CharacterAnimationEvents>();
        // The link the character needs to set the camera's trigger when its own animation ends.
        character->cameraAnimator = camera;
    };
    open(Navigator::SPLASH_SCENE);

    platform::Object* splash =
        platform::SceneManager::instance().sceneRoot()->find("SplashAnimation");
    ASSERT_NE(splash, nullptr);
    splash->getComponent<SplashAnimationEvents>()->OnAnimationEnd();
    harness->frames(2);
    ASSERT_EQ(active(), S::INTRO_SCENE);
    EXPECT_EQ(&IntroSceneManager::Instance(), controller);

    character->OnIntroAnimationEnd();
    EXPECT_TRUE(camera->isTriggerSet("ZoomIn"));

    camera->object().getComponent<CameraAnimationEvents>()->OnCameraAnimationEnd();
    harness->frames(1);
    EXPECT_EQ(active(), S::INTRO_SCENE) << "home comes through the overlay";
    // Longer than the half second for which the overlay covers the screen before loading. The load
    // itself takes about a frame, far below the 0.5 s threshold, so the overlay then gives up its
    // instance.
    harness->seconds(0.6);
    EXPECT_EQ(active(), S::HOME_SCENE_SMART);
    EXPECT_FALSE(LoadingOverlayManager::instance) << "a quick first load";
}

TEST_F(IntroSceneManagerTest, WithoutAnIntroAFreshControllerIsMade) {
    boot();
    open(S::LIBRARY_SCENE);
    // With no controller in the scene, the first call makes one and the second must return that
    // same one.
    IntroSceneManager& made = IntroSceneManager::Instance();
    EXPECT_EQ(&IntroSceneManager::Instance(), &made);
    made.OnIntroAnimationEnd();  // no overlay: a plain load
    harness->frames(1);
    EXPECT_EQ(active(), S::HOME_SCENE);
}

}  // namespace
}  // namespace pomtik::test
