/*
 * Names the files of an episode bundle and turns its archive into a video under its final name.
 * The overrides supply the base class with the archive path, the unpacking function and the
 * removal of the video. UnpackVideo extracts one entry under a temporary name, checks it and then
 * renames it. Its failure branches set a shared status instead of returning, so the cleanup and
 * the log line at the end serve them all.
 */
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
    return platform::deleteFile(ResolveVideoPath(bundle)).ok();
}

std::string VideoDownloader::ResolveZipPath(const std::string& bundle, const std::string& prefix) {
    // With prefix "p" and bundle "ep1" this gives "p/android/ep1/ep1.zip".
    return prefix + "/android/" + bundle + "/" + bundle + ".zip";
}

std::string VideoDownloader::ResolveVideoPath(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle + VIDEO_SAVED_SUFIX);
}

bool VideoDownloader::ExtractZipContent(const std::string& FileZipPath,
                                        const std::string& OutputFolder,
                                        const std::string& fileName) {
    return UnpackVideo(FileZipPath, OutputFolder, fileName).ok();
}

platform::Status VideoDownloader::UnpackVideo(const std::string& FileZipPath,
                                              const std::string& OutputFolder,
                                              const std::string& fileName) {
    // For "ep1" the entry is "ep1/ep1_video.m4v", the target "ep1_video.m4v" and the temporary
    // file "ep1_video.m4v.checking". The temporary file sits in the target's own folder, so the
    // final step is a rename within one folder.
    const std::string wanted = fileName + "/" + fileName + VIDEO_SUFIX;
    const std::string target = platform::pathJoin(OutputFolder, fileName + VIDEO_SAVED_SUFIX);
    const std::string checkingName = fileName + VIDEO_SAVED_SUFIX + kCheckingSuffix;
    const std::string checking = platform::pathJoin(OutputFolder, checkingName);
    platform::Status unpacked;
    {
        // The archive object lives only in this block, so it is gone before its file is deleted
        // below.
        platform::ZipArchive archive;
        if (auto opened = archive.open(FileZipPath); !opened) {
            unpacked = opened;
        } else {
            // The episode owns its one video and nothing else of the folder.
            const auto result = archive.extractOwned(
                OutputFolder,
                [&](const std::string& name) {
                    // The wanted entry is written under the temporary name; an empty result passes
                    // over the entry.
                    return name == wanted ? std::optional(checkingName) : std::nullopt;
                },
                UnpackByteLimit(FileZipPath));
            if (result)
                LogSkippedEntries(fileName, result->skipped);
            if (!result) {
                unpacked = UnpackFailure(result.error(), OutputFolder,
                                         platform::fileSize(FileZipPath).value_or(0));
            } else if (result->filesWritten == 0) {
                // Extraction can succeed without a match. Without this branch the check below
                // would look at a file that this call never wrote.
                unpacked = platform::Error{platform::ErrorKind::NotFound, "no entry " + wanted};
            } else if (std::string why; !platform::checkVideoFile(checking, &why)) {
                unpacked = platform::Error{platform::ErrorKind::Corrupt,
                                           "the video does not play: " + why};
            } else {
                // The one place where the video gets its final name; a failed rename becomes the
                // returned status.
                unpacked = platform::renamePath(checking, target);
            }
        }
    }
    // After a successful rename nothing is left under this name; otherwise this clears a partial
    // or rejected file. The results of both deletions are ignored, so they cannot change the
    // outcome of the unpacking. The archive goes even after a failure, so a new attempt needs a
    // new download.
    platform::deleteFile(checking);
    platform::deleteFile(FileZipPath);
    if (!unpacked)
        platform::logLine(
            platform::LogLevel::warning, "videos",
            "Cannot unpack the video of " + fileName + ": " + unpacked.error().message);
    return unpacked;
}

std::string VideoDownloader::ArchivePathFor(const std::string& bundle) const {
    return platform::pathJoin(platform::dataFolder(), bundle + ".zip");
}

UnpackBundle VideoDownloader::UnpackerFor(const std::string& bundle) const {
    // Holds copies of the folder and the bundle name rather than a pointer to the downloader, so
    // it uses no member when it runs later.
    return [folder = platform::dataFolder(), bundle](const std::string& archive) {
        return UnpackVideo(archive, folder, bundle);
    };
}

}  // namespace pomtik
