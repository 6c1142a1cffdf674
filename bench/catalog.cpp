// Reading the video catalog: the whole read the catalog provider does (load
// the text, parse it into records, validate every episode against the
// packaged clips and the data folder, build the playlist) against a bare
// nlohmann-json parse of the same text.
//
// The catalog is generated: 10,000 episodes in 400 collections over the three
// languages, 1 in 100 packaged as a clip and 1 in 3 downloaded into the data
// folder. Goal: the whole read within twice the bare parse.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "content/LocalInAppsProvider.h"
#include "content/VideoProvider.h"
#include "platform/io/Files.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Resources.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;

// 400 collections of 25 give the 10,000 episodes; the row's text in main spells that number out,
// so it has to change along with these constants.
constexpr int kCollections = 400;
constexpr int kEpisodesPerCollection = 25;
constexpr int kEpisodes = kCollections * kEpisodesPerCollection;
constexpr const char* kCatalogName = "ExternalAssets/bench_catalog";

// Both are filled by setUp before a round runs: main removes the folder at the end, and the peer
// parses catalogText straight from memory.
fs::path folder;
std::string catalogText;

// Builds the catalog as indented JSON. The language changes with every collection and the group
// with every third, so six collections in a row cover each pair of the two once. Collection 7, for
// example, is "es" and "songs".
std::string makeCatalog() {
    const char* languages[] = {"pt", "es", "en"};
    const char* groups[] = {"songs", "adventures"};
    nlohmann::ordered_json catalog = nlohmann::ordered_json::array();
    // Counts on across collections, so episode ids and bundle names stay unique over the whole
    // catalog, while thumbnail names repeat after 97 episodes.
    int episode = 0;
    for (int c = 0; c < kCollections; ++c) {
        const std::string language = languages[c % 3];
        const std::string group = groups[(c / 3) % 2];
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (int e = 0; e < kEpisodesPerCollection; ++e, ++episode) {
            const std::string bundle = language + "_episode_" + std::to_string(episode);
            items.push_back({{"id", language + "-" + group + "-" + std::to_string(episode)},
                             {"name", "Pomtik e a aventura número " + std::to_string(episode)},
                             {"bundle", bundle},
                             {"order", e},
                             {"assets", "thumb_" + std::to_string(episode % 97)},
                             {"embedded", episode % 100 == 0}});
        }
        // The language and group pairs recur every six collections, so c / 6 + 1 numbers the
        // collections of one pair: 1, 7 and 13 get the orders 1, 2 and 3.
        catalog.push_back({{"group", group},
                           {"id", language + "-" + group + "-" + std::to_string(c)},
                           {"name", "Coleção " + std::to_string(c)},
                           {"urlPrefix", "https://content.example/videos"},
                           {"language", language},
                           {"order", c / 6 + 1},
                           {"items", items}});
    }
    return catalog.dump(2);
}

// A failed write throws, which ends setUp before a round can run on an incomplete set of clips.
void touch(const fs::path& path) {
    if (!platform::writeFile(path.string(), ""))
        throw std::runtime_error("cannot write " + path.string());
}

void setUp() {
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/pomtik-bench-catalog-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    const fs::path resources = folder / "assets";
    const fs::path data = folder / "data";
    fs::create_directories(resources / "ExternalAssets");
    fs::create_directories(resources / "Videos");
    fs::create_directories(data);
    platform::Resources::setRoot(resources.string());
    platform::setDataFolder(data.string());
    platform::PreferenceStore::open((folder / "prefs.sqlite").string());
    pomtik::ProjectManager::setCurrentLanguage("pt");

    catalogText = makeCatalog();
    if (!platform::writeFile((resources / "ExternalAssets/bench_catalog.json").string(),
                             catalogText))
        throw std::runtime_error("cannot write the catalog");
    const char* languages[] = {"pt", "es", "en"};
    // The names have to come out as in makeCatalog. Dividing by 25 gives back the collection, and
    // its remainder by 3 the language: episode 30 is in collection 1, so its bundle is
    // es_episode_30.
    for (int episode = 0; episode < kEpisodes; ++episode) {
        const std::string language = languages[(episode / kEpisodesPerCollection) % 3];
        const std::string bundle = language + "_episode_" + std::to_string(episode);
        // The packaged case is tested first, so episode 300, a multiple of both 100 and 3, lands
        // in Videos alone. That makes 100 packaged and 3,300 downloaded clips; the other 6,600
        // episodes have no file.
        if (episode % 100 == 0)
            touch(resources / "Videos" / (bundle + "_video.mp4"));
        else if (episode % 3 == 0)
            touch(data / (bundle + "_video.m4v"));
    }
}

}  // namespace

int main() {
    try {
        setUp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalog: %s\n", e.what());
        return 0;
    }
    std::printf("catalog: %d episodes, %.1f MiB of JSON\n", kEpisodes,
                static_cast<double>(catalogText.size()) / (1 << 20));
    bench::Comparison c;
    c.row.work = "read a catalog of 10,000 episodes (parse, validate, playlist)";
    c.row.ours = "LocalInAppsProvider::collectionsList";
    c.row.peer = "bare nlohmann::json::parse of the same text (in process)";
    c.row.quantity = "our s / bare s";
    c.row.goal = bench::Goal::atMost(2);
    c.rounds = 15;
    // Lower is better: 0.09 s against a bare 0.05 s gives 1.8, which meets the goal of 2.
    c.ratio = [](double ours, double bare) { return ours / bare; };
    c.ours = [] {
        // The app reads the catalog once, into an empty playlist: the last
        // round's episodes are let go of before the clock starts, as the
        // peer's document is after its clock stops.
        pomtik::VideoProvider::instance().RegisterVideos(std::shared_ptr<pomtik::CollectionList>());
        pomtik::LocalInAppsProvider provider;
        provider.inAppsJsonPath = kCatalogName;
        const auto start = bench::Clock::now();
        const auto list = provider.collectionsList();
        const double took = bench::secondsSince(start);
        // Checked after the clock has stopped; a short or absent list throws, so its time never
        // counts as a fast round.
        if (!list || list->size() != kCollections)
            throw std::runtime_error("the catalog did not read");
        return took;
    };
    c.peer = [] {
        const auto start = bench::Clock::now();
        auto document = nlohmann::json::parse(catalogText);
        const double took = bench::secondsSince(start);
        if (!document.is_array() || document.size() != kCollections)
            throw std::runtime_error("the catalog did not parse");
        return took;
    };
    bench::compare(c);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
