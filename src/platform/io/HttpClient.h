#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Services.h"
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
    // Runs once the answer is known to go into the file (the file is already
    // opened, and emptied for a 200), before its first byte is written, so a
    // record of what the file holds can be made first. Like every other
    // report it runs inside poll(), on the main thread; the transfer waits
    // for it.
    std::function<void(const HttpRequest&)> onBodyStart;
};

// HTTP downloads. The transfers run on one thread of the client's own
// (libcurl's multi interface), so a download goes as fast as the network and
// the disk allow whatever the frame rate, and the body is written to disk
// off the main thread. What callers can see of a request (progress, status,
// headers, the end and its error, onBodyStart) changes only inside poll(),
// which the frame loop calls once per frame: a frame reads one consistent
// picture, and a run on the app's clock sees the same kinds of changes at
// the same places in its frames. Redirects are followed and server
// certificates are verified.
//
// A transfer that receives no byte for the stall limit (30 s unless changed)
// ends as a network error; the same limit bounds connecting.
//
// The thread starts with the first request, so a run that downloads nothing
// (offline, say) never has one. When the process exits it is stopped before
// the other teardown: running transfers are left where they are, their files
// holding what arrived.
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

    // Brings every running request's report up to date with what its
    // transfer has done since the last poll() and runs the callbacks that
    // are due, without blocking.
    void poll();

    // Sleeps until a running transfer has something new to report or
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

    // Requests started and not yet reported done by poll() (nor aborted).
    int runningCount() const { return static_cast<int>(requests_.size()); }

  private:
    friend HttpClient& singleton<HttpClient>();
    friend class HttpRequest;
    HttpClient();
    ~HttpClient() = delete;  // lives as long as the process
    std::shared_ptr<HttpRequest> start(std::shared_ptr<HttpRequest> request, void* headers);
    bool startThread();
    static void stopAtExit();
    // Takes a running request off the transfer thread; once it returns, that
    // thread touches neither the request nor its file again.
    void remove(HttpRequest& request);

    // The transfer thread.
    void transfer();
    void takeOff(HttpRequest& request, int curlResult, bool stalled);
    void ended(HttpRequest& request, int curlResult, bool stalled);
    void noteActivity();

    // The main thread's.
    void* multi_ = nullptr;  // CURLM*; only the transfer thread drives it
    long stallLimitSeconds_ = 30;
    std::string userAgent_;
    std::vector<HttpRequest*> requests_;  // those not yet reported done
    std::thread thread_;
    bool threadStarted_ = false;
    long threadProcess_ = 0;  // the process the thread runs in

    // The transfer thread's alone.
    std::vector<HttpRequest*> transfers_;  // those in the multi handle

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HttpRequest*> toAdd_, toRemove_, toResume_;
    std::uint64_t removals_ = 0;      // batches of toRemove_ the thread has taken off
    std::uint64_t activity_ = 0;      // bumped whenever there is something new for poll()
    std::uint64_t activitySeen_ = 0;  // activity_ as of the last poll()
    bool stopping_ = false;
    bool stopped_ = false;
};

}  // namespace platform
