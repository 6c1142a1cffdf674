#pragma once
// How the benchmarks that launch the app in-process set it up: a fresh data
// folder holding an episode and a book, and the player opened on an episode
// at the first frame, as opening it from outside the app does.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "content/InAppsFactory.h"
#include "content/VideoProvider.h"
#include "platform/core/Scene.h"
#include "platform/io/ZipArchive.h"

namespace bench {

// `data` emptied, then the episode's video put where a download leaves it
// and the book's archive unpacked beside it.
inline void freshDataFolder(const std::filesystem::path& data, const std::string& episode,
                            const std::string& episodeBundle, const std::string& book) {
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(episode, data / (episodeBundle + "_video.m4v"));
    platform::ZipArchive zip;
    const std::string archive = std::string(POMTIK_BINARY_DIR) + "/content/pomtik/v4/historias/" +
                                book + "/" + book + ".zip";
    if (!zip.open(archive) || !zip.extractAll(data.string()))
        throw std::runtime_error("cannot unpack " + archive + " (make content first)");
}

// The player scene opened on the episode; the catalog read as the player
// reads it when nothing did before.
inline void openEpisodeInPlayer(const std::string& bundle) {
    const auto collections = pomtik::InAppsFactory::GetInappsProvider().collectionsList();
    if (collections)
        for (const auto& collection : *collections)
            for (const auto& video : collection->items)
                if (video && video->bundle == bundle) {
                    pomtik::VideoProvider::instance().setCurrentVideo(video);
                    platform::SceneManager::instance().LoadScene("VideoPlayer");
                    return;
                }
    throw std::runtime_error("no episode " + bundle + " in the catalog");
}

}  // namespace bench
