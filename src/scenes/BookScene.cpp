#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildBookScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
