#include "content/Playlist.h"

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

void Playlist::replaceList(std::shared_ptr<VideoList> list) {
    videosList_ = list ? std::move(list) : std::make_shared<VideoList>();
    if (currentVideo_)
        currentVideoIndex = indexOfBundle(*videosList_, currentVideo_.get());
}

std::shared_ptr<Video> Playlist::GetVideoToPlay() {
    if (currentVideo_)
        return currentVideo_;
    return videosList_->empty() ? nullptr : videosList_->front();
}

void Playlist::setCurrentVideo(std::shared_ptr<Video> video) {
    currentVideo_ = std::move(video);
    currentVideoIndex = indexOfBundle(*videosList_, currentVideo_.get());
}

void Playlist::LoadNext() {
    const int count = static_cast<int>(videosList_->size());
    if (count == 0)
        return;
    // From a video that is not in the playlist (-1), next is the first entry.
    const int next = currentVideoIndex + 1 >= count ? 0 : currentVideoIndex + 1;
    setCurrentVideo((*videosList_)[next]);
}

void Playlist::LoadPrevious() {
    const int count = static_cast<int>(videosList_->size());
    if (count == 0)
        return;
    // From the first entry, or one not in the playlist, previous is the last.
    const int previous =
        currentVideoIndex > 0 && currentVideoIndex < count ? currentVideoIndex - 1 : count - 1;
    setCurrentVideo((*videosList_)[previous]);
}

}  // namespace pomtik
