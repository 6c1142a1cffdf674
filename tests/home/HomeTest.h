#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "home/HomeSceneManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/render/Camera.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"
#include "support/Harness.h"

namespace pomtik::test {

// A headless app whose scenes are built by the test, a fresh process's
// language and event state, and the shared click sound to listen for.
class HomeTest : public ::testing::Test {
  protected:
    void boot(Harness::Options options = {}) {
        harness.reset();
        platform::resetServices();  // a fresh process
        harness = std::make_unique<Harness>(options);
        using S = Navigator::Scenes;
        for (const char* name :
             {Navigator::SPLASH_SCENE, S::HOME_SCENE, S::HOME_SCENE_SMART, S::VIDEOS_SCENE,
              S::VIDEOS_SCENE_SMART, S::LIBRARY_SCENE, S::HIDE_SEEK_GAME_SCENE,
              S::PUZZLE_SELECTOR_SCENE, S::GOODNIGHT_SCENE}) {
            std::string scene = name;
            platform::SceneManager::instance().registerScene(
                scene, [this, scene](platform::Scene& s) {
                    if (auto it = builders.find(scene); it != builders.end())
                        it->second(s);
                });
        }
        // The shared sounds, on an object that keeps itself across scene changes.
        builders[Navigator::SPLASH_SCENE] = [this](platform::Scene&) {
            platform::Object* host = platform::Object::create("SoundManager");
            host->addComponent<SoundManager>()->clickSound = click =
                host->addComponent<platform::AudioSource>();
            click->clip = platform::AudioClip::load("Audio/click");
        };
        open(Navigator::SPLASH_SCENE);
    }
    void TearDown() override { harness.reset(); }

    // Opens `scene` at once, with a camera, and runs its first frames.
    void open(const std::string& scene) {
        platform::SceneManager::instance().LoadScene(scene);
        harness->frames(2);
    }
    static std::string active() { return platform::SceneManager::instance().activeSceneName(); }

    // Whether the click sounded since the last call.
    bool clicked() {
        bool playing = click && click->isPlaying();
        if (click)
            click->Stop();
        return playing;
    }

    std::map<std::string, std::function<void(platform::Scene&)>> builders;
    std::unique_ptr<Harness> harness;
    platform::AudioSource* click = nullptr;
};

inline Harness::Options screen(int width, int height) {
    Harness::Options o;
    o.width = width;
    o.height = height;
    return o;
}

}  // namespace pomtik::test
