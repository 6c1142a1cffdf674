#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildPuzzleScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
