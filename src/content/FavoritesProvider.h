#pragma once
#include <memory>

#include "content/IVideoProvider.h"

namespace pomtik {

// The playlist of the favourites view: the very list the view registers.
class FavoritesProvider : public IVideoProvider {
  public:
    static FavoritesProvider& instance();

    std::shared_ptr<VideoList> videosList() const override { return videosList_; }
    // Takes the list object itself, neither copied nor filtered.
    void RegisterVideos(std::shared_ptr<VideoList> videos) override;
    // Every episode on the device of the given collections, any language.
    void RegisterVideos(std::shared_ptr<CollectionList> collections) override;
    std::shared_ptr<Video> GetVideoToPlay() override;
    void LoadNext() override;
    void LoadPrevious() override;

    const std::shared_ptr<Video>& currentVideo() const { return currentVideo_; }
    void setCurrentVideo(std::shared_ptr<Video> video);

    int currentVideoIndex = -1;

  private:
    void relocateCurrentVideo();

    std::shared_ptr<VideoList> videosList_ = std::make_shared<VideoList>();
    std::shared_ptr<Video> currentVideo_;
};

}  // namespace pomtik
