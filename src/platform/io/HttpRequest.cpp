/*
 * Carries one download from libcurl's callbacks to the values the main thread reads. On the
 * client's thread, headerLine() collects the headers and write() puts the body into the file;
 * report() then copies the news into shared_ under the client's mutex. Once that thread has let go
 * of the transfer, finish() turns the result into what the getters return and completes finished_;
 * fail() does the same for an abort or a stall. The libcurl handle and the file belong to
 * whichever thread holds the transfer, so the main thread calls HttpClient::remove() before it
 * frees or closes either of them.
 */
#include "platform/io/HttpRequest.h"

#include <curl/curl.h>

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/io/HttpClient.h"

namespace platform {

namespace {

// Searches a block of "name: value" lines and returns the first match, trimmed, or an empty string
// when there is none. Names compare without regard to case.
std::string headerIn(const std::string& headers, const std::string& name) {
    std::size_t line = 0;
    while (line < headers.size()) {
        std::size_t end = headers.find('\n', line);
        if (end == std::string::npos)
            end = headers.size();
        const std::string_view text(headers.data() + line, end - line);
        // The length test comes first so that the index stays inside the line. Requiring the colon
        // right after the name keeps "Content" from matching "Content-Range: ...".
        if (text.size() > name.size() && text[name.size()] == ':' &&
            strncasecmp(text.data(), name.c_str(), name.size()) == 0) {
            std::string_view value = text.substr(name.size() + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            // Lines are split at '\n' alone, so the '\r' of the line ending is still attached
            // here.
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.remove_suffix(1);
            return std::string(value);
        }
        line = end + 1;
    }
    return {};
}

}  // namespace

HttpRequest::HttpRequest(std::string url, std::string filePath)
    : url_(std::move(url)), filePath_(std::move(filePath)) {}

HttpRequest::~HttpRequest() {
    // easy_ is null once release() has run, so only a request that still has its handle needs
    // taking off the client's thread. That must come before the handle is freed and the file
    // closed, since a callback could still be using both.
    if (easy_)
        HttpClient::instance().remove(*this);
    release();
    closeFile();
    finished_.complete(Error{ErrorKind::Cancelled, "dropped while running: " + url_});
}

// A finished request gives exactly 1 or 0, so a failed one drops back to 0 however much had
// arrived.
float HttpRequest::progress() const {
    if (done_)
        return succeeded() ? 1.0f : 0.0f;
    const std::uint64_t total = totalBytes();
    if (total == 0)
        return 0.0f;
    // A continued file counts its kept bytes: with 600 kept, 200 received and a total of 1000 this
    // is 800 / 1000 = 0.8. A 200 answer has body offset 0 and so starts again from nothing.
    const double fraction = static_cast<double>(rangeMode_ ? bytesInFile() : bytesReceived_) /
                            static_cast<double>(total);
    return fraction >= 1.0 ? 1.0f : static_cast<float>(fraction);
}

std::uint64_t HttpRequest::totalBytes() const {
    return announcedTotal_;
}

std::string HttpRequest::header(const std::string& name) const {
    return headerIn(headers_, name);
}

void HttpRequest::abort() {
    if (done_)
        return;
    if (easy_)
        HttpClient::instance().remove(*this);
    // fail() frees the handle and closes the file, which is only allowed after remove() has
    // returned.
    fail("aborted");
}

// On the client's thread, like headerLine() and openRangeTarget().
std::size_t HttpRequest::write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    // Accepting fewer bytes than offered makes libcurl end the transfer with a write error, so a
    // cancelled request writes nothing more.
    if (request->cancelled_.load(std::memory_order_acquire))
        return 0;
    request->lastActivity_ = std::chrono::steady_clock::now();
    if (request->waitingForBodyStart_)
        return CURL_WRITEFUNC_PAUSE;
    // The target is chosen at the first body bytes, when the final response's status and headers
    // are known. rangeTargetChosen_ keeps the file from being opened again when libcurl delivers
    // the paused bytes a second time.
    if (request->rangeMode_ && !request->rangeTargetChosen_) {
        const Body body = request->openRangeTarget();
        if (body == Body::Refused)
            return 0;  // ends the transfer as a failure
        if (body == Body::Written && request->onBodyStart_) {
            // The bytes stay with libcurl until poll() has run the callback.
            request->waitingForBodyStart_ = true;
            request->heldBytes_ = bytes;
            // Reported as 0 because libcurl hands over the same bytes again after the pause; they
            // are counted when they are written.
            request->report(0);
            return CURL_WRITEFUNC_PAUSE;
        }
    }
    // The bytes are claimed as consumed so that the transfer runs to its normal end, and the
    // report still publishes the status and headers.
    if (request->discardBody_) {
        request->report(0);
        return bytes;
    }
    const std::size_t written = std::fwrite(data, 1, bytes, request->file_);
    request->unflushed_ = request->unflushed_ || written > 0;
    if (written < bytes)
        request->noteWriteFailure(errno);
    request->report(written);
    return written;
}

// Adds `written` to the count waiting for poll(). The first call also publishes the status,
// headers, offset and total, so it has to happen even when nothing was written.
void HttpRequest::report(std::size_t written) {
    const bool firstReport = !bodyReported_;
    long status = 0;
    if (firstReport) {
        bodyReported_ = true;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
        // A range request already has its total from openRangeTarget(). The Content-Length of a
        // 206 covers only the remainder: 400 for a 1000-byte file with 600 kept.
        if (!rangeMode_) {
            curl_off_t length = -1;
            curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                              &length);
            fileTotal_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        }
    }
    auto& client = HttpClient::instance();
    std::lock_guard lock(client.mutex_);
    shared_.bytes += written;
    if (firstReport) {
        shared_.status = status;
        shared_.bodyOffset = fileOffset_;
        shared_.total = fileTotal_;
        shared_.headers = receivedHeaders_;
        shared_.headersChanged = true;
    }
    if (waitingForBodyStart_)
        shared_.bodyStartDue = true;
    client.noteActivity();
}

