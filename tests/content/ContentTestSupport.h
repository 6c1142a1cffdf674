#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/Collection.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "support/Harness.h"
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

// Runs frames until `done` holds, with real time passing for the HTTP server
// and the background worker; fails the test after `limit`.
inline void runUntil(Harness& harness, const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        harness.frames(1);
        platform::HttpClient::instance().waitForActivity(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << "not done after " << limit.count() << " s";
}

}  // namespace pomtik::test
