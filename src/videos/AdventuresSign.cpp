/*
 * Writes the adventures group into process-wide state, without reloading a scene.
 */
#include "videos/AdventuresSign.h"

#include "videos/VideosSceneManager.h"

namespace pomtik {

void AdventuresSign::SetAdventures() {
    VideosSceneManager::currentGroup = "adventures";
}

}  // namespace pomtik
