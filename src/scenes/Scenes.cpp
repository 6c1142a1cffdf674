/*
 * Ties scene names to the functions that build them and names the scene to start with.
 * registerScenes first sets the reporting switches and then fills the scene manager's table, which
 * has to be done before a scene can be opened by name. The builders run later, when their scene is
 * opened.
 */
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
    // Held by reference, so the assignments change the device's own settings and not a copy.
    auto& reporting = platform::Device::instance().usageReporting();
    reporting.analyticsInitializeOnStartup = false;
    reporting.analyticsEnabled = false;
    reporting.deviceStatsEnabled = false;
    // This switch works the other way round from its neighbours: true is the setting that
    // restricts tracking.
    reporting.limitUserTracking = true;
    reporting.performanceReportingEnabled = false;
}

}  // namespace

void registerScenes() {
    switchOffUsageReporting();

    using Scenes = Navigator::Scenes;
    auto& manager = platform::SceneManager::instance();
    manager.registerScene(Navigator::SPLASH_SCENE, scenes::buildSplashScene);
    manager.registerScene(Scenes::INTRO_SCENE, scenes::buildIntroScene);
    manager.registerScene(Scenes::HOME_SCENE, scenes::buildHomeScene);
    // The home and videos builders are each registered under two names, and the scene's name tells
    // them which screen shape to lay out.
    manager.registerScene(Scenes::HOME_SCENE_SMART, scenes::buildHomeScene);
    manager.registerScene(Scenes::VIDEOS_SCENE, scenes::buildVideosScene);
    manager.registerScene(Scenes::VIDEOS_SCENE_SMART, scenes::buildVideosScene);
    manager.registerScene(Scenes::VIDEO_PLAYER_SCENE, scenes::buildVideoPlayerScene);
    manager.registerScene(Scenes::LIBRARY_SCENE, scenes::buildLibraryScene);
    manager.registerScene(Scenes::BOOK_SCENE, scenes::buildBookScene);
    manager.registerScene(Scenes::PUZZLE_SELECTOR_SCENE, scenes::buildPuzzleSelectorScene);
    manager.registerScene(Scenes::PUZZLE_SCENE, scenes::buildPuzzleScene);
    manager.registerScene(Scenes::HIDE_SEEK_GAME_SCENE, scenes::buildHideAndSeekGameScene);
    manager.registerScene(Scenes::GOODNIGHT_SCENE, scenes::buildGoodnightScene);
}

// Has to return a name that registerScenes registers.
const char* firstSceneName() {
    return Navigator::SPLASH_SCENE;
}

}  // namespace pomtik
