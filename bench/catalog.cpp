// Reading the video catalog: the whole read the catalog provider does (load
// the text, parse it into records, validate every episode against the
// packaged clips and the data folder, build the playlist) against a bare
// nlohmann-json parse of the same text.
//
// The catalog is generated: 10,000 episodes in 400 collections over the three
// languages, 1 in 100 packaged as a clip and 1 in 3 downloaded into the data
// folder. Goal: the whole read within twice the bare parse.
//
// How the cost grows: the same read of catalogs of 1,000, 10,000 and 100,000
// episodes (the same kind of collections, fewer or more of them), each step
// against the one before round by round (goal: linear, each step at most 11
// times the one before), and the largest read on its own (goal: under 0.5 s).
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/LocalInAppsProvider.h"
#include "content/VideoProvider.h"
#include "platform/io/Files.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Resources.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCollections = 400;
constexpr int kEpisodesPerCollection = 25;
constexpr int kEpisodes = kCollections * kEpisodesPerCollection;
constexpr const char* kCatalogName = "ExternalAssets/bench_catalog";
// The catalogs of the growing work, in collections.
constexpr int kGrowingCollections[] = {40, kCollections, 4000};

// Both are filled by setUp before a round runs: main removes the folder at the end, and the peer
// parses catalogText straight from memory.
fs::path folder;
std::string catalogText;

std::string makeCatalog(int collections = kCollections) {
    const char* languages[] = {"pt", "es", "en"};
    const char* groups[] = {"songs", "adventures"};
    nlohmann::ordered_json catalog = nlohmann::ordered_json::array();
    int episode = 0;
    for (int c = 0; c < collections; ++c) {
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

// The folders of a catalog of `collections` collections: its resources (the
// catalog and the packaged clips) and its data folder (the downloaded ones).
fs::path sizeFolder(int collections) {
    return folder / ("size-" + std::to_string(collections));
}

// Makes the catalog of `collections` collections and its episodes' files in
// a folder of their own, so that each size is read with the files of its
// own episodes only.
std::string makeSize(int collections) {
    const fs::path resources = sizeFolder(collections) / "assets";
    const fs::path data = sizeFolder(collections) / "data";
    fs::create_directories(resources / "ExternalAssets");
    fs::create_directories(resources / "Videos");
    fs::create_directories(data);
    std::string text = makeCatalog(collections);
    if (!platform::writeFile((resources / (std::string(kCatalogName) + ".json")).string(), text))
        throw std::runtime_error("cannot write the catalog");
    const char* languages[] = {"pt", "es", "en"};
    for (int episode = 0; episode < collections * kEpisodesPerCollection; ++episode) {
        const std::string language = languages[(episode / kEpisodesPerCollection) % 3];
        const std::string bundle = language + "_episode_" + std::to_string(episode);
        if (episode % 100 == 0)
            touch(resources / "Videos" / (bundle + "_video.mp4"));
        else if (episode % 3 == 0)
            touch(data / (bundle + "_video.m4v"));
    }
    return text;
}

void setUp() {
    char pattern[] = "/tmp/pomtik-bench-catalog-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    platform::PreferenceStore::open((folder / "prefs.sqlite").string());
    pomtik::ProjectManager::setCurrentLanguage("pt");
    for (int collections : kGrowingCollections) {
        std::string text = makeSize(collections);
        if (collections == kCollections)
            catalogText = std::move(text);
    }
}

// One whole read of the catalog of `collections` collections, into an empty
// playlist: seconds.
double readCatalog(int collections) {
    platform::Resources::setRoot((sizeFolder(collections) / "assets").string());
    platform::setDataFolder((sizeFolder(collections) / "data").string());
    // The app reads the catalog once, into an empty playlist: the last
    // round's episodes are let go of before the clock starts, as the
    // peer's document is after its clock stops.
    pomtik::VideoProvider::instance().RegisterVideos(std::shared_ptr<pomtik::CollectionList>());
    pomtik::LocalInAppsProvider provider;
    provider.inAppsJsonPath = kCatalogName;
    const auto start = bench::Clock::now();
    const auto list = provider.collectionsList();
    const double took = bench::secondsSince(start);
    if (!list || list->size() != std::size_t(collections))
        throw std::runtime_error("the catalog did not read");
    return took;
}

std::string episodes(int collections) {
    const int n = collections * kEpisodesPerCollection;
    return n >= 1000 ? std::to_string(n / 1000) + ",000" : std::to_string(n);
}

// Each step of the growing catalog against the one before, then the largest
// read on its own.
void growth() {
    std::vector<double> largest;
    for (std::size_t step = 1; step < std::size(kGrowingCollections); ++step) {
        const int smaller = kGrowingCollections[step - 1], larger = kGrowingCollections[step];
        bench::Comparison c;
        c.row.work = "read a catalog as it grows: " + episodes(larger) + " episodes against " +
                     episodes(smaller);
        c.row.ours = "LocalInAppsProvider::collectionsList, " + episodes(larger) + " episodes";
        c.row.peer = "the same read of " + episodes(smaller) + " episodes (in process)";
        c.row.quantity = "larger s / smaller s";
        c.row.goal = bench::Goal::atMost(11);
        c.rounds = 15;
        const bool last = step + 1 == std::size(kGrowingCollections);
        c.ours = [&, larger, last] {
            const double s = readCatalog(larger);
            if (last)
                largest.push_back(s);
            return s;
        };
        c.peer = [smaller] { return readCatalog(smaller); };
        c.ratio = [](double large, double small) { return large / small; };
        bench::compare(c);
    }
    bench::Row row;
    row.work = "read a catalog of " + episodes(kGrowingCollections[2]) + " episodes";
    row.ours = "LocalInAppsProvider::collectionsList";
    row.peer = "-";
    row.quantity = "s";
    row.goal = bench::Goal::below(0.5);
    // The untimed first run is left out, as it is from the ratios.
    row.values.assign(largest.begin() + (largest.empty() ? 0 : 1), largest.end());
    bench::report(row);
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
    c.ratio = [](double ours, double bare) { return ours / bare; };
    c.ours = [] { return readCatalog(kCollections); };
    c.peer = [] {
        const auto start = bench::Clock::now();
        auto document = nlohmann::json::parse(catalogText);
        const double took = bench::secondsSince(start);
        if (!document.is_array() || document.size() != kCollections)
            throw std::runtime_error("the catalog did not parse");
        return took;
    };
    bench::compare(c);
    growth();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
