#pragma once
#include <memory>

#include "content/IVideoProvider.h"

namespace pomtik {

// What the two playlists share: the list, the video chosen to play and its
// place in the list, and walking it with wrap-around both ways. Each playlist
// decides what it registers.
class Playlist : public IVideoProvider {
  public:
    std::shared_ptr<VideoList> videosList() const override { return videosList_; }
    std::shared_ptr<Video> GetVideoToPlay() override;
    void LoadNext() override;
    void LoadPrevious() override;

    const std::shared_ptr<Video>& currentVideo() const { return currentVideo_; }
    // Also finds the video's place in the playlist by its bundle (-1 if absent).
    void setCurrentVideo(std::shared_ptr<Video> video);
    int currentVideoIndex = -1;

  protected:
    // Takes a new list; the current video keeps its place by its bundle, so a
    // rebuilt playlist never replays the episode on show as the next one.
    void replaceList(std::shared_ptr<VideoList> list);

  private:
    std::shared_ptr<VideoList> videosList_ = std::make_shared<VideoList>();
    std::shared_ptr<Video> currentVideo_;
};

// The index of the first entry of `list` with `video`'s bundle, or -1.
int indexOfBundle(const VideoList& list, const Video* video);

}  // namespace pomtik
