#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Singleton.h"
#include "platform/io/HttpRequest.h"

namespace platform {

// How a range request continues a file that already holds the first
// `keptBytes` of the body. Only a body that belongs in the file is written:
// a 206 that starts exactly at `keptBytes` is appended after them, a 200 (the
// server ignored the range, or `ifRange` no longer matches) replaces the file
// from its start, and any other answer leaves the file as it was, its body
// discarded. With `keptBytes` 0 no range is asked for.
struct HttpRange {
    std::uint64_t keptBytes = 0;
    // The validator (ETag or Last-Modified) the kept bytes were fetched under.
    std::string ifRange;
    // Runs once the answer is known to go into the file, before its first
    // byte is written (so a record of what the file holds can be made first).
    std::function<void(const HttpRequest&)> onBodyStart;
};

// HTTP downloads without a thread of their own: transfers move forward only
// inside poll(), which the frame loop calls once per frame (libcurl's multi
// interface). Redirects are followed and server certificates are verified.
//
// A transfer that receives no byte for the stall limit (30 s unless changed)
// ends as a network error; the same limit bounds connecting.
class HttpClient {
  public:
    static HttpClient& instance();

    // Starts a GET of `url` with its body streamed into `filePath` (see
    // HttpRequest for what the file holds). Never empty: a request that
    // cannot start comes back already done, as a network error.
    std::shared_ptr<HttpRequest> get(const std::string& url, const std::string& filePath);
    // The same, continuing a file (see HttpRange); the file is not touched
    // before the answer's headers have arrived.
    std::shared_ptr<HttpRequest> getRange(const std::string& url, const std::string& filePath,
                                          HttpRange range);

    // Moves every running transfer forward without blocking.
    void poll();

    // Sleeps until a running transfer has something to do or `milliseconds`
    // pass, whichever is first; returns at once when nothing runs. For loops
    // that have nothing else to do (tests, tools), never for the frame loop.
    void waitForActivity(int milliseconds);

    // Both apply to requests started afterwards.
    void setStallLimitSeconds(long seconds);
    long stallLimitSeconds() const { return stallLimitSeconds_; }
    // What requests call themselves to servers; none is sent while empty.
    void setUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }
    const std::string& userAgent() const { return userAgent_; }

    int runningCount() const { return running_; }

  private:
    friend HttpClient& singleton<HttpClient>();
    friend class HttpRequest;
    HttpClient();
    ~HttpClient() = delete;  // lives as long as the process
    void remove(HttpRequest& request);
    std::shared_ptr<HttpRequest> start(std::shared_ptr<HttpRequest> request, void* headers);

    void* multi_ = nullptr;  // CURLM*
    long stallLimitSeconds_ = 30;
    std::string userAgent_;
    int running_ = 0;
    std::vector<HttpRequest*> transfers_;  // those running, to watch for stalls
};

}  // namespace platform
