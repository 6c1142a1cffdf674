#pragma once
#include <string>

#include "content/BundleDownloader.h"
#include "content/IVideoDownloader.h"
#include "platform/io/ResumableDownload.h"

namespace pomtik {

// Fetches episode bundles one at a time, in request order, into the data
// folder, unpacks the episode's video and calls the receiver back on the main
// thread. Lives on a host object of its own that survives scene changes, so a
// download keeps running while the child moves on.
//
// The archive is bundle + ".zip" while it downloads, continued after a cut
// or a restart of the app and retried through short failures (see
// TransferBundle); the video is bundle + "_video.m4v". Unpacking runs on the
// background worker and writes under a temporary name first, and the video
// takes its name only once it opens and its first picture decodes, so a
// half-written or broken video is never taken for a downloaded one. The
// bundle writes that one video and nothing else: any other entry is
// skipped, and an archive with an entry that could land anywhere else, or
// that claims far more bytes than it holds, is refused whole. The next
// request starts only after the callback has run (see BundleQueue); a bundle
// without a playable video ends in the error callback. instance(), the
// requests, RebindView, removal and the rule for misuse are
// BundleDownloader's.
class VideoDownloader : public BundleDownloader<VideoDownloader> {
  public:
    // Its host object's name.
    static constexpr const char* kName = "VideoDownloader";
    static constexpr const char* VIDEO_SUFIX = "_video.m4v";
    static constexpr const char* VIDEO_SAVED_SUFIX = "_video.m4v";

    static std::string ResolveZipPath(const std::string& bundle, const std::string& prefix);
    static std::string ResolveVideoPath(const std::string& bundle);

    // Writes the entry fileName + "/" + fileName + "_video.m4v" of the archive
    // as OutputFolder / fileName + "_video.m4v", then deletes the archive
    // whatever happened. False when the archive cannot be read or is refused,
    // lacks that entry, the entry is not a video that plays or it cannot be
    // written.
    // Touches no app state, so it may run on the background worker.
    static bool ExtractZipContent(const std::string& FileZipPath, const std::string& OutputFolder,
                                  const std::string& fileName);
    // The same, saying why it failed: NoRoom when the video did not fit on
    // the disk.
    static platform::Status UnpackVideo(const std::string& FileZipPath,
                                        const std::string& OutputFolder,
                                        const std::string& fileName);

  private:
    std::string ArchivePathFor(const std::string& bundle) const override;
    UnpackBundle UnpackerFor(const std::string& bundle) const override;
    // The episode's video.
    bool RemoveUnpacked(const std::string& bundle) const override;
};

}  // namespace pomtik
