#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "shell/LoadingOverlayManager.h"
#include "shell/Navigator.h"
#include "shell/ShellTest.h"

namespace pomtik::test {
namespace {

using S = Navigator::Scenes;

// The overlay lives in the splash, as it does in the app. On the simulated
// clock a scene load takes one frame (1/60 s), so the threshold decides
// whether the device counts as quick or slow.
class LoadingOverlayManagerTest : public ShellTest {
  protected:
    void bootWithOverlay(float transitionMaxTime) {
        boot(tablet());
        builders[Navigator::SPLASH_SCENE] = [transitionMaxTime](platform::Scene&) {
            platform::Object* o = platform::Object::create("LoadingOverlay");
            o->addComponent<platform::Animator>()->addBool(LoadingOverlayManager::IS_LOADING);
            o->addComponent<LoadingOverlayManager>()->transitionMaxTime = transitionMaxTime;
        };
        open(Navigator::SPLASH_SCENE);
        harness->frames(1);
        overlay = LoadingOverlayManager::instance.get();
        ASSERT_NE(overlay, nullptr);
        animator = overlay->animator;
        ASSERT_NE(animator, nullptr);
    }

    bool loading() const { return animator->GetBool(LoadingOverlayManager::IS_LOADING); }

    // Goes to `scene` through the transition: "IsLoading" for half a second
    // before the load starts, off again once it is done.
    void transitionTo(const char* scene, const char* arrives) {
        const std::string from = active();
        Navigator::NavigateWithTransition(scene);
        harness->frames(1);
        EXPECT_TRUE(loading());
        harness->seconds(0.45);
        EXPECT_TRUE(loading());
        EXPECT_EQ(active(), from) << "loaded before the overlay had covered the screen";
        harness->seconds(0.15);
        EXPECT_EQ(active(), arrives);
        EXPECT_FALSE(loading());
    }

    LoadingOverlayManager* overlay = nullptr;
    platform::Animator* animator = nullptr;
};

TEST_F(LoadingOverlayManagerTest, AQuickFirstLoadRemovesTheOverlayForTheRestOfTheRun) {
    bootWithOverlay(0.5f);
    platform::Ref<platform::Object> host = &overlay->object();
    EXPECT_TRUE(overlay->isFirstTransition);

    transitionTo(S::HOME_SCENE, S::HOME_SCENE);
    EXPECT_FALSE(LoadingOverlayManager::instance);
    ASSERT_TRUE(host) << "the overlay stays a second to fade out";
    harness->seconds(1.1);
    EXPECT_FALSE(host);

    // Later transitions are plain loads, at the end of the frame they are asked in.
    Navigator::NavigateWithTransition(S::LIBRARY_SCENE);
    harness->frames(1);
    EXPECT_EQ(active(), S::LIBRARY_SCENE);
    Navigator::NavigateBack();
    harness->frames(1);
    EXPECT_EQ(active(), S::HOME_SCENE);
}

TEST_F(LoadingOverlayManagerTest, ASlowFirstLoadKeepsTheOverlayForEveryLaterTransition) {
    bootWithOverlay(0.01f);
    transitionTo(S::HOME_SCENE, S::HOME_SCENE);
    EXPECT_FALSE(overlay->isFirstTransition);
    harness->seconds(2);
    ASSERT_EQ(LoadingOverlayManager::instance.get(), overlay);

    transitionTo(S::VIDEOS_SCENE, S::VIDEOS_SCENE);
    ASSERT_EQ(LoadingOverlayManager::instance.get(), overlay);
    // Back from the videos goes home through the overlay as well.
    Navigator::NavigateBack();
    harness->frames(1);
    EXPECT_TRUE(loading());
    EXPECT_EQ(active(), S::VIDEOS_SCENE);
    harness->seconds(0.6);
    EXPECT_EQ(active(), S::HOME_SCENE);
    EXPECT_EQ(LoadingOverlayManager::instance.get(), overlay);
}

TEST_F(LoadingOverlayManagerTest, OnlyTheFirstTransitionIsMeasured) {
    bootWithOverlay(0.01f);
    transitionTo(S::HOME_SCENE, S::HOME_SCENE);
    // Even a threshold no load could beat now leaves the overlay in place.
    overlay->transitionMaxTime = 100;
    transitionTo(S::LIBRARY_SCENE, S::LIBRARY_SCENE);
    harness->seconds(1.5);
    EXPECT_EQ(LoadingOverlayManager::instance.get(), overlay);
}

}  // namespace
}  // namespace pomtik::test
