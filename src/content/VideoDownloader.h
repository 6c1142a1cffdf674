#pragma once
#include <string>

#include "content/BundleQueue.h"
#include "content/IVideoDownloader.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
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
// without a playable video ends in the error callback.
class VideoDownloader : public platform::ComponentOf<VideoDownloader>,
                        public IVideoDownloader,
                        public BundleQueue {
  public:
    static constexpr const char* VIDEO_SUFIX = "_video.m4v";
    static constexpr const char* VIDEO_SAVED_SUFIX = "_video.m4v";

    static VideoDownloader& instance();

    // Appends even when the bundle is queued already: it is fetched again.
    void StartDownload(const std::string& url, const std::string& bundle,
                       ProgressCallback onProgress, DownloadCallback onFinish,
                       DownloadCallback onError, DownloadCallback onCancel) override;
    void CancelDownload(const std::string& url) override;
    void CancelAllDownloads() override;

    // Deletes the bundle's downloaded video (and an archive a stopped run left
    // behind) from the data folder. Refused, changing nothing, while the
    // bundle waits or downloads; false as well when a file could not go.
    bool RemoveDownload(const std::string& bundle);
    // Hands a queued request's callbacks to a new receiver; for the running
    // request, progress reports go to it from the next poll on.
    void RebindView(const std::string& url, const std::string& bundle, ProgressCallback onProgress,
                    DownloadCallback onFinish, DownloadCallback onError, DownloadCallback onCancel);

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
    // The same, saying why it failed: BadBundle, or Storage when the video
    // did not fit on the disk.
    static platform::DownloadFailure UnpackVideo(const std::string& FileZipPath,
                                                 const std::string& OutputFolder,
                                                 const std::string& fileName);

    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    std::string ArchivePathFor(const std::string& bundle) const override;
    UnpackBundle UnpackerFor(const std::string& bundle) const override;
    bool EndsInFinish(const BundleOutcome& outcome) const override;

    static platform::Ref<VideoDownloader> _instance;
};

}  // namespace pomtik
