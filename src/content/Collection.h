#pragma once
#include <memory>
#include <string>
#include <vector>

#include "content/Video.h"

namespace pomtik {

// One numbered collection of episodes in one language and content group.
class Collection {
  public:
    std::string group;
    std::string id;
    std::string name;
    // Download bundles live under this address; it carries no trailing slash.
    std::string urlPrefix;
    std::string language;
    int order = 0;
    VideoList items;
};

using CollectionList = std::vector<std::shared_ptr<Collection>>;

}  // namespace pomtik
