#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildPuzzleSelectorScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
