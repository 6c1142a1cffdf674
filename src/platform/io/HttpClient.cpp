#include "platform/io/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/core/Singleton.h"

namespace platform {
namespace {

// libcurl reads up to a hundred of these in one poll, all written to disk on
// the main thread, so this also bounds the work one frame does on a fast link.
constexpr long kReceiveBufferSize = 64 * 1024;
constexpr std::size_t kFileBufferSize = 1 << 20;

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
    request->fileBuffer_ = std::make_unique<char[]>(kFileBufferSize);
    std::setvbuf(request->file_, request->fileBuffer_.get(), _IOFBF, kFileBufferSize);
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
    if (!easy || !multi_) {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(static_cast<curl_slist*>(headers));
        request->fail("cannot start a transfer");
        return request;
    }
    request->easy_ = easy;
    request->requestHeaders_ = headers;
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

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        request->fail("cannot start a transfer");
        return request;
    }
    ++running_;
    request->lastActivity_ = std::chrono::steady_clock::now();
    transfers_.push_back(request.get());
    return request;
}

void HttpClient::poll() {
    auto* multi = static_cast<CURLM*>(multi_);
    if (running_ == 0)
        return;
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
        auto* request = reinterpret_cast<HttpRequest*>(owner);
        curl_multi_remove_handle(multi, easy);
        --running_;
        std::erase(transfers_, request);
        request->finish(result);
    }
    // libcurl's own low-speed check averages over several seconds, so a
    // body that stops after a quick start would run on past the limit.
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(stallLimitSeconds_);
    for (HttpRequest* request : std::vector<HttpRequest*>(transfers_)) {
        if (now - request->lastActivity_ > limit)
            request->stalled(stallLimitSeconds_);
    }
}

void HttpClient::waitForActivity(int milliseconds) {
    if (running_ == 0)
        return;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, nullptr);
}

void HttpClient::setStallLimitSeconds(long seconds) {
    stallLimitSeconds_ = seconds;
}

void HttpClient::remove(HttpRequest& request) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
    --running_;
    std::erase(transfers_, &request);
}

}  // namespace platform
