#pragma once
#include <memory>

#include "content/Collection.h"

namespace pomtik {

// A playlist the player walks: the current language's episodes on the device,
// or the favourites on show.
class IVideoProvider {
  public:
    virtual ~IVideoProvider() = default;
    virtual std::shared_ptr<VideoList> videosList() const = 0;
    virtual void RegisterVideos(std::shared_ptr<VideoList> videos) = 0;
    virtual void RegisterVideos(std::shared_ptr<CollectionList> collections) = 0;
    // None only when the playlist is empty and nothing was chosen.
    virtual std::shared_ptr<Video> GetVideoToPlay() = 0;
    virtual void LoadNext() = 0;
    virtual void LoadPrevious() = 0;
};

}  // namespace pomtik
