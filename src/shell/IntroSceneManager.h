#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
}

namespace pomtik {

struct IntroAnimatorConstants {
    static constexpr const char* TRIGGER_ZOOM_IN = "ZoomIn";
};

// Controller of the intro: back quits during it, and the end of the camera's
// zoom goes home through the first (measured) transition.
class IntroSceneManager : public platform::ComponentOf<IntroSceneManager> {
  public:
    static IntroSceneManager& Instance();
    void Start() override;
    void Update() override;
    void OnIntroAnimationEnd();

  private:
    static platform::Ref<IntroSceneManager> mInstance;
};

// On the intro's animated character: its walk-in ends by zooming the camera.
class CharacterAnimationEvents : public platform::ComponentOf<CharacterAnimationEvents> {
  public:
    platform::Ref<platform::Animator> cameraAnimator;
    void OnIntroAnimationEnd();
};

// On the intro camera: the end of its zoom ends the intro.
class CameraAnimationEvents : public platform::ComponentOf<CameraAnimationEvents> {
  public:
    void OnCameraAnimationEnd();
};

// On the splash animation: its end opens the intro.
class SplashAnimationEvents : public platform::ComponentOf<SplashAnimationEvents> {
  public:
    void OnAnimationEnd();
};

// Controller of the splash: keeps the screen on for the whole run and gives a
// fresh install its preferences.
class SplashSceneManager : public platform::ComponentOf<SplashSceneManager> {
  public:
    void Start() override;
};

// For on-screen back controls in any scene; bound to a button's click.
class BackController : public platform::ComponentOf<BackController> {
  public:
    void OnClickBack();
};

}  // namespace pomtik
