#include "platform/io/HttpClient.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/core/Services.h"

namespace platform {
namespace {

// The most libcurl reads from a socket at once (it hands the bytes on to
// write() 16 KiB at a time whatever this is). Large enough that a fast
// download costs few system calls, small enough that memory stays flat
// however many transfers run.
constexpr long kReceiveBufferSize = 1 << 20;
// How often the transfer thread looks for stalls while transfers run.
constexpr int kStallCheckMilliseconds = 100;

}  // namespace

HttpClient& HttpClient::instance() {
    return singleton<HttpClient>();
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, const std::string& filePath) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(url, filePath));
    request->file_ = std::fopen(filePath.c_str(), "wb");
    if (!request->file_) {
        request->noteWriteFailure(errno);
        request->fail("cannot write " + filePath + ": " + std::strerror(errno));
        return request;
    }
    request->useFileBuffer();
    return start(std::move(request), nullptr);
}

std::shared_ptr<HttpRequest> HttpClient::getRange(const std::string& url,
                                                  const std::string& filePath, HttpRange range) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(url, filePath));
    request->rangeMode_ = true;
    request->keptBytes_ = range.keptBytes;
    request->onBodyStart_ = std::move(range.onBodyStart);
    curl_slist* headers = nullptr;
    if (range.keptBytes > 0) {
        headers = curl_slist_append(
            headers, ("Range: bytes=" + std::to_string(range.keptBytes) + "-").c_str());
        if (!range.ifRange.empty())
            headers = curl_slist_append(headers, ("If-Range: " + range.ifRange).c_str());
    }
    return start(std::move(request), headers);
}

std::shared_ptr<HttpRequest> HttpClient::start(std::shared_ptr<HttpRequest> request,
                                               void* headers) {
    CURL* easy = curl_easy_init();
    if (!easy || !multi_ || !startThread()) {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(static_cast<curl_slist*>(headers));
        request->fail("cannot start a transfer");
        return request;
    }
    request->easy_ = easy;
    request->requestHeaders_ = headers;
    request->stallLimitSeconds_ = stallLimitSeconds_;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->curlError_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::headerLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    if (headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headers));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallLimitSeconds_);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, stallLimitSeconds_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (!userAgent_.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent_.c_str());

    request->lastActivity_ = std::chrono::steady_clock::now();
    requests_.push_back(request.get());
    {
        std::lock_guard lock(mutex_);
        toAdd_.push_back(request.get());
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return request;
}

bool HttpClient::startThread() {
    if (threadStarted_)
        return true;
    try {
        thread_ = std::thread([this] { transfer(); });
    } catch (const std::system_error&) {
        return false;
    }
    threadStarted_ = true;
    threadProcess_ = ::getpid();
    std::atexit(&HttpClient::stopAtExit);
    return true;
}

// Before the rest of the process is torn down, so the thread never writes
// through a stream or into memory that teardown is freeing.
void HttpClient::stopAtExit() {
    HttpClient& client = instance();
    // A forked child that exits has no such thread to stop.
    if (::getpid() != client.threadProcess_)
        return;
    {
        std::lock_guard lock(client.mutex_);
        client.stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(client.multi_));
    client.thread_.join();
    std::lock_guard lock(client.mutex_);
    client.stopped_ = true;
    client.changed_.notify_all();
}

void HttpClient::transfer() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<HttpRequest*> resumes;
    for (;;) {
        resumes.clear();
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            for (HttpRequest* request : toAdd_) {
                if (curl_multi_add_handle(multi, static_cast<CURL*>(request->easy_)) == CURLM_OK)
                    transfers_.push_back(request);
                else
                    ended(*request, CURLE_FAILED_INIT, false);
            }
            toAdd_.clear();
            if (!toRemove_.empty()) {
                for (HttpRequest* request : toRemove_) {
                    curl_multi_remove_handle(multi, static_cast<CURL*>(request->easy_));
                    std::erase(transfers_, request);
                    std::erase(toResume_, request);
                }
                toRemove_.clear();
                ++removals_;
                changed_.notify_all();
            }
            resumes.swap(toResume_);
        }
        // Outside the lock: resuming hands libcurl's held bytes to write()
        // at once, and that takes the lock.
        for (HttpRequest* request : resumes) {
            // It may have ended while it waited (the connection closed, say):
            // then it is poll()'s to report, with the result it ended with.
            if (std::find(transfers_.begin(), transfers_.end(), request) == transfers_.end())
                continue;
            request->waitingForBodyStart_ = false;
            request->lastActivity_ = std::chrono::steady_clock::now();
            const CURLcode resumed =
                curl_easy_pause(static_cast<CURL*>(request->easy_), CURLPAUSE_CONT);
            if (resumed != CURLE_OK)  // the held bytes could not be written
                takeOff(*request, resumed, false);
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;  // invalid after removing the handle
            char* owner = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
            takeOff(*reinterpret_cast<HttpRequest*>(owner), result, false);
        }
        // libcurl's own low-speed check averages over several seconds, so a
        // body that stops after a quick start would run on past the limit.
        // A transfer waiting for poll() to run onBodyStart is not stalled.
        const auto now = std::chrono::steady_clock::now();
        for (HttpRequest* request : std::vector<HttpRequest*>(transfers_)) {
            request->flushWhenResting(now);
            if (request->waitingForBodyStart_ ||
                now - request->lastActivity_ <= std::chrono::seconds(request->stallLimitSeconds_))
                continue;
            takeOff(*request, CURLE_OPERATION_TIMEDOUT, true);
        }
        // With nothing to move it sleeps until woken (a new request, the exit).
        curl_multi_poll(multi, nullptr, 0, transfers_.empty() ? 60000 : kStallCheckMilliseconds,
                        nullptr);
    }
}

