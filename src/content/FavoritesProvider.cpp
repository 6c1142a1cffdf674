/*
 * Feeds the shared playlist with either a ready list, taken as is, or one gathered from
 * collections; replaceList then finds the current video's place again.
 */
#include "content/FavoritesProvider.h"

#include "platform/core/Services.h"

namespace pomtik {

FavoritesProvider& FavoritesProvider::instance() {
    return platform::service<FavoritesProvider>();
}

void FavoritesProvider::RegisterVideos(std::shared_ptr<VideoList> videos) {
    replaceList(std::move(videos));
}

void FavoritesProvider::RegisterVideos(std::shared_ptr<CollectionList> collections) {
    // Null entries and episodes not on the device are left out; null collections still register an
    // empty list.
    auto list = std::make_shared<VideoList>();
    if (collections) {
        for (const auto& collection : *collections) {
            if (!collection)
                continue;
            for (const auto& video : collection->items) {
                if (video && video->isDownloaded)
                    list->push_back(video);
            }
        }
    }
    replaceList(std::move(list));
}

}  // namespace pomtik
