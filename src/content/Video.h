#pragma once
#include <memory>
#include <string>
#include <vector>

namespace pomtik {

class Collection;

// One episode of the catalog. The catalog's own objects are shared by the
// scene, the tiles, the playlists and the player, so a flag set by one of them
// is seen by all.
class Video {
  public:
    std::string id;
    std::string name;
    std::string bundle;
    int order = 0;
    std::string asset;
    bool isEmbedded = false;

    // Found on the device (packaged or downloaded); only ever set, never cleared.
    bool isDownloaded = false;
    bool isFavorite = false;
    // The collection that lists the episode; the catalog owns both.
    std::weak_ptr<Collection> collection;
};

using VideoList = std::vector<std::shared_ptr<Video>>;

}  // namespace pomtik
