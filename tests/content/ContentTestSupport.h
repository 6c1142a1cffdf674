#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/Collection.h"
#include "platform/io/Files.h"
#include "support/Harness.h"
#include "support/RunUntil.h"
#include "support/ZipWriter.h"

namespace pomtik::test {

// A collection of episodes whose bundles are the given names, in the language.
inline std::shared_ptr<Collection> makeCollection(const std::string& id,
                                                  const std::string& language,
                                                  const std::vector<std::string>& bundles,
                                                  const std::string& group = "songs") {
    auto collection = std::make_shared<Collection>();
    collection->id = id;
    collection->group = group;
    collection->language = language;
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        auto video = std::make_shared<Video>();
        video->id = bundles[i] + "-id";
        video->bundle = bundles[i];
        video->order = static_cast<int>(i);
        video->collection = collection;
        collection->items.push_back(video);
    }
    return collection;
}

// A real video: it opens and its first picture decodes. Padded with `fill`
// up to `size` bytes (players stop at the clip's end), which makes versions
// that differ and files as large as a test needs.
inline std::string playableVideo(std::size_t size = 0, char fill = 'v') {
    static const std::string clip =
        platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/counting.mp4").value_or("");
    std::string video = clip;
    if (video.size() < size)
        video.append(size - video.size(), fill);
    return video;
}

}  // namespace pomtik::test
