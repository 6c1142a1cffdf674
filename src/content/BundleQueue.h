#pragma once
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "content/BundleTransfer.h"
#include "content/Download.h"
#include "platform/core/Routine.h"
#include "platform/io/ResumableDownload.h"

namespace platform {
class Object;
}

namespace pomtik {

// The request queue both downloaders keep: requests keyed by bundle, fetched
// one at a time in request order through TransferBundle, the next one started
// at the first fixed step after the previous one's callback has run. A
// request ends in its finish callback only when its bundle arrived and
// unpacked whole: a bundle that is no valid archive, or lacks what it must
// hold, is a failed download, so no receiver marks as there what is not.
// A downloader derives from it (through BundleDownloader) and says where its
// archive goes and how it is unpacked.
class BundleQueue {
  public:
    // Absent until the first request; its head is the request being fetched.
    std::optional<std::deque<std::pair<std::string, Download>>> downloadQueue;
    bool isDownloading = false;
    ProgressCallback currentProgress;
    DownloadCallback currentFinish;
    DownloadCallback currentError;
    // Why the last request that ended failed (None when it succeeded); read by
    // the receiver in its callback, where a full disk shows another panel.
    platform::DownloadFailure lastFailure = platform::DownloadFailure::None;

    // True while the bundle waits or downloads, until its callback has run.
    bool IsInDownloadQueue(const std::string& bundle) const;

  protected:
    BundleQueue() = default;
    BundleQueue(const BundleQueue&) = default;
    BundleQueue& operator=(const BundleQueue&) = default;
    ~BundleQueue() = default;

    // Appends even when the bundle is queued already: it is fetched again.
    void Enqueue(Download download);
    // Hands the first queued request of the bundle the new callbacks; when it
    // is the head, the running fetch reports to them from its next poll on.
    // False when the bundle is not queued.
    bool Rebind(const std::string& bundle, ProgressCallback onProgress, DownloadCallback onFinish,
                DownloadCallback onError, DownloadCallback onCancel);
    // Whether the bundle's files may be deleted: never while it waits or
    // downloads, and never for a name that is not one plain file name (it
    // could reach outside the data folder).
    bool MayRemove(const std::string& bundle) const;
    // Starts fetching the head as a routine of `host`, unless a fetch runs
    // already or nothing waits.
    void StartNext(platform::Object& host);
    void RemoveHead();

    // Where the bundle's archive is written while it downloads.
    virtual std::string ArchivePathFor(const std::string& bundle) const = 0;

  private:
    // The unpack step for the bundle, made on the main thread and run on the
    // file worker.
    virtual UnpackBundle UnpackerFor(const std::string& bundle) const = 0;

    platform::Routine DownloadFile(Download download);
};

}  // namespace pomtik
