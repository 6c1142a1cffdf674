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

bool VideoDownloader::RemoveUnpacked(const std::string& bundle) const {
    return platform::deleteFile(ResolveVideoPath(bundle));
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

std::string VideoDownloader::ArchivePathFor(const std::string& bundle) const {
    return platform::pathJoin(platform::dataFolder(), bundle + ".zip");
}

UnpackBundle VideoDownloader::UnpackerFor(const std::string& bundle) const {
    return [folder = platform::dataFolder(), bundle](const std::string& archive) {
        return UnpackVideo(archive, folder, bundle);
    };
}

}  // namespace pomtik
