#pragma once
#include "content/Playlist.h"

namespace pomtik {

// The playlist of every episode of the current language that is on the
// device, in catalog order, across collections and content groups.
class VideoProvider : public Playlist {
  public:
    static VideoProvider& instance();

    // Only the collections of the current language, only episodes on the device.
    void RegisterVideos(std::shared_ptr<CollectionList> collections) override;
    void RegisterVideos(std::shared_ptr<VideoList> videos) override;
};

}  // namespace pomtik
