#include "videos/ShelfObjectAdapter.h"

#include "platform/core/Object.h"
#include "videos/ListVideoView.h"

namespace pomtik {

void ShelfObjectAdapter::Init(const VideoList& videosList, bool fill) {
    Empty();
    videos_ = videosList;
    if (fill)
        Fill();
}

void ShelfObjectAdapter::Fill() {
    if (filled_ || !tileTemplate || !videosHolder)
        return;
    filled_ = true;
    for (const auto& video : videos_) {
        if (ListVideoView* tile = tileTemplate(videosHolder.get())) {
            tile->inAppsProvider = inAppsProvider;
            tile->Init(video);
        }
    }
}

void ShelfObjectAdapter::Empty() {
    if (!filled_ || !videosHolder)
        return;
    filled_ = false;
    for (const auto& child : videosHolder->children()) {
        if (!child->getComponent<ListVideoView>())
            continue;
        // Hidden at once, so the row does not lay it out for the rest of the frame.
        child->setActive(false);
        platform::Object::Destroy(child.get());
    }
}

}  // namespace pomtik
