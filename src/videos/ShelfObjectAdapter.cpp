/*
 * Fills one row by making a tile per video in the holder.
 */
#include "videos/ShelfObjectAdapter.h"

#include "platform/core/Object.h"
#include "videos/ListVideoView.h"

namespace pomtik {

void ShelfObjectAdapter::Init(const VideoList& videosList) {
    if (!tileTemplate || !videosHolder)
        return;
    for (const auto& video : videosList) {
        if (ListVideoView* tile = tileTemplate(videosHolder.get())) {
            // Set before Init, which may copy the provider into download callbacks.
            tile->inAppsProvider = inAppsProvider;
            tile->Init(video);
        }
    }
}

}  // namespace pomtik
