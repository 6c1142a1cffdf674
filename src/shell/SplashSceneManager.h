#pragma once
#include "platform/core/Component.h"

namespace pomtik {

// Controller of the splash: keeps the screen on for the whole run and gives a
// fresh install its preferences.
class SplashSceneManager : public platform::ComponentOf<SplashSceneManager> {
  public:
    void Start() override;
};

}  // namespace pomtik
