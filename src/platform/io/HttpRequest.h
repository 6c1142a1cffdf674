#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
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
// Dropping the last reference to a running request aborts it. All calls are
// for the main thread; the transfer itself runs on the client's thread.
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
    // size is unknown, 1 once done without error.
    float progress() const;
    std::uint64_t bytesReceived() const { return bytesReceived_; }

    // Stops the transfer now; it ends as a network error. No effect once done.
    void abort();

  private:
    friend class HttpClient;
    HttpRequest(std::string url, std::string filePath);

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self);
    void finish(int curlResult);
    void fail(std::string error);
    bool closeFile();
    void release();

    std::string url_;
    std::string filePath_;
    void* easy_ = nullptr;  // CURL*, kept out of this header
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> fileBuffer_;
    bool done_ = false;
    bool networkError_ = false;
    long statusCode_ = 0;
    std::string error_;
    std::uint64_t bytesReceived_ = 0;
    std::int64_t contentLength_ = -1;  // as of the last poll(); -1 while unknown
    char curlError_[256] = {};

    // Written by the transfer thread, read by poll().
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::int64_t> announced_{-1};
    std::atomic<bool> finished_{false};
    int curlResult_ = 0;  // valid once finished_
};

}  // namespace platform
