/*
 * Turns a scene's base name into the variant for this screen and loads it, directly or through the
 * loading overlay. HandleBack links the back key to a callback, and NavigateBack picks the
 * destination from the active scene's name. Callers pass base names and leave the suffix to
 * SceneVariant.
 */
#include "shell/Navigator.h"

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/device/Device.h"
#include "shell/AndroidBridge.h"
#include "shell/LoadingOverlayManager.h"
#include "shell/SoundManager.h"

namespace pomtik {

using S = Navigator::Scenes;

bool Navigator::IsTablet() {
    // The casts avoid integer division. A 1920 by 1080 screen gives 0.5625, below the limit, and
    // counts as a phone; 2048 by 1536 gives 0.75 and counts as a tablet.
    float ratio = static_cast<float>(platform::Screen::height()) /
                  static_cast<float>(platform::Screen::width());
    return ratio >= TABLET_RATIO;  // false for NaN too
}

std::string Navigator::SceneVariant(const std::string& name) {
    // A name that already carries the suffix matches neither constant, so it never gets a second
    // one.
    if (name != S::HOME_SCENE && name != S::VIDEOS_SCENE)
        return name;
    return IsTablet() ? name : name + SMARTPHONE_SUFFIX;
}

void Navigator::Navigate(const std::string& sceneName) {
    platform::SceneManager::instance().LoadScene(SceneVariant(sceneName));
}

void Navigator::NavigateWithTransition(const std::string& sceneName) {
    std::string name = SceneVariant(sceneName);
    // The overlay removes itself after a quick first load, so an empty reference is a normal case
    // here.
    if (LoadingOverlayManager* overlay = LoadingOverlayManager::instance.get())
        overlay->LoadSceneWithTransition(name);
    else
        platform::SceneManager::instance().LoadScene(name);
}

void Navigator::ReloadScene() {
    auto& scenes = platform::SceneManager::instance();
    // The active name already includes any suffix, so the same variant is loaded again.
    scenes.LoadScene(scenes.activeSceneName());
}

void Navigator::HandleBack(const std::function<void()>& onBack) {
    if (platform::Input::backKeyDown() && onBack)
        onBack();
}

void Navigator::QuitApp() {
    AndroidBridge::Quit();
    platform::Device::instance().requestQuit();
}

void Navigator::NavigateBack() {
    // The click comes before the scene is looked at, so it plays even where back leads nowhere, if
    // sound effects are on.
    SoundManager::instance().PlayClickSound();
    const std::string scene = platform::SceneManager::instance().activeSceneName();
    // The active name is the loaded variant's, so the phone names of the home and videos scenes
    // must be listed beside the base names.
    if (scene == S::INTRO_SCENE || scene == S::HOME_SCENE || scene == S::HOME_SCENE_SMART) {
        QuitApp();
    } else if (scene == S::VIDEOS_SCENE || scene == S::VIDEOS_SCENE_SMART ||
               scene == S::LIBRARY_SCENE || scene == S::HIDE_SEEK_GAME_SCENE ||
               scene == S::PUZZLE_SELECTOR_SCENE) {
        NavigateWithTransition(S::HOME_SCENE);
    } else if (scene == S::PUZZLE_SCENE) {
        Navigate(S::PUZZLE_SELECTOR_SCENE);
    } else if (scene == S::BOOK_SCENE) {
        Navigate(S::LIBRARY_SCENE);
    } else if (scene == S::VIDEO_PLAYER_SCENE) {
        Navigate(S::VIDEOS_SCENE);
    }
    // The goodnight scene has no way back: the child stays until a parent
    // passes its gate.
}

}  // namespace pomtik
