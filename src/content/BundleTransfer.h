#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Routine.h"
#include "platform/io/ResumableDownload.h"

namespace pomtik {

// What became of one bundle: fetched, unpacked and checked, or why not.
struct BundleOutcome {
    bool done = false;
    platform::DownloadFailure failure = platform::DownloadFailure::None;
    bool succeeded() const { return done && failure == platform::DownloadFailure::None; }
};

// Unpacks the archive at the given path and checks what it unpacked: done
// only when the bundle is in place, complete and usable, else the error, of
// kind NoRoom when the disk filled up (the download fails as Storage) and of
// any other kind when the bundle is of no use (BadBundle). Runs on the file
// worker, so it touches no app state. It must delete the archive, whatever
// happens.
using UnpackBundle = std::function<platform::Status(const std::string& archivePath)>;

// An unpacking's failure as the download reports it: NoRoom when it stopped
// for want of room (a full disk, a quota or a file size limit, or less room
// left in `folder` than the `stillNeeded` bytes still to write), else as it
// was. An archive refused before anything was written stays Unsafe.
platform::Error UnpackFailure(const platform::Error& error, const std::string& folder,
                              std::uint64_t stillNeeded);

// The most bytes a bundle's entries may unpack to, for an archive of
// `archivePath`'s size. Pictures, sounds and videos hardly compress, so an
// archive that claims far more than its own size is a zip bomb, refused
// before it fills the disk.
std::uint64_t UnpackByteLimit(const std::string& archivePath);

// Logs, in one line, the entries of a bundle that are no part of it and
// were not written.
void LogSkippedEntries(const std::string& bundle, const std::vector<std::string>& skipped);

// The part of a download that both downloaders share: the archive fetched
// into `archivePath` with resume and retries (ResumableDownload, nothing
// tried when the device is offline), its progress passed to `report` once a
// frame, then `unpack` run on the file worker. `outcome` is filled in when
// the routine ends; nothing else is called back.
platform::Routine TransferBundle(std::string url, std::string archivePath,
                                 std::function<void(float)> report, UnpackBundle unpack,
                                 std::shared_ptr<BundleOutcome> outcome);

// Transient failures retried after 0.5 s, 2 s and 5 s while the device has a
// network.
platform::RetryPolicy BundleRetryPolicy();

}  // namespace pomtik
