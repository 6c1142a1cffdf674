#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Completion.h"
#include "platform/core/Result.h"

namespace platform {

class HttpClient;

// One GET whose body goes straight into a file. Made by HttpClient::get();
// the transfer runs on the client's thread, what the getters below report
// changes only when HttpClient::poll() runs, and the owner reads them,
// typically once per frame.
//
// The file at filePath() is created (or emptied) when the request starts and
// then holds exactly the bytes of the final response body received so far,
// redirect bodies excluded. It is only a complete download when isDone() and
// neither error flag is set: after an HTTP error it holds the server's error
// page, after a network error whatever arrived before the failure. The file
// is left in place in every case; callers decide what to do with it.
//
// A request made with HttpClient::getRange() treats the file differently:
// see HttpRange.
//
// Dropping the last reference to a running request aborts it; no byte is
// written to the file after that (or abort()) returns, so the file may be
// deleted or reused at once. All calls are for the main thread.
class HttpRequest {
  public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const { return url_; }
    const std::string& filePath() const { return filePath_; }

    bool isDone() const { return done_; }
    // The transfer itself failed: no connection, no byte for the stall limit,
    // a body cut short, a certificate that does not verify, the file could
    // not be written, or abort().
    bool isNetworkError() const { return networkError_; }
    // The server answered with a status of 400 or above.
    bool isHttpError() const { return statusCode_ >= 400; }
    bool succeeded() const { return done_ && !isNetworkError() && !isHttpError(); }

    // The final response's status (after redirects); 0 until its body starts.
    long statusCode() const { return statusCode_; }
    // Why it failed, empty while running and after success.
    const std::string& error() const { return error_; }
    // Once done: nothing, or the failure as a value. Server for an error
    // status, NoRoom when the file could not be written for want of room,
    // another system kind when it could not be written otherwise, and
    // Network for the rest (no connection, a stall, a body cut short,
    // abort()). Asking before isDone() is a programmer error (std::logic_error).
    Status outcome() const;
    // The same outcome for a routine to await: it resumes in the poll()
    // frame the request ends in (at once when it has ended already). A
    // request dropped while running ends it as Cancelled.
    Completion<void> finished() const { return finished_.completion(); }

    // Bytes received over the size the server announced, 0..1; 0 while the
    // size is unknown, 1 once done without error. For a range request, the
    // bytes kept from before count as received.
    float progress() const;
    // Of this response's body; for a range request see bytesInFile().
    std::uint64_t bytesReceived() const { return bytesReceived_; }

    // Range requests: where this response's body starts in the file (the
    // kept bytes for a 206, 0 for a 200) and how long the whole file is,
    // 0 while unknown.
    std::uint64_t bodyOffset() const { return bodyOffset_; }
    std::uint64_t bytesInFile() const { return bodyOffset_ + bytesReceived_; }
    std::uint64_t totalBytes() const;

    // A header of the final response, empty when it has none (name in any case).
    std::string header(const std::string& name) const;
    // The server's Retry-After, in seconds, when it sent one.
    std::optional<double> retryAfterSeconds() const { return retryAfter_; }
    // libcurl's result for the transfer (CURLE_OK is 0); -1 while running or
    // when it never started.
    int transferResult() const { return transferResult_; }
    // The file could not be written because the disk (or the quota) is full.
    bool isStorageFull() const { return storageFull_; }

    // Stops the transfer now; it ends as a network error. No effect once done.
    void abort();

  private:
    friend class HttpClient;
    HttpRequest(std::string url, std::string filePath);

    // What a kill may lose of a body that arrived: at most this much is held
    // in memory before it is written to the file, and only while bytes keep
    // coming; a body that rests for kFlushAfterRest is written out whole.
    static constexpr std::size_t kFileBufferSize = 64 << 10;
    static constexpr std::chrono::milliseconds kFlushAfterRest{500};

    // Where a range request's body goes, once its headers are in.
    enum class Body { Written, Discarded, Refused };

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t headerLine(char* data, std::size_t size, std::size_t count, void* self);
    Body openRangeTarget();
    void report(std::size_t written);
    void useFileBuffer();
    void noteWriteFailure(int error);
    void finish();
    void fail(std::string error);
    bool closeFile();
    void release();
    // On the client's thread: the held bytes written out once the body has
    // rested (a slow network, a server holding the line).
    void flushWhenResting(std::chrono::steady_clock::time_point now);

    std::string url_;
    std::string filePath_;
    void* easy_ = nullptr;            // CURL*, kept out of this header
    void* requestHeaders_ = nullptr;  // curl_slist*
    bool rangeMode_ = false;
    std::uint64_t keptBytes_ = 0;
    long stallLimitSeconds_ = 30;
    std::function<void(const HttpRequest&)> onBodyStart_;

    // What the getters report: the main thread's, set by poll().
    bool done_ = false;
    bool networkError_ = false;
    ErrorKind errorKind_ = ErrorKind::Network;  // of a network error
    long statusCode_ = 0;
    std::string error_;
    std::uint64_t bytesReceived_ = 0;
    std::uint64_t bodyOffset_ = 0;
    std::uint64_t announcedTotal_ = 0;
    std::string headers_;  // of the final response, "name: value\r\n" each
    std::optional<double> retryAfter_;
    int transferResult_ = -1;
    bool storageFull_ = false;
    bool bodyStartRun_ = false;
    Completer<void> finished_;

    // The transfer's own: touched by the client's thread while the transfer
    // is in its hands, and by the main thread only before and after that.
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> fileBuffer_;
    bool unflushed_ = false;
    char curlError_[256] = {};
    std::string receivedHeaders_;
    bool rangeTargetChosen_ = false;
    bool discardBody_ = false;
    bool rangeMismatch_ = false;
    bool waitingForBodyStart_ = false;
    std::size_t heldBytes_ = 0;  // what libcurl holds while the transfer waits
    bool bodyReported_ = false;
    std::uint64_t fileOffset_ = 0;
    std::uint64_t fileTotal_ = 0;
    // Set by the main thread when it takes the transfer back, so that not
    // one more byte is written while the client's thread is told.
    std::atomic<bool> cancelled_{false};
    bool fileClosedOk_ = true;
    int closeErrno_ = 0;
    int writeErrno_ = 0;
    bool writeStorageFull_ = false;
    std::chrono::steady_clock::time_point lastActivity_;

    // Handed from the transfer thread to poll(), under the client's lock.
    struct Shared {
        std::uint64_t bytes = 0;
        long status = 0;
        std::uint64_t bodyOffset = 0;
        std::uint64_t total = 0;
        std::string headers;
        bool headersChanged = false;
        bool bodyStartDue = false;  // the transfer waits for onBodyStart
        bool ended = false;
        bool stalled = false;
        int curlResult = -1;
    } shared_;
};

}  // namespace platform
