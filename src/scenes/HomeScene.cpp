#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildHomeScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
