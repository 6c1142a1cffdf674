#include "platform/io/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Large enough that a fast download costs few system calls, small enough
// that memory stays flat however large the file and however many run.
constexpr long kReceiveBufferSize = 1 << 20;
constexpr std::size_t kFileBufferSize = 1 << 20;

}  // namespace

HttpClient& HttpClient::instance() {
    static HttpClient* client = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new HttpClient();
    }();
    return *client;
}

HttpClient::HttpClient() : multi_(curl_multi_init()) {
    if (multi_)
        thread_ = std::thread([this] { transfer(); });
}

// The transfer thread: adds and removes handles as the main thread asks,
// moves every transfer forward and marks the finished ones for poll().
void HttpClient::transfer() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            for (void* easy : toAdd_)
                curl_multi_add_handle(multi, static_cast<CURL*>(easy));
            toAdd_.clear();
            if (!toRemove_.empty()) {
                for (void* easy : toRemove_)
                    curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
                toRemove_.clear();
                ++removals_;
                removedOrMoved_.notify_all();
            }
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
            curl_multi_remove_handle(multi, easy);
            auto* request = reinterpret_cast<HttpRequest*>(owner);
            request->curlResult_ = result;
            request->finished_.store(true, std::memory_order_release);
        }
        {
            std::lock_guard lock(mutex_);
            ++activity_;
            removedOrMoved_.notify_all();
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, const std::string& filePath) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(url, filePath));

    request->file_ = std::fopen(filePath.c_str(), "wb");
    if (!request->file_) {
        request->fail("cannot write " + filePath + ": " + std::strerror(errno));
        return request;
    }
    request->fileBuffer_ = std::make_unique<char[]>(kFileBufferSize);
    std::setvbuf(request->file_, request->fileBuffer_.get(), _IOFBF, kFileBufferSize);

    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        if (easy)
            curl_easy_cleanup(easy);
        request->fail("cannot start a transfer");
        return request;
    }
    request->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->curlError_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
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

    {
        std::lock_guard lock(mutex_);
        toAdd_.push_back(easy);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    runningRequests_.push_back(request.get());
    ++running_;
    return request;
}

void HttpClient::poll() {
    if (running_ == 0)
        return;
    {
        std::lock_guard lock(mutex_);
        activitySeen_ = activity_;
    }
    // A copy: finishing a request may not change the list under the loop.
    const std::vector<HttpRequest*> requests = runningRequests_;
    for (HttpRequest* request : requests) {
        const bool finished = request->finished_.load(std::memory_order_acquire);
        request->bytesReceived_ = request->received_.load(std::memory_order_relaxed);
        request->contentLength_ = request->announced_.load(std::memory_order_relaxed);
        if (!finished)
            continue;
        std::erase(runningRequests_, request);
        --running_;
        request->finish(request->curlResult_);
    }
}

void HttpClient::waitForActivity(int milliseconds) {
    if (running_ == 0)
        return;
    std::unique_lock lock(mutex_);
    removedOrMoved_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return activity_ != activitySeen_; });
}

void HttpClient::setStallLimitSeconds(long seconds) {
    stallLimitSeconds_ = seconds;
}

void HttpClient::remove(HttpRequest& request) {
    {
        std::unique_lock lock(mutex_);
        const std::uint64_t before = removals_;
        toRemove_.push_back(request.easy_);
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
        removedOrMoved_.wait(lock, [&] { return removals_ != before; });
    }
    std::erase(runningRequests_, &request);
    --running_;
}

}  // namespace platform
