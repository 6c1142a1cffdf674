#pragma once
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Singleton.h"
#include "platform/io/HttpRequest.h"

namespace platform {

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

    void* multi_ = nullptr;  // CURLM*
    long stallLimitSeconds_ = 30;
    std::string userAgent_;
    int running_ = 0;
};

}  // namespace platform
