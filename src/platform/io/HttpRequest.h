#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class HttpClient;

// One GET whose body goes straight into a file. Made by HttpClient::get();
// the client moves it forward each time poll() runs, and the owner reads the
// flags below, typically once per frame.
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
// Dropping the last reference to a running request aborts it. All calls are
// for the main thread.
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

    // The final response's status (after redirects); 0 until headers arrive.
    long statusCode() const { return statusCode_; }
    // Why it failed, empty while running and after success.
    const std::string& error() const { return error_; }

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

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t headerLine(char* data, std::size_t size, std::size_t count, void* self);
    bool openRangeTarget();
    void noteWriteFailure(int error);
    void stalled(long seconds);
    void finish(int curlResult);
    void fail(std::string error);
    bool closeFile();
    void release();

    std::string url_;
    std::string filePath_;
    void* easy_ = nullptr;            // CURL*, kept out of this header
    void* requestHeaders_ = nullptr;  // curl_slist*
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> fileBuffer_;
    bool done_ = false;
    bool networkError_ = false;
    long statusCode_ = 0;
    std::string error_;
    std::uint64_t bytesReceived_ = 0;
    char curlError_[256] = {};

    // Range requests.
    bool rangeMode_ = false;
    bool rangeTargetChosen_ = false;
    bool discardBody_ = false;
    std::uint64_t keptBytes_ = 0;
    std::uint64_t bodyOffset_ = 0;
    std::uint64_t announcedTotal_ = 0;
    std::function<void(const HttpRequest&)> onBodyStart_;
    std::string headers_;  // of the final response, "name: value\r\n" each
    std::optional<double> retryAfter_;
    int transferResult_ = -1;
    bool storageFull_ = false;
    bool rangeMismatch_ = false;
    int writeErrno_ = 0;
    std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace platform
