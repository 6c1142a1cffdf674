#include "content/VideoDownloader.h"

#include <optional>
#include <utility>
#include <vector>

#include "content/BundleTransfer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "platform/media/MediaCheck.h"

namespace pomtik {
namespace {

// Where the video waits while it is checked; never a name that counts (and
// one the start-up sweep removes when a kill leaves it behind).
constexpr const char* kCheckingSuffix = ".checking";

}  // namespace

platform::Ref<VideoDownloader> VideoDownloader::_instance;

VideoDownloader& VideoDownloader::instance() {
    if (!_instance) {
        platform::Object* host = platform::Object::create("VideoDownloader");
        platform::Object::DontDestroyOnLoad(host);
        _instance = host->addComponent<VideoDownloader>();
    }
    return *_instance;
}

void VideoDownloader::OnDestroy() {
    if (_instance.get() == this)
        _instance.reset();
}

void VideoDownloader::StartDownload(const std::string& url, const std::string& bundle,
                                    ProgressCallback onProgress, DownloadCallback onFinish,
                                    DownloadCallback onError, DownloadCallback onCancel) {
    Enqueue(Download{url, bundle, std::move(onProgress), std::move(onFinish), std::move(onError),
                     std::move(onCancel)});
}

void VideoDownloader::CancelDownload(const std::string&) {
    throw NotImplementedError("VideoDownloader::CancelDownload is not implemented");
}

void VideoDownloader::CancelAllDownloads() {
    throw NotImplementedError("VideoDownloader::CancelAllDownloads is not implemented");
}

bool VideoDownloader::RemoveDownload(const std::string& bundle) {
    if (!MayRemove(bundle))
        return false;
    const std::string folder = platform::dataFolder();
    bool video = platform::deleteFile(ResolveVideoPath(bundle));
    const std::string archivePath = platform::pathJoin(folder, bundle + ".zip");
    bool archive = platform::deleteFile(archivePath);
    bool record = platform::deleteFile(platform::ResumableDownload::sidecarPath(archivePath));
    return video && archive && record;
}

void VideoDownloader::RebindView(const std::string&, const std::string& bundle,
                                 ProgressCallback onProgress, DownloadCallback onFinish,
                                 DownloadCallback onError, DownloadCallback onCancel) {
    Rebind(bundle, std::move(onProgress), std::move(onFinish), std::move(onError),
           std::move(onCancel));
}

std::string VideoDownloader::ResolveZipPath(const std::string& bundle, const std::string& prefix) {
    return prefix + "/android/" + bundle + "/" + bundle + ".zip";
}

std::string VideoDownloader::ResolveVideoPath(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle + VIDEO_SAVED_SUFIX);
}

bool VideoDownloader::ExtractZipContent(const std::string& FileZipPath,
                                        const std::string& OutputFolder,
                                        const std::string& fileName) {
    return UnpackVideo(FileZipPath, OutputFolder, fileName) == platform::DownloadFailure::None;
}

platform::DownloadFailure VideoDownloader::UnpackVideo(const std::string& FileZipPath,
                                                       const std::string& OutputFolder,
                                                       const std::string& fileName) {
    const std::string wanted = fileName + "/" + fileName + VIDEO_SUFIX;
    const std::string target = platform::pathJoin(OutputFolder, fileName + VIDEO_SAVED_SUFIX);
    const std::string checkingName = fileName + VIDEO_SAVED_SUFIX + kCheckingSuffix;
    const std::string checking = platform::pathJoin(OutputFolder, checkingName);
    std::string problem;
    bool diskFull = false;
    {
        platform::ZipArchive archive;
        if (!archive.open(FileZipPath)) {
            problem = archive.error();
        } else {
            // The episode owns its one video and nothing else of the folder.
            const auto result = archive.extractOwned(
                OutputFolder,
                [&](const std::string& name) {
                    return name == wanted ? std::optional(checkingName) : std::nullopt;
                },
                UnpackByteLimit(FileZipPath));
            LogSkippedEntries(fileName,
                              result.refused ? std::vector<std::string>{} : result.skipped);
            if (!result.ok) {
                problem = result.error;
                if (!result.refused)
                    diskFull = UnpackRanOutOfRoom(problem, OutputFolder,
                                                  platform::fileSize(FileZipPath).value_or(0));
            } else if (result.filesWritten == 0) {
                problem = "no entry " + wanted;
            } else if (std::string why; !platform::checkVideoFile(checking, &why)) {
                problem = "the video does not play: " + why;
            } else if (std::error_code error; !platform::renamePath(checking, target, &error)) {
                problem = error.message();
            }
        }
    }
    platform::deleteFile(checking);
    platform::deleteFile(FileZipPath);
    if (problem.empty())
        return platform::DownloadFailure::None;
    platform::logLine(platform::LogLevel::warning, "videos",
                      "Cannot unpack the video of " + fileName + ": " + problem);
    return diskFull ? platform::DownloadFailure::Storage : platform::DownloadFailure::BadBundle;
}

void VideoDownloader::FixedUpdate() {
    StartNext(object());
}

std::string VideoDownloader::ArchivePathFor(const std::string& bundle) const {
    return platform::pathJoin(platform::dataFolder(), bundle + ".zip");
}

UnpackBundle VideoDownloader::UnpackerFor(const std::string& bundle) const {
    return [folder = platform::dataFolder(), bundle](const std::string& archive) {
        return UnpackVideo(archive, folder, bundle);
    };
}

// A bundle that is not a valid archive or lacks a playable video is a failed
// download, so the receiver never marks an episode that is not there.
bool VideoDownloader::EndsInFinish(const BundleOutcome& outcome) const {
    return outcome.succeeded();
}

}  // namespace pomtik
