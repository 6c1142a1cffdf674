/*
 * Holds one shelf's episodes and moves the shelf between three states: bare, thumbnails asked for
 * ahead, and tiles made. Prefetch acts only while there are no tiles, and Empty drops tiles and
 * held pictures but keeps the episodes for a later Fill.
 */
#include "videos/ShelfObjectAdapter.h"

#include "content/IVideoImageProvider.h"
#include "content/VideoFactory.h"
#include "platform/core/Object.h"
#include "videos/ListVideoView.h"

namespace pomtik {

ShelfObjectAdapter::ShelfObjectAdapter() : imageProvider(&VideoFactory::GetImageProvider()) {}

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
            thumbnailSize_ = tile->ThumbnailSize();
        }
    }
}

void ShelfObjectAdapter::Prefetch(IVideoImageProvider::Size size) {
    // A caller may repeat this every frame: the flag lets one request round through until Empty
    // clears it.
    if (filled_ || prefetching_ || !imageProvider || size == IVideoImageProvider::Size{})
        return;
    prefetching_ = true;
    platform::Ref<ShelfObjectAdapter> self = this;
    for (const auto& video : videos_) {
        if (!video)
            continue;
        imageProvider->ProvideTextureLater(
            video->asset, size, [self, prefetch = prefetch_](platform::TexturePtr texture) {
                // The answer can come after the shelf was emptied and asked again, when the flag
                // is true once more; only the number differs, so an answer asked for under 3 is
                // dropped once prefetch_ is 4.
                ShelfObjectAdapter* shelf = self.get();
                if (shelf && texture && shelf->prefetching_ && shelf->prefetch_ == prefetch)
                    shelf->prefetched_.push_back(std::move(texture));
            });
    }
}

void ShelfObjectAdapter::Empty() {
    prefetching_ = false;
    ++prefetch_;
    prefetched_.clear();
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