std::size_t HttpRequest::headerLine(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    if (request->cancelled_.load(std::memory_order_acquire))
        return 0;
    request->lastActivity_ = std::chrono::steady_clock::now();
    const std::string_view line(data, bytes);
    // Each response (a redirect's, an interim one) starts with its status line.
    if (line.starts_with("HTTP/"))
        request->receivedHeaders_.clear();
    else
        request->receivedHeaders_.append(line);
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

HttpRequest::Body HttpRequest::openRangeTarget() {
    rangeTargetChosen_ = true;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
    if (status == 206) {
        std::uint64_t first = 0;
        std::uint64_t total = 0;
        // Appending a body that starts anywhere but at keptBytes_ would leave a gap or an overlap
        // in the file, so it is refused before the file is opened.
        if (!parseContentRange(headerIn(receivedHeaders_, "Content-Range"), first, total) ||
            first != keptBytes_) {
            discardBody_ = true;
            rangeMismatch_ = true;
            return Body::Refused;
        }
        // "r+b" opens the file without emptying it, as "wb" would. Anything past the kept bytes is
        // then cut off: a 700-byte file with 600 kept shrinks to 600, and the body follows from
        // there.
        file_ = std::fopen(filePath_.c_str(), "r+b");
        if (file_ && (::ftruncate(fileno(file_), static_cast<off_t>(keptBytes_)) != 0 ||
                      std::fseek(file_, 0, SEEK_END) != 0)) {
            // errno is saved before fclose(), which may change it.
            noteWriteFailure(errno);
            std::fclose(file_);
            file_ = nullptr;
            return Body::Refused;
        }
        fileOffset_ = keptBytes_;
        fileTotal_ = total;
    } else if (status == 200) {
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        fileTotal_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        file_ = std::fopen(filePath_.c_str(), "wb");
    } else {
        discardBody_ = true;
        return Body::Discarded;
    }
    if (!file_) {
        noteWriteFailure(errno);
        return Body::Refused;
    }
    useFileBuffer();
    return Body::Written;
}

// The body reaches the file in writes of the buffer's size. Written in the
// pieces libcurl hands to write() (16 KiB each, however large its receive
// buffer) a fast download pays the page cache's bookkeeping for every one;
// a larger buffer would lose more to a kill. What is still buffered when
// the process is killed is lost, but the file only ever holds a prefix of
// the body, and that is what a later attempt continues from.
void HttpRequest::flushWhenResting(std::chrono::steady_clock::time_point now) {
    // Headers and body bytes both renew lastActivity_. With the last of them at 0 ms, a call at
    // 300 ms does nothing and one at 500 ms flushes.
    if (!unflushed_ || !file_ || now - lastActivity_ < kFlushAfterRest)
        return;
    unflushed_ = false;
    if (std::fflush(file_) != 0)
        noteWriteFailure(errno);
}

void HttpRequest::useFileBuffer() {
    fileBuffer_ = std::make_unique<char[]>(kFileBufferSize);
    std::setvbuf(file_, fileBuffer_.get(), _IOFBF, kFileBufferSize);
}

// Keeps the latest errno, while writeStorageFull_ stays set once any failure was for want of room.
void HttpRequest::noteWriteFailure(int error) {
    writeErrno_ = error;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        writeStorageFull_ = true;
}

// On the main thread, in poll(), once the client's thread has let go of the
// transfer (its file already closed there).
void HttpRequest::finish() {
    const int curlResult = shared_.curlResult;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &statusCode_);
    headers_ = receivedHeaders_;
    bodyOffset_ = fileOffset_;
    announcedTotal_ = fileTotal_;
    if (shared_.stalled) {
        fail("no data for " + std::to_string(stallLimitSeconds_) + " s");
        transferResult_ = CURLE_OPERATION_TIMEDOUT;
        return;
    }
    curl_off_t retryAfter = -1;
    // libcurl reports 0 both for "Retry-After: 0" and for no such header, so the header itself is
    // looked up to tell them apart.
    if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RETRY_AFTER, &retryAfter) ==
            CURLE_OK &&
        retryAfter >= 0 && !header("Retry-After").empty())
        retryAfter_ = static_cast<double>(retryAfter);
    // An answer with an empty body still says what the file now holds.
    bool bodyStarts = waitingForBodyStart_;
    // libcurl never calls write() for an empty body, so the target has not been chosen yet. An
    // empty 200 still has to empty the file, for example.
    if (rangeMode_ && !rangeTargetChosen_ && curlResult == CURLE_OK &&
        (statusCode_ == 200 || statusCode_ == 206)) {
        bodyStarts = openRangeTarget() == Body::Written;
        bodyOffset_ = fileOffset_;
        announcedTotal_ = fileTotal_;
    }
    // bodyStartRun_ limits the callback to one run per request.
    if (bodyStarts && onBodyStart_ && !bodyStartRun_) {
        bodyStartRun_ = true;
        onBodyStart_(*this);
    }
    transferResult_ = curlResult;
    release();
    // Only now is the last buffered part of the body on disk; failing to put
    // it there is a failed download, not a successful one.
    const bool closedHere = closeFile();
    const int closeErrno = closedHere ? closeErrno_ : errno;
    const bool written = closedHere && fileClosedOk_;
    if (!written)
        noteWriteFailure(closeErrno);
    storageFull_ = writeStorageFull_;
    done_ = true;
    // The most specific cause comes first. A refused range reaches libcurl as a short write, so
    // its own result would only speak of a write error.
    if (rangeMismatch_) {
        networkError_ = true;
        error_ = "the server answered with another range than the one asked for";
    } else if (curlResult != CURLE_OK && storageFull_) {
        networkError_ = true;
        errorKind_ = ErrorKind::NoRoom;
        error_ = "cannot write " + filePath_ + ": " + std::strerror(writeErrno_);
    } else if (curlResult != CURLE_OK) {
        networkError_ = true;
        error_ = curlError_[0] ? curlError_ : curl_easy_strerror(static_cast<CURLcode>(curlResult));
    } else if (!written) {
        networkError_ = true;
        errorKind_ = errorKindOf({closeErrno, std::generic_category()});
        error_ = "cannot write " + filePath_ + ": " + std::strerror(closeErrno);
    } else if (isHttpError()) {
        error_ = "HTTP " + std::to_string(statusCode_);
    }
    // Comes last because outcome() throws until done_ is set and reads the error fields filled in
    // above.
    finished_.complete(outcome());
}

