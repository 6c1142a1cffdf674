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
//
// Once the intro has played to its end on an earlier start, a tap plays the
// character's walk and the camera's zoom to their ends at once: their end
// events run as they would, so home still comes through the same transition.
class IntroSceneManager : public platform::ComponentOf<IntroSceneManager> {
  public:
    // Set in the scene; either may be absent.
    platform::Ref<platform::Animator> characterAnimator;
    platform::Ref<platform::Animator> cameraAnimator;

    static IntroSceneManager& Instance();
    void Start() override;
    void Update() override;
    void OnIntroAnimationEnd();
    void SkipToEnd();

  private:
    bool skippable_ = false;
    bool skipped_ = false;
};

}  // namespace pomtik
