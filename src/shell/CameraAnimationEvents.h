#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// On the intro camera: the end of its zoom ends the intro.
class CameraAnimationEvents : public platform::ComponentOf<CameraAnimationEvents> {
  public:
    void OnCameraAnimationEnd();
};

}  // namespace pomtik
