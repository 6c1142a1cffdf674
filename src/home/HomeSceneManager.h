#pragma once
#include <vector>

#include "home/ClickableSprite.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "shell/ISceneManager.h"

namespace platform {
class Animator;
class Button;
}  // namespace platform

namespace pomtik {

// The home landscape: a tap on a place locks navigation and starts the
// camera's glide towards it; the end of that glide changes the scene
// (HomeCameraAnimationEvents), so exactly one destination is taken.
class HomeSceneManager : public platform::ComponentOf<HomeSceneManager>, public ISceneManager {
  public:
    static constexpr const char* TRIGGER_VIDEO = "Video";
    static constexpr const char* TRIGGER_LIBRARY = "Library";
    static constexpr const char* TRIGGER_BEE_GAME = "BeeGame";
    static constexpr const char* TRIGGER_PUZZLE = "Puzzle";

    std::vector<platform::Ref<ClickableSprite>> clickableElements;
    std::vector<platform::Ref<platform::Button>> interfaceButtons;
    platform::Ref<platform::Animator> cameraAnimator;
    // Whether the event dialog has been shown in this run of the app.
    static bool hasShownEvent;

    bool navigationLocked() const override { return navigationLocked_; }
    // Every assignment enables or disables the places and the buttons, also
    // one that does not change the value.
    void setNavigationLocked(bool value) override;

    void NavigateVideos();
    void NavigateLibrary();
    void NavigateHideSeekGame();
    void NavigatePuzzleGame();

    void Start() override;
    void Update() override;

  private:
    void NavigateWithCamera(const char* trigger);
    bool navigationLocked_ = false;
};

}  // namespace pomtik
