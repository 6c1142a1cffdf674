#pragma once
#include "content/Playlist.h"

namespace pomtik {

// The playlist of the favourites view: the very list the view registers.
class FavoritesProvider : public Playlist {
  public:
    static FavoritesProvider& instance();

    // Takes the list object itself, neither copied nor filtered.
    void RegisterVideos(std::shared_ptr<VideoList> videos) override;
    // Every episode on the device of the given collections, any language.
    void RegisterVideos(std::shared_ptr<CollectionList> collections) override;
};

}  // namespace pomtik
