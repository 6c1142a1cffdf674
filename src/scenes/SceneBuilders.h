#pragma once
#include "platform/core/Scene.h"

namespace pomtik::scenes {

// One builder per scene file; Scenes.cpp registers them by name. A builder
// that serves both screen shapes reads the shape from the scene's name.
void buildSplashScene(platform::Scene& scene);
void buildIntroScene(platform::Scene& scene);
void buildHomeScene(platform::Scene& scene);
void buildVideosScene(platform::Scene& scene);
void buildVideoPlayerScene(platform::Scene& scene);
void buildLibraryScene(platform::Scene& scene);
void buildBookScene(platform::Scene& scene);
void buildPuzzleSelectorScene(platform::Scene& scene);
void buildPuzzleScene(platform::Scene& scene);
void buildHideAndSeekGameScene(platform::Scene& scene);
void buildGoodnightScene(platform::Scene& scene);

// The objects that outlive every scene: the shared sounds and the loading
// overlay. The splash carries them, so both have started before the intro
// ends with the first (measured) transition.
void makeSoundManager();
void makeLoadingOverlay();

}  // namespace pomtik::scenes
