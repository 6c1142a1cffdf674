/*
 * Fetches one address into one file as a small state machine that update() steps. startAttempt()
 * compares the file with its JSON sidecar to choose between continuing and starting over;
 * attemptEnded() then finishes the download, starts again from zero or sets the time of the next
 * retry. An empty request_ while done_ is false means a retry is being waited for. The sidecar
 * carries the state from one run to the next, so it is written when a body starts, when a transfer
 * is cut short and when the file is whole. The static functions at the end list and clear out a
 * folder of such files.
 */
#include "platform/io/ResumableDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "platform/io/Json.h"

namespace platform {
namespace {

constexpr const char* kSidecarSuffix = ".resume";
// The class takes filePath as given, but deleteStalePartials() and partials() know a download only
// by this ending.
constexpr const char* kPartialSuffix = ".zip";

// What the sidecar says about the partial file beside it.
struct Sidecar {
    std::string url;
    std::string validator;
    // The count when the record was last written; the file may have grown since, so startAttempt()
    // takes it as a lower bound.
    std::uint64_t bytes = 0;
    std::uint64_t total = 0;
};

// A record that is missing, not JSON or not an object counts as none, and the download then starts
// from zero.
std::optional<Sidecar> readSidecar(const std::string& path) {
    const auto text = readFile(path);
    if (!text)
        return std::nullopt;
    const auto json = Json::parse(*text);
    if (!json || !json->isObject())
        return std::nullopt;
    Sidecar sidecar;
    sidecar.url = (*json)["url"].asString();
    sidecar.validator = (*json)["validator"].asString();
    sidecar.bytes = static_cast<std::uint64_t>((*json)["bytes"].asInt());
    sidecar.total = static_cast<std::uint64_t>((*json)["total"].asInt());
    return sidecar;
}

void writeSidecar(const std::string& path, const Sidecar& sidecar) {
    Json json = Json::object();
    json.set("url", sidecar.url);
    json.set("validator", sidecar.validator);
    json.set("bytes", static_cast<std::int64_t>(sidecar.bytes));
    json.set("total", static_cast<std::int64_t>(sidecar.total));
    writeFile(path, json.dump());
}

// Only a strong ETag may be sent in If-Range; a weak one is no use for ranges.
std::string validatorOf(const HttpRequest& request) {
    const std::string etag = request.header("ETag");
    if (!etag.empty() && !etag.starts_with("W/"))
        return etag;
    return request.header("Last-Modified");
}

// Decides over the partial file as well as the retry: attemptEnded() deletes the file when this is
// false. Curl's result is looked at only for a network error, otherwise the status decides. A body
// cut short is worth another try, while a rejected certificate falls to the default and is not.
bool isTransient(const HttpRequest& request) {
    if (request.isNetworkError()) {
        switch (request.transferResult()) {
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
            case CURLE_HTTP2:
            case CURLE_PARTIAL_FILE:
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_GOT_NOTHING:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_HTTP2_STREAM:
                return true;
            default:
                return false;
        }
    }
    switch (request.statusCode()) {
        case 408:
        case 429:
        case 500:
        case 502:
        case 503:
        case 504:
            return true;
        default:
            return false;
    }
}

// The size a 416's "Content-Range: bytes */N" gives the whole file; none
// without one.
std::optional<std::uint64_t> unsatisfiedRangeTotal(const HttpRequest& request) {
    const std::string value = request.header("Content-Range");
    if (!value.starts_with("bytes */") || value.size() == 8)
        return std::nullopt;
    std::uint64_t total = 0;
    for (char c : value.substr(8)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        total = total * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return total;
}

// A total of 0 means unknown, so a record of 0 bytes out of 0 does not pass for a whole file.
bool isComplete(const Sidecar& sidecar) {
    return sidecar.total > 0 && sidecar.bytes == sidecar.total;
}

}  // namespace

ResumableDownload::ResumableDownload(std::string url, std::string filePath, RetryPolicy policy)
    : url_(std::move(url)), filePath_(std::move(filePath)), policy_(std::move(policy)) {
    // A file that arrived whole before the app stopped is not asked for again.
    const auto recorded = readSidecar(sidecarPath(filePath_));
    if (recorded && recorded->url == url_ && isComplete(*recorded) &&
        fileSize(filePath_) == recorded->total) {
        progress_ = 1.0f;
        done_ = true;
        // outcome_ still has its initial value, which is success. A caller can thus find the
        // download done before the first update().
        finished_.complete(outcome_);
        return;
    }
    startAttempt();
}

ResumableDownload::~ResumableDownload() {
    finished_.complete(Error{ErrorKind::Cancelled, "dropped while running: " + url_});
}

std::string ResumableDownload::sidecarPath(const std::string& filePath) {
    return filePath + kSidecarSuffix;
}

void ResumableDownload::discard(const std::string& filePath) {
    deleteFile(filePath);
    deleteFile(sidecarPath(filePath));
}

void ResumableDownload::update() {
    if (done_)
        return;
    if (request_) {
        if (request_->isDone())
            attemptEnded();
        else
            noteProgress();
        return;
    }
    if (Time::time() >= retryAt_)
        startAttempt();
}

void ResumableDownload::startAttempt() {
    if (policy_.online && !policy_.online()) {
        // Checked before the attempt is counted: with attempts_ at 0 nothing was tried and the
        // failure is Offline, later it is Network. The partial file is left in place.
        fail(attempts_ == 0 ? ErrorKind::Offline : ErrorKind::Network, "no network");
        return;
    }
    ++attempts_;
    HttpRange range;
    const std::string sidecar = sidecarPath(filePath_);
    const auto recorded = readSidecar(sidecar);
    const auto size = fileSize(filePath_);
    // The file holds a prefix of the body, however the last run ended; the
    // record only has to say it is the same body and not less than it counted.
    if (recorded && recorded->url == url_ && !recorded->validator.empty() && size && *size > 0 &&
        *size >= recorded->bytes && (recorded->total == 0 || *size <= recorded->total)) {
        // With 400 bytes in the file and a recorded total of 1000, 400 bytes are kept and progress
        // starts at 0.4. A file that has all 1000 under an older record comes this way too;
        // attemptEnded() recognises it by the 416.
        range.keptBytes = *size;
        range.ifRange = recorded->validator;
        validator_ = recorded->validator;
        knownTotal_ = recorded->total;
        if (knownTotal_ > 0)
            progress_ = static_cast<float>(static_cast<double>(*size) / knownTotal_);
    } else {
        // Bytes that no record vouches for go before the request is made, so new ones are not
        // joined to them.
        discard(filePath_);
        validator_.clear();
    }
    // The validator and total of this answer replace those read from the sidecar, as the server
    // may be sending a newer file. Recording them at the start of the body means an app stopped in
    // mid-transfer still leaves a usable record; its byte count is the offset the body starts at.
    range.onBodyStart = [this, sidecar](const HttpRequest& request) {
        validator_ = validatorOf(request);
        knownTotal_ = request.totalBytes();
        // Without a validator the bytes could not be trusted next time.
        if (validator_.empty())
            deleteFile(sidecar);
        else
            writeSidecar(sidecar, {url_, validator_, request.bodyOffset(), knownTotal_});
    };
    request_ = HttpClient::instance().getRange(url_, filePath_, std::move(range));
    // A request may come back finished already. attemptEnded() can call this method again, but
    // restartedFromZero_ lets that happen only once.
    if (request_->isDone())
        attemptEnded();
}

void ResumableDownload::noteProgress() {
    const std::uint64_t total = request_->totalBytes();
    // While the total is unknown the last value stays.
    if (total > 0) {
        const double fraction = static_cast<double>(request_->bytesInFile()) / total;
        progress_ = fraction >= 1.0 ? 1.0f : static_cast<float>(fraction);
    }
}

void ResumableDownload::attemptEnded() {
    // Empties request_, so update() sees a wait unless startAttempt() sets a new one; the local
    // pointer keeps the request alive for the status and error text read below.
    std::shared_ptr<HttpRequest> request = std::move(request_);
    const Status outcome = request->outcome();
    if (outcome) {
        completed();
        return;
    }
    if (outcome.error().kind == ErrorKind::NoRoom) {
        // The partial file itself takes up room, so it goes, and no retry is made.
        discard(filePath_);
        fail(ErrorKind::NoRoom, request->error());
        return;
    }
    // A file that could not be written otherwise counts as a failed transfer.
    const ErrorKind kind =
        outcome.error().kind == ErrorKind::Server ? ErrorKind::Server : ErrorKind::Network;
    // Asked for the rest of a file that had all of it already.
    if (request->statusCode() == 416) {
        const auto whole = unsatisfiedRangeTotal(*request);
        if (whole && *whole > 0 && fileSize(filePath_) == *whole) {
            completed();
            return;
        }
    }
    // The kept bytes no longer fit the file on the server: start again once.
    if (request->statusCode() == 416 && !restartedFromZero_) {
        // Set before startAttempt(), which can lead back here; a second 416 is not transient and
        // fails below. The files must be gone first, or the same record would ask for the same
        // range again. No retry is used up.
        restartedFromZero_ = true;
        discard(filePath_);
        progress_ = 0;
        startAttempt();
        return;
    }
    if (!isTransient(*request)) {
        discard(filePath_);
        fail(kind, request->error());
        return;
    }
    // Done before the retries are counted, so the record is up to date both for the next attempt
    // and for a later run.
    keepForNextTime(*request);
    // With the default waits of 0.5, 2 and 5 s, the fourth transient failure ends the download.
    if (retriesUsed_ >= policy_.waits.size()) {
        fail(kind, request->error());
        return;
    }
    double wait = policy_.waits[retriesUsed_];
    if (const auto asked = request->retryAfterSeconds()) {
        // With the default limit of 30, a server asking for 10 s replaces the policy's wait; one
        // asking for 30 or more ends the download, and the partial file is kept.
        if (*asked >= policy_.retryAfterLimit) {
            fail(kind, request->error() + " (the server asks to wait " +
                           std::to_string(static_cast<long>(*asked)) + " s)");
            return;
        }
        wait = *asked;
    }
    ++retriesUsed_;
    logLine(LogLevel::info, "download",
            "Download of " + url_ + " failed (" + request->error() + "); retrying in " +
                std::to_string(wait).substr(0, 4) + " s");
    retryAt_ = Time::time() + wait;
}

void ResumableDownload::completed() {
    const std::uint64_t size = fileSize(filePath_).value_or(0);
    // The size on disk serves as both counts, even if the server gave no total, so a later run
    // finds isComplete() true. Written before finished_ completes, so a caller that reacts with
    // discard() removes the record for good.
    writeSidecar(sidecarPath(filePath_), {url_, validator_, size, size});
    progress_ = 1.0f;
    done_ = true;
    finished_.complete(outcome_);
}

void ResumableDownload::keepForNextTime(const HttpRequest& request) {
    const auto size = fileSize(filePath_);
    // Without a validator there is nothing to send in If-Range, and an empty file has nothing to
    // continue.
    if (validator_.empty() || !size || *size == 0) {
        discard(filePath_);
        return;
    }
    // An error answer leaves the file (and its record) as they were.
    if (request.statusCode() == 200 || request.statusCode() == 206 || request.statusCode() == 0)
        writeSidecar(sidecarPath(filePath_), {url_, validator_, *size, knownTotal_});
}

void ResumableDownload::fail(ErrorKind kind, std::string error) {
    // The state is set before the completion, so whoever that wakes sees a finished download.
    done_ = true;
    outcome_ = Error{kind, std::move(error)};
    finished_.complete(outcome_);
}

DownloadFailure ResumableDownload::failure() const {
    // Also None while the download is running, since outcome_ is success until fail() changes it;
    // isDone() tells the two apart.
    if (outcome_)
        return DownloadFailure::None;
    switch (outcome_.error().kind) {
        case ErrorKind::Offline:
            return DownloadFailure::Offline;
        case ErrorKind::Server:
            return DownloadFailure::Server;
        case ErrorKind::NoRoom:
            return DownloadFailure::Storage;
        default:
            return DownloadFailure::Network;
    }
}

// Call it only while nothing is being fetched or unpacked in the folder: what interrupted writes
// leave is deleted whatever its age. A folder that cannot be opened gives 0.
int ResumableDownload::deleteStalePartials(const std::string& folder, std::chrono::seconds age) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    int deleted = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A folder being unpacked (a book) never counts until it is renamed.
        if (entry.is_directory(error) && name.ends_with(".unpacking")) {
            deleteDirectory(entry.path().string());
            continue;
        }
        if (!entry.is_regular_file(error))
            continue;
        // What an interrupted write leaves beside its target (unpacking, a
        // record being replaced) never counts and is never finished later.
        if (name.ends_with(".checking") || name.ends_with(".part") ||
            name.find(".tmp-") != std::string::npos) {
            deleteFile(entry.path().string());
            continue;
        }
        std::string archive;
        if (name.ends_with(kPartialSuffix))
            archive = entry.path().string();
        else if (name.ends_with(std::string(kPartialSuffix) + kSidecarSuffix))
            archive = entry.path().string().substr(
                0, entry.path().string().size() - std::string(kSidecarSuffix).size());
        else
            continue;
        const auto written = fs::last_write_time(entry.path(), error);
        // An orphan goes without regard to age: an empty archive with no record, or a record with
        // no archive.
        const bool orphan = name.ends_with(kPartialSuffix)
                                ? entry.file_size(error) == 0 && !fileExists(sidecarPath(archive))
                                : !fileExists(archive);
        if (error || (!orphan && now - written < age))
            continue;
        if (name.ends_with(kPartialSuffix))
            ++deleted;
        deleteFile(entry.path().string());
    }
    return deleted;
}

std::vector<ResumableDownload::Partial> ResumableDownload::partials(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<Partial> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !name.ends_with(kPartialSuffix))
            continue;
        Partial partial{name.substr(0, name.size() - std::string(kPartialSuffix).size()),
                        static_cast<std::uint64_t>(entry.file_size(error))};
        const auto sidecar = readSidecar(sidecarPath(entry.path().string()));
        // Nothing was kept: there is nothing to continue.
        if (!sidecar && partial.bytes == 0)
            continue;
        // A whole download that nobody has collected yet is listed too, with bytes equal to total.
        if (sidecar)
            partial.total = sidecar->total;
        found.push_back(std::move(partial));
    }
    // Directory order is unspecified, so sorting is what gives a stable list.
    std::sort(found.begin(), found.end(),
              [](const Partial& a, const Partial& b) { return a.name < b.name; });
    return found;
}

}  // namespace platform
