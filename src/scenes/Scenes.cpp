#include "scenes/Scenes.h"

#include "platform/core/Scene.h"
#include "shell/Navigator.h"

namespace pomtik {

void registerScenes() {
    platform::SceneManager::instance().registerScene(Navigator::SPLASH_SCENE,
                                                     [](platform::Scene&) {});
}

const char* firstSceneName() {
    return Navigator::SPLASH_SCENE;
}

}  // namespace pomtik
