#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Completion.h"
#include "platform/core/Result.h"

namespace platform {

class HttpRequest;

// Why a download did not deliver its file.
enum class DownloadFailure {
    None,
    Offline,    // the device had no network, so nothing was tried
    Network,    // no connection, a reset, a stall, a body cut short
    Server,     // the server answered with an error status
    Storage,    // the disk (or the quota) is full
    BadBundle,  // the file arrived but is not what was asked for (set by the caller)
};

// How hard a download tries before it gives up.
struct RetryPolicy {
    // The wait before each retry; one retry per entry.
    std::vector<double> waits = {0.5, 2.0, 5.0};
    // A server's Retry-After shorter than this replaces the wait; a longer
    // one ends the download at once, as the server will not be back in time.
    double retryAfterLimit = 30.0;
    // Asked before every attempt; none means the network is always there.
    std::function<bool()> online;
};

// One file fetched over HTTP the way a careful download manager does it.
//
// While it is incomplete the file lives at `filePath` with a sidecar beside
// it (filePath + ".resume") naming the address, the validator the bytes were
// fetched under (the ETag, else Last-Modified) and how many there were. A
// later download of the same address into the same file continues with
// Range and If-Range; a server that answers with the whole file instead
// (no range support, or the file changed) replaces what was there. Once the
// file is whole the sidecar says so (bytes equal to the total the server
// sent), and a later download of the same address into it is done at once,
// asking nothing: whoever uses the file deletes it and the sidecar after.
// A 416 whose Content-Range gives the size the file has means the same.
//
// Transient failures (refused or reset connections, time-outs and stalls,
// 408, 429, 500, 502, 503 and 504) are retried after the policy's waits,
// each retry continuing where the last one stopped; other failures end the
// download at once. A permanent failure or a full disk deletes the partial
// file; a transient one keeps it for next time when it can be continued.
//
// Moved forward by update(), on the main thread, on the app's clock. The
// transfers run on HttpClient's thread; what they report, and the record
// made when a body starts, change only in HttpClient::poll(), so update()
// sees each attempt as of the last poll.
class ResumableDownload {
  public:
    ResumableDownload(std::string url, std::string filePath, RetryPolicy policy = {});
    ~ResumableDownload();
    ResumableDownload(const ResumableDownload&) = delete;
    ResumableDownload& operator=(const ResumableDownload&) = delete;

    void update();

    bool isDone() const { return done_; }
    bool succeeded() const { return done_ && outcome_; }
    // Once done: nothing, or why not, of kind Offline, Network, Server or
    // NoRoom. The same as failure() and error(), as one value.
    const Status& outcome() const { return outcome_; }
    // The same outcome for a routine to await. Only update() moves the
    // download on, so the awaiting routine calls it once a frame:
    //   auto fetched = download->finished().eachFrame(moveOn);
    // A download dropped while running ends it as Cancelled.
    Completion<void> finished() const { return finished_.completion(); }
    DownloadFailure failure() const;
    // Empty while running and after success.
    std::string error() const { return outcome_ ? std::string() : outcome_.error().message; }

    // The bytes in the file over the whole file's size, 0..1, so a continued
    // download starts where the last one stopped; 0 while the size is unknown.
    float progress() const { return progress_; }
    int attempts() const { return attempts_; }

    static std::string sidecarPath(const std::string& filePath);
    // Deletes the file and its sidecar.
    static void discard(const std::string& filePath);

    // For start-up: deletes the partial downloads in `folder` (files named
    // *.zip, with or without a sidecar) that have not been written to for
    // `age`, with their sidecars, sidecars left without a file, and what
    // interrupted writes left behind (*.part, *.checking, *.tmp-* files and
    // *.unpacking folders), and empty files no sidecar speaks for; how many
    // partial downloads went.
    static int deleteStalePartials(const std::string& folder, std::chrono::seconds age);

    struct Partial {
        std::string name;  // the file's name without ".zip"
        std::uint64_t bytes = 0;
        // The whole file's size as its sidecar records it; 0 when unknown.
        std::uint64_t total = 0;
    };
    // The partial downloads in `folder`, by name; an empty file no sidecar
    // speaks for is none.
    static std::vector<Partial> partials(const std::string& folder);

  private:
    void startAttempt();
    void attemptEnded();
    void keepForNextTime(const HttpRequest& request);
    void completed();
    void fail(ErrorKind kind, std::string error);
    void noteProgress();

    std::string url_;
    std::string filePath_;
    RetryPolicy policy_;
    std::shared_ptr<HttpRequest> request_;
    std::string validator_;
    std::uint64_t knownTotal_ = 0;
    double retryAt_ = 0;
    int attempts_ = 0;
    std::size_t retriesUsed_ = 0;
    bool restartedFromZero_ = false;
    bool done_ = false;
    Status outcome_;
    float progress_ = 0;
    Completer<void> finished_;
};

}  // namespace platform
