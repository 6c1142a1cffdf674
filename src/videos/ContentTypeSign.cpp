/*
 * Destroys its own object at start when another group is on show.
 */
#include "videos/ContentTypeSign.h"

#include "platform/core/Object.h"
#include "videos/VideosSceneManager.h"

namespace pomtik {

void ContentTypeSign::Start() {
    if (VideosSceneManager::currentGroup != group)
        platform::Object::Destroy(&object());
}

}  // namespace pomtik
