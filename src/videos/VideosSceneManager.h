#pragma once
#include <string>

namespace pomtik {

// The videos scene's controller. What outlives the scene lives here as
// process-wide state: the content group on show, which also tells the
// player which playlist to walk.
class VideosSceneManager {
  public:
    // "songs", "adventures" or "favorites"; the last value written is kept,
    // so the scene reopens on the group last shown.
    static std::string currentGroup;
};

}  // namespace pomtik
