#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildVideoPlayerScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
