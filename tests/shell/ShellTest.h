#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/device/AndroidBridgeRuntime.h"
#include "platform/device/AndroidJavaClass.h"
#include "shell/Navigator.h"
#include "support/Harness.h"

namespace pomtik::test {

// A headless app with every scene of the app registered as a bare scene, and
// a fresh process's language state.
class ShellTest : public ::testing::Test {
  protected:
    // One JVM per test process, with the stand-ins of the two Android plugins.
    static void startJvm() {
        ASSERT_TRUE(platform::AndroidBridgeRuntime::startDesktopJvm(POMTIK_TEST_JAVA_CLASSES));
    }
    static int quitPluginCalls() {
        return platform::AndroidJavaClass("AN_QuitHelper").getStatic<int>("exitCalls");
    }

    void boot(Harness::Options options = {}) {
        harness.reset();
        platform::resetServices();  // a fresh process
        harness = std::make_unique<Harness>(options);
        for (const char* name : kSceneNames) {
            std::string scene = name;
            platform::SceneManager::instance().registerScene(
                scene, [this, scene](platform::Scene& s) {
                    if (auto it = builders.find(scene); it != builders.end())
                        it->second(s);
                });
        }
    }
    void TearDown() override { harness.reset(); }

    // Opens `scene` at once and runs its first frame, as if the app had just
    // got there.
    void open(const std::string& scene) {
        platform::SceneManager::instance().LoadScene(scene);
        harness->frames(2);
    }
    static std::string active() { return platform::SceneManager::instance().activeSceneName(); }

    static constexpr const char* kSceneNames[] = {
        Navigator::SPLASH_SCENE,
        Navigator::Scenes::INTRO_SCENE,
        Navigator::Scenes::HOME_SCENE,
        Navigator::Scenes::HOME_SCENE_SMART,
        Navigator::Scenes::VIDEOS_SCENE,
        Navigator::Scenes::VIDEOS_SCENE_SMART,
        Navigator::Scenes::LIBRARY_SCENE,
        Navigator::Scenes::BOOK_SCENE,
        Navigator::Scenes::HIDE_SEEK_GAME_SCENE,
        Navigator::Scenes::VIDEO_PLAYER_SCENE,
        Navigator::Scenes::PUZZLE_SELECTOR_SCENE,
        Navigator::Scenes::PUZZLE_SCENE,
        Navigator::Scenes::GOODNIGHT_SCENE,
    };

    // What a scene carries besides nothing, by scene name.
    std::map<std::string, std::function<void(platform::Scene&)>> builders;
    std::unique_ptr<Harness> harness;
};

inline Harness::Options screen(int width, int height) {
    Harness::Options o;
    o.width = width;
    o.height = height;
    return o;
}
inline Harness::Options tablet() {
    return screen(1280, 800);
}  // 10/16
inline Harness::Options phone() {
    return screen(1280, 720);
}  // 9/16

}  // namespace pomtik::test
