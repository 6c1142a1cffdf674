#include "content/VideoProvider.h"

#include <mutex>

#include "shell/ProjectManager.h"

namespace pomtik {

int indexOfBundle(const VideoList& list, const Video* video) {
    if (!video)
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->bundle == video->bundle)
            return static_cast<int>(i);
    }
    return -1;
}

VideoProvider& VideoProvider::instance() {
    static std::mutex padlock;
    std::lock_guard lock(padlock);
    static VideoProvider* provider = new VideoProvider();
    return *provider;
}

void VideoProvider::RegisterVideos(std::shared_ptr<CollectionList> collections) {
    auto list = std::make_shared<VideoList>();
    if (collections) {
        const std::string language = ProjectManager::currentLanguage();
        for (const auto& collection : *collections) {
            if (!collection || collection->language != language)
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

void VideoProvider::RegisterVideos(std::shared_ptr<VideoList> videos) {
    auto list = std::make_shared<VideoList>();
    if (videos) {
        const std::string language = ProjectManager::currentLanguage();
        for (const auto& video : *videos) {
            if (!video || !video->isDownloaded)
                continue;
            auto collection = video->collection.lock();
            if (collection && collection->language == language)
                list->push_back(video);
        }
    }
    videosList_ = std::move(list);
    relocateCurrentVideo();
}

// A rebuilt playlist may have gained entries ahead of the current one; its
// index is looked up again so next never replays the episode on show.
void VideoProvider::relocateCurrentVideo() {
    if (currentVideo_)
        currentVideoIndex = indexOfBundle(*videosList_, currentVideo_.get());
}

std::shared_ptr<Video> VideoProvider::GetVideoToPlay() {
    if (currentVideo_)
        return currentVideo_;
    return videosList_->empty() ? nullptr : videosList_->front();
}

void VideoProvider::setCurrentVideo(std::shared_ptr<Video> video) {
    currentVideo_ = std::move(video);
    currentVideoIndex = indexOfBundle(*videosList_, currentVideo_.get());
}

void VideoProvider::LoadNext() {
    const int count = static_cast<int>(videosList_->size());
    if (count == 0)
        return;
    // From a video that is not in the playlist (-1), next is the first entry.
    const int next = currentVideoIndex + 1 >= count ? 0 : currentVideoIndex + 1;
    setCurrentVideo((*videosList_)[next]);
}

void VideoProvider::LoadPrevious() {
    const int count = static_cast<int>(videosList_->size());
    if (count == 0)
        return;
    const int previous =
        currentVideoIndex > 0 && currentVideoIndex < count ? currentVideoIndex - 1 : count - 1;
    setCurrentVideo((*videosList_)[previous]);
}

}  // namespace pomtik
