#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/io/HttpRequest.h"

namespace platform {

// HTTP downloads. Transfers run on one thread of the client's own (libcurl's
// multi interface), so a download goes as fast as the network and the disk
// allow whatever the frame rate; what a request reports changes only inside
// poll(), which the frame loop calls once per frame. Redirects are followed
// and server certificates are verified.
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

    // Brings every running request's report up to date (bytes received,
    // done, errors) without blocking.
    void poll();

    // Sleeps until a running transfer has moved since the last poll() or
    // `milliseconds` pass, whichever is first; returns at once when nothing
    // runs. For loops that have nothing else to do (tests, tools), never for
    // the frame loop.
    void waitForActivity(int milliseconds);

    // Both apply to requests started afterwards.
    void setStallLimitSeconds(long seconds);
    long stallLimitSeconds() const { return stallLimitSeconds_; }
    // What requests call themselves to servers; none is sent while empty.
    void setUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }
    const std::string& userAgent() const { return userAgent_; }

    int runningCount() const { return running_; }

  private:
    friend class HttpRequest;
    HttpClient();
    ~HttpClient() = delete;  // lives as long as the process
    // Takes a running request's transfer off the transfer thread and waits
    // until that thread no longer touches it.
    void remove(HttpRequest& request);
    void transfer();

    void* multi_ = nullptr;  // CURLM*, used by the transfer thread only
    long stallLimitSeconds_ = 30;
    std::string userAgent_;
    int running_ = 0;
    std::vector<HttpRequest*> runningRequests_;  // the main thread's list

    // Shared with the transfer thread.
    std::mutex mutex_;
    std::condition_variable removedOrMoved_;
    std::vector<void*> toAdd_, toRemove_;  // CURL*
    std::uint64_t removals_ = 0;           // removal batches the thread has done
    std::uint64_t activity_ = 0;           // transfer steps the thread has taken
    std::uint64_t activitySeen_ = 0;       // main thread: activity_ at the last poll()
    std::thread thread_;
};

}  // namespace platform
