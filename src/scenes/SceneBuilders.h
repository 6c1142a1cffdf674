#pragma once
#include "platform/core/Scene.h"

namespace pomtik::scenes {

// One builder per scene file; Scenes.cpp registers them by name.
void buildSplashScene(platform::Scene& scene);
void buildIntroScene(platform::Scene& scene);
void buildHomeStandIn(platform::Scene& scene);
void buildStandIn(platform::Scene& scene);

// The objects that outlive every scene: the shared sounds and the loading
// overlay. The splash carries them, so both have started before the intro
// ends with the first (measured) transition.
void makeSoundManager();
void makeLoadingOverlay();

}  // namespace pomtik::scenes
