#include "platform/io/HttpRequest.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/io/HttpClient.h"

namespace platform {

HttpRequest::HttpRequest(std::string url, std::string filePath)
    : url_(std::move(url)), filePath_(std::move(filePath)) {}

HttpRequest::~HttpRequest() {
    if (easy_)
        HttpClient::instance().remove(*this);
    release();
    closeFile();
}

float HttpRequest::progress() const {
    if (done_)
        return succeeded() ? 1.0f : 0.0f;
    if (contentLength_ <= 0)
        return 0.0f;
    const double fraction =
        static_cast<double>(bytesReceived_) / static_cast<double>(contentLength_);
    return fraction >= 1.0 ? 1.0f : static_cast<float>(fraction);
}

void HttpRequest::abort() {
    if (done_)
        return;
    if (easy_)
        HttpClient::instance().remove(*this);
    fail("aborted");
}

std::size_t HttpRequest::write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    const std::size_t written = std::fwrite(data, 1, bytes, request->file_);
    if (request->announced_.load(std::memory_order_relaxed) < 0) {
        curl_off_t total = -1;
        curl_easy_getinfo(static_cast<CURL*>(request->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                          &total);
        request->announced_.store(total, std::memory_order_relaxed);
    }
    request->received_.fetch_add(written, std::memory_order_relaxed);
    return written;
}

void HttpRequest::finish(int curlResult) {
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &statusCode_);
    bytesReceived_ = received_.load(std::memory_order_relaxed);
    release();
    // Only now is the last buffered part of the body on disk; failing to put
    // it there is a failed download, not a successful one.
    const bool written = closeFile();
    const int writeErrno = errno;
    done_ = true;
    if (curlResult != CURLE_OK) {
        networkError_ = true;
        error_ = curlError_[0] ? curlError_ : curl_easy_strerror(static_cast<CURLcode>(curlResult));
    } else if (!written) {
        networkError_ = true;
        error_ = "cannot write " + filePath_ + ": " + std::strerror(writeErrno);
    } else if (isHttpError()) {
        error_ = "HTTP " + std::to_string(statusCode_);
    }
}

void HttpRequest::fail(std::string error) {
    release();
    closeFile();
    done_ = true;
    networkError_ = true;
    error_ = std::move(error);
}

bool HttpRequest::closeFile() {
    bool ok = true;
    if (file_) {
        ok = std::fflush(file_) == 0;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
    }
    fileBuffer_.reset();  // only after fclose: the stream used it until then
    return ok;
}

void HttpRequest::release() {
    if (easy_) {
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
}

}  // namespace platform
