#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// On the splash animation: its end opens the intro.
class SplashAnimationEvents : public platform::ComponentOf<SplashAnimationEvents> {
  public:
    void OnAnimationEnd();
};

}  // namespace pomtik
