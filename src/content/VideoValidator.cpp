#include "content/VideoValidator.h"

#include <mutex>

#include "content/VideoValidatorFactory.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"

namespace pomtik {
namespace {

constexpr const char* kVideoResourceFolder = "Videos/";
constexpr const char* kVideoResourceSuffix = "_video";
constexpr const char* kDownloadedVideoSuffix = "_video.m4v";

std::string resourceNameOf(const Video& video) {
    std::string name = kVideoResourceFolder;
    name += video.bundle;
    name += kVideoResourceSuffix;
    return name;
}

}  // namespace

VideoValidator& VideoValidator::instance() {
    static std::mutex padlock;
    std::lock_guard lock(padlock);
    static VideoValidator* validator = new VideoValidator();
    return *validator;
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
    const std::string folder = platform::dataFolder();
    for (const auto& video : collection->items) {
        if (!video)
            continue;
        video->collection = collection;
        if (CheckDownloaded(*video, folder))
            video->isDownloaded = true;
    }
}

platform::VideoClipPtr VideoValidator::GetVideoClip(const Video& video) {
    return platform::VideoClip::load(resourceNameOf(video));
}

bool VideoValidator::CheckDownloaded(const Video& video) {
    return CheckDownloaded(video, platform::dataFolder());
}

bool VideoValidator::CheckDownloaded(const Video& video, const std::string& dataFolder) {
    if (platform::Resources::clipPath(resourceNameOf(video)))
        return true;
    return platform::fileExists(
        platform::pathJoin(dataFolder, video.bundle + kDownloadedVideoSuffix));
}

}  // namespace pomtik
