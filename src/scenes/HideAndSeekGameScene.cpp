#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildHideAndSeekGameScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
