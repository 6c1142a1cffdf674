/*
 * Looks a clip's path up through Resources and keeps it beside the name; no decoding starts here.
 */
#include "platform/media/VideoClip.h"

#include "platform/io/Resources.h"

namespace platform {

VideoClipPtr VideoClip::load(const std::string& resourceName) {
    auto path = Resources::clipPath(resourceName);
    if (!path)
        return nullptr;
    return std::make_shared<VideoClip>(resourceName, *path);
}

}  // namespace platform
