#include "content/FavoritesProvider.h"

#include <mutex>

#include "content/VideoProvider.h"

namespace pomtik {

FavoritesProvider& FavoritesProvider::instance() {
    static std::mutex padlock;
    std::lock_guard lock(padlock);
    static FavoritesProvider* provider = new FavoritesProvider();
    return *provider;
}

void FavoritesProvider::RegisterVideos(std::shared_ptr<VideoList> videos) {
    videosList_ = videos ? std::move(videos) : std::make_shared<VideoList>();
    relocateCurrentVideo();
}

void FavoritesProvider::RegisterVideos(std::shared_ptr<CollectionList> collections) {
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
    videosList_ = std::move(list);
    relocateCurrentVideo();
}

void FavoritesProvider::relocateCurrentVideo() {
    if (currentVideo_)
        currentVideoIndex = indexOfBundle(*videosList_, currentVideo_.get());
}

std::shared_ptr<Video> FavoritesProvider::GetVideoToPlay() {
    if (currentVideo_)
        return currentVideo_;
    return videosList_->empty() ? nullptr : videosList_->front();
}

void FavoritesProvider::setCurrentVideo(std::shared_ptr<Video> video) {
    currentVideo_ = std::move(video);
    currentVideoIndex = indexOfBundle(*videosList_, currentVideo_.get());
}

void FavoritesProvider::LoadNext() {
    const int count = static_cast<int>(videosList_->size());
    if (count == 0)
        return;
    const int next = count == 1 || currentVideoIndex + 1 >= count ? 0 : currentVideoIndex + 1;
    setCurrentVideo((*videosList_)[next]);
}

void FavoritesProvider::LoadPrevious() {
    const int count = static_cast<int>(videosList_->size());
    if (count == 0)
        return;
    int previous = count - 1;
    if (count == 1)
        previous = 0;
    else if (currentVideoIndex > 0 && currentVideoIndex < count)
        previous = currentVideoIndex - 1;
    setCurrentVideo((*videosList_)[previous]);
}

}  // namespace pomtik
