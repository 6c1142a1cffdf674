#include "scenes/Scenes.h"

#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "scenes/SceneBuilders.h"
#include "shell/Navigator.h"

namespace pomtik {

namespace {

// Runs once, before the first scene: the app collects no usage data, and says
// so to every reporting switch the platform has.
void switchOffUsageReporting() {
    auto& reporting = platform::Device::instance().usageReporting();
    reporting.analyticsInitializeOnStartup = false;
    reporting.analyticsEnabled = false;
    reporting.deviceStatsEnabled = false;
    reporting.limitUserTracking = true;
    reporting.performanceReportingEnabled = false;
}

}  // namespace

void registerScenes() {
    switchOffUsageReporting();

    auto& manager = platform::SceneManager::instance();
    manager.registerScene(Navigator::SPLASH_SCENE, scenes::buildSplashScene);
    manager.registerScene(Navigator::Scenes::INTRO_SCENE, scenes::buildIntroScene);
    manager.registerScene(Navigator::Scenes::HOME_SCENE, scenes::buildHomeStandIn);
    manager.registerScene(Navigator::Scenes::HOME_SCENE_SMART, scenes::buildHomeStandIn);
    for (const char* name :
         {Navigator::Scenes::VIDEOS_SCENE, Navigator::Scenes::VIDEOS_SCENE_SMART,
          Navigator::Scenes::LIBRARY_SCENE, Navigator::Scenes::BOOK_SCENE,
          Navigator::Scenes::HIDE_SEEK_GAME_SCENE, Navigator::Scenes::VIDEO_PLAYER_SCENE,
          Navigator::Scenes::PUZZLE_SELECTOR_SCENE, Navigator::Scenes::PUZZLE_SCENE})
        manager.registerScene(name, scenes::buildStandIn);
}

const char* firstSceneName() {
    return Navigator::SPLASH_SCENE;
}

}  // namespace pomtik
