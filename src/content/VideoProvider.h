#pragma once
#include <memory>

#include "content/IVideoProvider.h"

namespace pomtik {

// The playlist of every episode of the current language that is on the
// device, in catalog order, across collections and content groups.
class VideoProvider : public IVideoProvider {
  public:
    static VideoProvider& instance();

    std::shared_ptr<VideoList> videosList() const override { return videosList_; }
    // Only the collections of the current language, only episodes on the device.
    void RegisterVideos(std::shared_ptr<CollectionList> collections) override;
    void RegisterVideos(std::shared_ptr<VideoList> videos) override;
    std::shared_ptr<Video> GetVideoToPlay() override;
    void LoadNext() override;
    void LoadPrevious() override;

    const std::shared_ptr<Video>& currentVideo() const { return currentVideo_; }
    // Also finds the video's place in the playlist by its bundle (-1 if absent).
    void setCurrentVideo(std::shared_ptr<Video> video);

    int currentVideoIndex = -1;

  private:
    void relocateCurrentVideo();

    std::shared_ptr<VideoList> videosList_ = std::make_shared<VideoList>();
    std::shared_ptr<Video> currentVideo_;
};

// The index of the first entry of `list` with `video`'s bundle, or -1.
int indexOfBundle(const VideoList& list, const Video* video);

}  // namespace pomtik
