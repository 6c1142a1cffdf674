/*
 * Defines the shared content group, which starts as adventures.
 */
#include "videos/VideosSceneManager.h"

namespace pomtik {

std::string VideosSceneManager::currentGroup = "adventures";

}  // namespace pomtik