void HttpRequest::fail(std::string error) {
    release();
    closeFile();
    storageFull_ = writeStorageFull_;
    done_ = true;
    networkError_ = true;
    // The file that could not be opened says why; anything else is the network's.
    errorKind_ =
        writeErrno_ ? errorKindOf({writeErrno_, std::generic_category()}) : ErrorKind::Network;
    error_ = std::move(error);
    finished_.complete(outcome());
}

Status HttpRequest::outcome() const {
    if (!done_)
        throw std::logic_error("the outcome of a request still running: " + url_);
    // Checked before the status, so a 503 whose body was cut short counts as a network failure,
    // not as Server.
    if (networkError_)
        return Error{errorKind_, error_};
    if (isHttpError())
        return Error{ErrorKind::Server, error_};
    return {};
}

bool HttpRequest::closeFile() {
    bool ok = true;
    if (file_) {
        ok = std::fflush(file_) == 0;
        // fclose() stands on the left of && so that the stream is closed even when the flush
        // failed.
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
    }
    fileBuffer_.reset();  // only after fclose: the stream used it until then
    return ok;
}

// Can be called repeatedly, as both pointers are cleared. The handle goes before the header list,
// because libcurl does not copy the list and the handle refers to it until cleaned up.
void HttpRequest::release() {
    if (easy_) {
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    curl_slist_free_all(static_cast<curl_slist*>(requestHeaders_));
    requestHeaders_ = nullptr;
}

}  // namespace platform
