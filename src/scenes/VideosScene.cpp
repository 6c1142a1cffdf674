#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildVideosScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
