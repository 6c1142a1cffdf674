#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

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

}  // namespace pomtik
