#include "platform/io/HttpRequest.h"

#include <curl/curl.h>

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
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
    const std::uint64_t total = totalBytes();
    if (total == 0)
        return 0.0f;
    const double fraction = static_cast<double>(rangeMode_ ? bytesInFile() : bytesReceived_) /
                            static_cast<double>(total);
    return fraction >= 1.0 ? 1.0f : static_cast<float>(fraction);
}

std::uint64_t HttpRequest::totalBytes() const {
    if (announcedTotal_ > 0)
        return announcedTotal_;
    // Until the body starts it is not known whether it continues the file.
    if (!easy_ || (rangeMode_ && !rangeTargetChosen_))
        return 0;
    curl_off_t length = -1;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length <= 0)
        return 0;
    return bodyOffset_ + static_cast<std::uint64_t>(length);
}

std::string HttpRequest::header(const std::string& name) const {
    std::size_t line = 0;
    while (line < headers_.size()) {
        std::size_t end = headers_.find('\n', line);
        if (end == std::string::npos)
            end = headers_.size();
        const std::string_view text(headers_.data() + line, end - line);
        if (text.size() > name.size() && text[name.size()] == ':' &&
            strncasecmp(text.data(), name.c_str(), name.size()) == 0) {
            std::string_view value = text.substr(name.size() + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.remove_suffix(1);
            return std::string(value);
        }
        line = end + 1;
    }
    return {};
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
    request->lastActivity_ = std::chrono::steady_clock::now();
    if (request->rangeMode_ && !request->rangeTargetChosen_ && !request->openRangeTarget())
        return 0;  // ends the transfer as a failure
    if (request->discardBody_)
        return bytes;
    const std::size_t written = std::fwrite(data, 1, bytes, request->file_);
    if (written < bytes)
        request->noteWriteFailure(errno);
    request->bytesReceived_ += written;
    return written;
}

std::size_t HttpRequest::headerLine(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // Each response (a redirect's, an interim one) starts with its status line.
    if (line.starts_with("HTTP/"))
        request->headers_.clear();
    else
        request->headers_.append(line);
    return bytes;
}

namespace {

// "bytes FIRST-LAST/TOTAL"; TOTAL may be "*".
bool parseContentRange(const std::string& value, std::uint64_t& first, std::uint64_t& total) {
    if (!value.starts_with("bytes "))
        return false;
    char* end = nullptr;
    first = std::strtoull(value.c_str() + 6, &end, 10);
    const char* slash = std::strchr(value.c_str(), '/');
    if (!end || *end != '-' || !slash)
        return false;
    total = slash[1] == '*' ? 0 : std::strtoull(slash + 1, nullptr, 10);
    return true;
}

}  // namespace

bool HttpRequest::openRangeTarget() {
    rangeTargetChosen_ = true;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
    if (status == 206) {
        std::uint64_t first = 0;
        std::uint64_t total = 0;
        if (!parseContentRange(header("Content-Range"), first, total) || first != keptBytes_) {
            discardBody_ = true;
            rangeMismatch_ = true;
            return false;
        }
        file_ = std::fopen(filePath_.c_str(), "r+b");
        if (file_ && (::ftruncate(fileno(file_), static_cast<off_t>(keptBytes_)) != 0 ||
                      std::fseek(file_, 0, SEEK_END) != 0)) {
            noteWriteFailure(errno);
            std::fclose(file_);
            file_ = nullptr;
            return false;
        }
        bodyOffset_ = keptBytes_;
        announcedTotal_ = total;
    } else if (status == 200) {
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        announcedTotal_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        file_ = std::fopen(filePath_.c_str(), "wb");
    } else {
        discardBody_ = true;
        return true;
    }
    if (!file_) {
        noteWriteFailure(errno);
        return false;
    }
    // Straight to the file: bytes that reached it survive the process being
    // killed, and those are what the next attempt continues from.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (onBodyStart_)
        onBodyStart_(*this);
    return true;
}

void HttpRequest::stalled(long seconds) {
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &statusCode_);
    HttpClient::instance().remove(*this);
    fail("no data for " + std::to_string(seconds) + " s");
    transferResult_ = CURLE_OPERATION_TIMEDOUT;
}

void HttpRequest::noteWriteFailure(int error) {
    writeErrno_ = error;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        storageFull_ = true;
}

void HttpRequest::finish(int curlResult) {
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &statusCode_);
    curl_off_t retryAfter = -1;
    if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RETRY_AFTER, &retryAfter) ==
            CURLE_OK &&
        retryAfter >= 0 && !header("Retry-After").empty())
        retryAfter_ = static_cast<double>(retryAfter);
    // An answer with an empty body still says what the file now holds.
    if (rangeMode_ && !rangeTargetChosen_ && curlResult == CURLE_OK &&
        (statusCode_ == 200 || statusCode_ == 206))
        openRangeTarget();
    transferResult_ = curlResult;
    release();
    // Only now is the last buffered part of the body on disk; failing to put
    // it there is a failed download, not a successful one.
    const bool written = closeFile();
    const int writeErrno = errno;
    if (!written)
        noteWriteFailure(writeErrno);
    done_ = true;
    if (rangeMismatch_) {
        networkError_ = true;
        error_ = "the server answered with another range than the one asked for";
    } else if (curlResult != CURLE_OK && storageFull_) {
        networkError_ = true;
        error_ = "cannot write " + filePath_ + ": " + std::strerror(writeErrno_);
    } else if (curlResult != CURLE_OK) {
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
    curl_slist_free_all(static_cast<curl_slist*>(requestHeaders_));
    requestHeaders_ = nullptr;
}

}  // namespace platform
