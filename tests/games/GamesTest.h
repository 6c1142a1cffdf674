#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "support/Harness.h"

namespace pomtik::test {

// A headless app with the games' scenes registered as bare scenes that the
// test fills in, the shared sounds, and a camera of the usual size. Frames
// last one fixed step each, so every touch change is seen by the fixed-step
// touch handling of the pieces.
class GamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<Harness>();
        platform::Random::seed(11);
        LocalStorageManager::setBackgroundMusicEnabled(true);
        LocalStorageManager::setSoundEffectsEnabled(true);
        for (const char* name :
             {Navigator::Scenes::HOME_SCENE, Navigator::Scenes::HOME_SCENE_SMART,
              Navigator::Scenes::PUZZLE_SELECTOR_SCENE, Navigator::Scenes::PUZZLE_SCENE,
              Navigator::Scenes::HIDE_SEEK_GAME_SCENE}) {
            std::string scene = name;
            platform::SceneManager::instance().registerScene(
                scene, [this, scene](platform::Scene&) {
                    platform::Object::create("Main Camera")->addComponent<platform::Camera>();
                    if (build && scene == buildIn)
                        build();
                });
        }
        platform::Object* sounds = platform::Object::create("SoundManager");
        auto* manager = sounds->addComponent<SoundManager>();
        manager->backgroundSound = source(sounds, "Audio/music", true);
        manager->clickSound = source(sounds, "Audio/click", false);
        manager->errorSound = source(sounds, "Audio/error", false);
        music = manager->backgroundSound;
        steps(1);
    }
    void TearDown() override { harness.reset(); }

    // Opens `scene`, running `builder` as its content, and lets it start.
    void open(const std::string& scene, std::function<void()> builder) {
        buildIn = scene;
        build = std::move(builder);
        platform::SceneManager::instance().LoadScene(scene);
        steps(2);
    }
    static std::string active() { return platform::SceneManager::instance().activeSceneName(); }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) {
            platform::EventSystem::instance().process();
            platform::FrameLoop::frame(platform::Time::fixedDeltaTime);
            platform::Input::beginFrame();
        }
    }
    static void seconds(double s) {
        steps(static_cast<int>(s / platform::Time::fixedDeltaTime + 0.5));
    }

    // Touches at world points, through the main camera as a finger would.
    static platform::Vec2 screenOf(platform::Vec2 world) {
        return platform::Camera::main()->WorldToScreenPoint(world);
    }
    static void down(platform::Vec2 world) { platform::Input::pointerDown(0, screenOf(world)); }
    static void moveTo(platform::Vec2 world) { platform::Input::pointerMove(0, screenOf(world)); }
    static void up(platform::Vec2 world) { platform::Input::pointerUp(0, screenOf(world)); }
    // Presses at `from`, drags to `to` over a few steps and lets go there.
    static void dragTo(platform::Vec2 from, platform::Vec2 to) {
        down(from);
        steps(1);
        for (int i = 1; i <= 5; ++i) {
            moveTo(platform::Vec2::lerp(from, to, i / 5.0f));
            steps(1);
        }
        up(to);
        steps(1);
    }

    static platform::AudioSource* source(platform::Object* host, const char* clip, bool loop) {
        auto* s = host->addComponent<platform::AudioSource>();
        s->clip = platform::AudioClip::load(clip);
        EXPECT_TRUE(s->clip) << clip;
        s->loop = loop;
        return s;
    }
    // Whether `s` is playing the clip named `name` (a file name without extension).
    static bool plays(const platform::AudioSource* s, const std::string& name) {
        return s && s->isPlaying() && s->clip && s->clip->name() == name;
    }

    std::unique_ptr<Harness> harness;
    platform::Ref<platform::AudioSource> music;
    std::string buildIn;
    std::function<void()> build;
};

}  // namespace pomtik::test
