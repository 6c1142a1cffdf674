#include "content/VideoValidator.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "content/VideoValidatorFactory.h"
#include "platform/core/Services.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"

namespace pomtik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVideoResourceFolder = "Videos";
constexpr const char* kVideoResourceSuffix = "_video";
constexpr const char* kDownloadedVideoSuffix = "_video.m4v";

std::string resourceNameOf(const Video& video) {
    std::string name = kVideoResourceFolder;
    name += '/';
    name += video.bundle;
    name += kVideoResourceSuffix;
    return name;
}

bool isPackaged(const Video& video) {
    return platform::Resources::clipPath(resourceNameOf(video)).has_value();
}

bool isInDataFolder(const Video& video, const std::string& dataFolder) {
    return platform::fileExists(
        platform::pathJoin(dataFolder, video.bundle + kDownloadedVideoSuffix));
}

// A bundle name that is one plain file name, so its files sit directly in
// the folders the snapshot lists.
bool isPlainName(const std::string& bundle) {
    return !bundle.empty() && bundle.find('/') == std::string::npos && bundle != "." &&
           bundle != "..";
}

// Whether `name` sorts before `head` + `tail`, without joining them.
bool lessThanJoined(std::string_view name, std::string_view head, std::string_view tail) {
    const std::size_t common = std::min(name.size(), head.size());
    if (const int c = name.substr(0, common).compare(head.substr(0, common)); c != 0)
        return c < 0;
    if (name.size() <= head.size())
        return name.size() < head.size() || !tail.empty();
    return name.substr(head.size()) < tail;
}

}  // namespace

// What the two places hold at the start of one pass over the catalog: the
// names of the regular files (links followed) in the data folder that end
// like a video, and every name in the packaged videos folder. The resource
// loader still decides for every name the listing makes possible.
class VideoValidator::DeviceSnapshot {
  public:
    DeviceSnapshot() : dataFolder_(platform::dataFolder()) {
        std::error_code ec;
        for (fs::directory_iterator it(dataFolder_, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::error_code typeError;
            if (name.ends_with(kDownloadedVideoSuffix) && it->is_regular_file(typeError)) {
                // Kept by bundle, so that asking for an episode makes no name.
                name.resize(name.size() - std::string_view(kDownloadedVideoSuffix).size());
                downloaded_.insert(std::move(name));
            }
        }
        dataListed_ = !ec;
        ec.clear();
        const std::string packagedFolder =
            platform::pathJoin(platform::Resources::root(), kVideoResourceFolder);
        for (fs::directory_iterator it(packagedFolder, ec), end; !ec && it != end; it.increment(ec))
            packaged_.push_back(it->path().filename().string());
        // A missing folder holds no packaged video; any other failure falls
        // back to asking for each video.
        packagedListed_ = !ec || ec == std::errc::no_such_file_or_directory;
        std::sort(packaged_.begin(), packaged_.end());
    }

    bool CheckDownloaded(const Video& video) const {
        if (!isPlainName(video.bundle))
            return isPackaged(video) || isInDataFolder(video, dataFolder_);
        if (mayBePackaged(video.bundle) && isPackaged(video))
            return true;
        if (!dataListed_)
            return isInDataFolder(video, dataFolder_);
        return downloaded_.contains(video.bundle);
    }

  private:
    // Every file the loader could find for the name starts with it.
    bool mayBePackaged(const std::string& bundle) const {
        if (!packagedListed_)
            return true;
        // The first name not before bundle + "_video", found without making
        // that name for every episode of a long catalog.
        const std::string_view suffix = kVideoResourceSuffix;
        auto it = std::lower_bound(packaged_.begin(), packaged_.end(), bundle,
                                   [suffix](const std::string& name, const std::string& head) {
                                       return lessThanJoined(name, head, suffix);
                                   });
        return it != packaged_.end() && it->size() >= bundle.size() + suffix.size() &&
               it->compare(0, bundle.size(), bundle) == 0 &&
               it->compare(bundle.size(), suffix.size(), suffix) == 0;
    }

    std::string dataFolder_;
    std::unordered_set<std::string> downloaded_;
    bool dataListed_ = false;
    std::vector<std::string> packaged_;
    bool packagedListed_ = false;
};

VideoValidator& VideoValidator::instance() {
    return platform::service<VideoValidator>();
}

IVideoValidator& VideoValidatorFactory::GetVideoValidator() {
    return VideoValidator::instance();
}

void VideoValidator::ValidateVideo(Video& video) {
    if (CheckDownloaded(video))
        video.isDownloaded = true;
}

void VideoValidator::ValidateCollection(const std::shared_ptr<Collection>& collection) {
    if (!collection)
        return;
    const std::string dataFolder = platform::dataFolder();
    for (const auto& video : collection->items) {
        if (!video)
            continue;
        video->collection = collection;
        if (!video->isDownloaded && (isPackaged(*video) || isInDataFolder(*video, dataFolder)))
            video->isDownloaded = true;
    }
}

void VideoValidator::ValidateCollections(const CollectionList& collections) {
    const DeviceSnapshot device;
    for (const auto& collection : collections)
        ValidateCollection(collection, device);
}

void VideoValidator::ValidateCollection(const std::shared_ptr<Collection>& collection,
                                        const DeviceSnapshot& device) {
    if (!collection)
        return;
    for (const auto& video : collection->items) {
        if (!video)
            continue;
        video->collection = collection;
        if (!video->isDownloaded && device.CheckDownloaded(*video))
            video->isDownloaded = true;
    }
}

platform::VideoClipPtr VideoValidator::GetVideoClip(const Video& video) {
    return platform::VideoClip::load(resourceNameOf(video));
}

bool VideoValidator::CheckDownloaded(const Video& video) {
    return isPackaged(video) || isInDataFolder(video, platform::dataFolder());
}

}  // namespace pomtik
