#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "shell/ISceneManager.h"

namespace platform {
class Animator;
}

namespace pomtik {

// An announcement over the home, videos or library scene. While it shows,
// the scene's navigation is locked; its action takes the child to the videos.
class EventDialogManager : public platform::ComponentOf<EventDialogManager> {
  public:
    static constexpr const char* IS_DISPLAYED = "IsDisplayed";

    SceneManagerRef homeSceneManager;
    SceneManagerRef videosSceneManager;
    SceneManagerRef LibrarySceneManager;
    platform::Ref<platform::Animator> dialogAnimator;
    // The first of the three above that is present.
    SceneManagerRef sceneManager;

    void DisplayDialog();
    void OnClose();
    void EventAction();

    void Start() override;
    // The back key closes the dialog while it shows; while it is hidden the
    // key only clicks, so it never unlocks a scene that something else
    // locked (a home glide would otherwise end in the app quitting).
    void Update() override;

  private:
    void SetSceneManager();
    bool isDisplayed_ = false;
};

}  // namespace pomtik