// On the transfer thread: the transfer is over, its file closed here, off
// the main thread, and handed to poll() to report.
void HttpClient::takeOff(HttpRequest& request, int curlResult, bool stalled) {
    // libcurl can end a transfer that is held with bytes in hand (the server
    // closed the connection meanwhile) without handing them over: the file
    // lacks them, so this is a cut, never a success.
    if (request.waitingForBodyStart_ && request.heldBytes_ > 0 && curlResult == CURLE_OK)
        curlResult = CURLE_PARTIAL_FILE;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
    std::erase(transfers_, &request);
    request.fileClosedOk_ = request.closeFile();
    request.closeErrno_ = errno;
    std::lock_guard lock(mutex_);
    ended(request, curlResult, stalled);
}

// Under the lock, on the transfer thread.
void HttpClient::ended(HttpRequest& request, int curlResult, bool stalled) {
    request.shared_.ended = true;
    request.shared_.stalled = stalled;
    request.shared_.curlResult = curlResult;
    noteActivity();
}

// Under the lock.
void HttpClient::noteActivity() {
    ++activity_;
    changed_.notify_all();
}

void HttpClient::poll() {
    if (requests_.empty())
        return;
    std::vector<HttpRequest*> bodyStarts;
    std::vector<HttpRequest*> ends;
    {
        std::lock_guard lock(mutex_);
        activitySeen_ = activity_;
        for (HttpRequest* request : requests_) {
            HttpRequest::Shared& shared = request->shared_;
            request->bytesReceived_ = shared.bytes;
            request->statusCode_ = shared.status;
            request->bodyOffset_ = shared.bodyOffset;
            request->announcedTotal_ = shared.total;
            if (shared.headersChanged) {
                request->headers_ = shared.headers;
                shared.headersChanged = false;
            }
            if (shared.ended)
                ends.push_back(request);
            else if (shared.bodyStartDue && !request->bodyStartRun_)
                bodyStarts.push_back(request);
        }
    }
    // A callback may drop other requests; only those still here are touched.
    const auto stillHere = [this](HttpRequest* request) {
        return std::find(requests_.begin(), requests_.end(), request) != requests_.end();
    };
    for (HttpRequest* request : bodyStarts) {
        if (!stillHere(request))
            continue;
        request->bodyStartRun_ = true;
        request->onBodyStart_(*request);
        if (!stillHere(request))
            continue;
        {
            std::lock_guard lock(mutex_);
            toResume_.push_back(request);
        }
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    for (HttpRequest* request : ends) {
        if (!stillHere(request))
            continue;
        std::erase(requests_, request);
        request->finish();
    }
}

void HttpClient::waitForActivity(int milliseconds) {
    if (requests_.empty())
        return;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return activity_ != activitySeen_; });
}

void HttpClient::setStallLimitSeconds(long seconds) {
    stallLimitSeconds_ = seconds;
}

void HttpClient::remove(HttpRequest& request) {
    std::erase(requests_, &request);
    request.cancelled_.store(true, std::memory_order_release);
    std::unique_lock lock(mutex_);
    if (request.shared_.ended)
        return;  // the thread has let go of it already
    if (std::erase(toAdd_, &request) > 0)
        return;  // never reached the thread
    if (stopped_) {
        // The process is exiting and the thread is gone: the multi handle is
        // this thread's now.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
        return;
    }
    const std::uint64_t before = removals_;
    toRemove_.push_back(&request);
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    changed_.wait(lock, [&] { return removals_ != before || stopped_; });
    if (removals_ == before)  // stopped before it got to it
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
}

}  // namespace platform
