#include "scenes/SceneBuilders.h"

namespace pomtik::scenes {

void buildLibraryScene(platform::Scene& scene) {
    buildStandIn(scene);
}

}  // namespace pomtik::scenes
