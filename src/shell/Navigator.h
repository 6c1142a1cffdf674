#pragma once
#include <functional>
#include <string>

namespace pomtik {

// Every scene change of the app goes through here: the phone or tablet
// variant of a scene, plain and transitioned loads, and the back table.
class Navigator {
  public:
    struct Scenes {
        static constexpr const char* INTRO_SCENE = "IntroScene";
        static constexpr const char* HOME_SCENE = "HomeScene";
        static constexpr const char* HOME_SCENE_SMART = "HomeScene_smartphone";
        static constexpr const char* VIDEOS_SCENE = "VideosScene";
        static constexpr const char* VIDEOS_SCENE_SMART = "VideosScene_smartphone";
        static constexpr const char* LIBRARY_SCENE = "LibraryScene";
        static constexpr const char* BOOK_SCENE = "BookScene";
        static constexpr const char* HIDE_SEEK_GAME_SCENE = "HideAndSeekGameScene";
        static constexpr const char* VIDEO_PLAYER_SCENE = "VideoPlayer";
        static constexpr const char* PUZZLE_SELECTOR_SCENE = "PuzzleSelectorScene";
        static constexpr const char* PUZZLE_SCENE = "PuzzleScene";
        // Pomtik asleep once the wind-down time is used up; only the gate leaves it.
        static constexpr const char* GOODNIGHT_SCENE = "GoodnightScene";
    };
    // The scene the app opens with; no code navigates to it.
    static constexpr const char* SPLASH_SCENE = "SplashScene";
    static constexpr const char* SMARTPHONE_SUFFIX = "_smartphone";
    static constexpr float TABLET_RATIO = 0.58f;

    static void Navigate(const std::string& sceneName);
    static void NavigateWithTransition(const std::string& sceneName);
    static void NavigateBack();
    // Calls onBack once when the back key went down this frame.
    static void HandleBack(const std::function<void()>& onBack);
    static void ReloadScene();
    static bool IsTablet();

    // The variant rule: "HomeScene" and "VideosScene" get "_smartphone" on a
    // phone-shaped screen; every other name passes unchanged.
    static std::string SceneVariant(const std::string& sceneName);

  private:
    static void QuitApp();
};

}  // namespace pomtik
