/*
 * Runs an httplib server on a loopback port and answers each path from routes that a test sets up,
 * including cut, stalled, paused and resumed transfers. The test's thread writes the route table,
 * the server's threads read it, and `mutex_` guards it along with the counters and the log. The
 * handler picks a route and answer() fills in the response; long bodies are then sent piece by
 * piece by a content provider after the handler has returned. Stopping must wake whatever waits in
 * a provider before the server's thread can be joined.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace pomtik::test {

// `kind` decides which of the other fields count. A stored route is const and shared, so a
// transfer under way keeps its own even when the path gets a new one.
struct HttpTestServer::Route {
    enum class Kind { File, Text, Status, Redirect, CutShort, Stall, EchoHeader } kind = Kind::Text;
    // text, or the file's path, or the redirect's location, or the header's name
    std::string body;
    std::string contentType = "application/octet-stream";
    int status = 200;
    // Used by Stall: the length promised to the client, of which `sentBytes` arrive. CutShort
    // promises the whole body instead.
    std::size_t announcedBytes = 0;
    std::size_t sentBytes = 0;
    std::chrono::milliseconds stallFor{0};
    FileServing serving;                                       // File
    std::vector<std::pair<std::string, std::string>> headers;  // Status
};

namespace {

// Also the size of the stack buffer that file data is read into, so no piece of a file may be
// larger.
constexpr std::size_t kChunk = 64 * 1024;

// gmtime_r fills the caller's struct, which matters because server threads may call this at the
// same time. Time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
std::string httpDate(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The first byte of "bytes=N-", or npos for anything else.
std::size_t rangeStart(const std::string& header) {
    // The prefix test comes first, so back() is not called on an empty header. "bytes=0-99" has an
    // end and counts as no range.
    if (!header.starts_with("bytes=") || header.back() != '-')
        return std::string::npos;
    try {
        // stoull stops at the dash, so "100-" gives 100. With no digits or too large a number it
        // throws, which ends as npos.
        return static_cast<std::size_t>(std::stoull(header.substr(6)));
    } catch (...) {
        return std::string::npos;
    }
}

}  // namespace

void Gate::open() {
    {
        // Set under the lock, so a holder between testing the flag and going to sleep cannot miss
        // the wake-up.
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

bool Gate::reached() const {
    std::lock_guard lock(mutex_);
    return reached_;
}

// Blocks the calling server thread until the gate is opened or stopped. True means go on, false
// means stopped without having been opened. An open gate stays open, so later holds pass at once.
bool Gate::hold() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.wait(lock, [this] { return open_ || stopped_; });
    return open_;
}

void Gate::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
    // One request per connection: a client's next request comes on a new one.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // The server answers ranges itself (its own way would send part of
        // the file even with a 200); the file routes decide instead.
        const_cast<httplib::Request&>(request).ranges.clear();
        std::shared_ptr<const Route> route;
        {
            // The lock covers the lookup alone. The shared pointer keeps the chosen route alive if
            // setRoute() clears the list meanwhile.
            std::lock_guard lock(mutex_);
            // Counted for paths without a route too; those leave `route` null and get a 404.
            ++hits_[request.path];
            if (auto it = routes_.find(request.path); it != routes_.end() && !it->second.empty()) {
                std::size_t& used = answered_[request.path];
                // The last route repeats: with two routes, requests one, two and three get the
                // first, the second and the second.
                route = it->second[std::min(used, it->second.size() - 1)];
                ++used;
            }
        }
        answer(request, response, route);
        std::lock_guard lock(mutex_);
        // Logged before the body goes out, since providers run after the handler. A transfer that
        // is later cut is therefore logged with the status it began with.
        log_.push_back({request.path, request.get_header_value("Range"),
                        request.get_header_value("If-Range"), response.status});
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("test server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the server runs, so that a stop() straight afterwards has a running server to
    // end before it joins the thread.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// True when the full time passed, false when the server was stopped. It takes `mutex_` itself and
// gives it up while waiting, so a caller must not hold it.
bool HttpTestServer::rest(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !stopping_.wait_for(lock, duration, [this] { return stopped_; });
}

void HttpTestServer::answer(const httplib::Request& request, httplib::Response& response,
                            const std::shared_ptr<const Route>& route) {
    if (!route) {
        response.status = 404;
        response.set_content("error 404", "text/plain");
        return;
    }
    switch (route->kind) {
        case Route::Kind::Text:
            response.set_content(route->body, route->contentType.c_str());
            break;
        case Route::Kind::Status:
            response.status = route->status;
            for (const auto& [name, value] : route->headers)
                response.set_header(name.c_str(), value);
            response.set_content(route->body, "text/plain");
            break;
        case Route::Kind::Redirect:
            response.set_redirect(route->body, 302);
            break;
        case Route::Kind::EchoHeader:
            response.set_content(request.get_header_value(route->body), "text/plain");
            break;
        case Route::Kind::File: {
            const FileServing& serving = route->serving;
            // Shared, because the provider below goes on reading from it after this function has
            // returned.
            auto file = std::make_shared<std::ifstream>(route->body, std::ios::binary);
            file->seekg(0, std::ios::end);
            // tellg gives -1 for a file that did not open; the maximum makes that size 0.
            const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, file->tellg()));
            struct stat info {};
            ::stat(route->body.c_str(), &info);
            const std::string lastModified = httpDate(info.st_mtime);
            // Without a given tag, size and modification time form one: 1000 bytes changed at
            // 1700000000 give "1000-1700000000", in quotes.
            const std::string etag =
                !serving.etag.empty()
                    ? serving.etag
                    : "\"" + std::to_string(size) + "-" + std::to_string(info.st_mtime) + "\"";
            if (serving.withEtag)
                response.set_header("ETag", etag);
            response.set_header("Last-Modified", lastModified);
            std::size_t first = 0;
            if (serving.ranges) {
                response.set_header("Accept-Ranges", "bytes");
                const std::string ifRange = request.get_header_value("If-Range");
                // If-Range carries the version the client already has part of. When it matches
                // neither the date nor the tag, the range is ignored and the whole file goes out,
                // so two versions are not joined.
                const bool same = ifRange.empty() || ifRange == lastModified ||
                                  (serving.withEtag && ifRange == etag);
                const std::size_t start = rangeStart(request.get_header_value("Range"));
                if (same && start != std::string::npos) {
                    // For a file of 1000 bytes, "bytes=400-" gives 206 with "bytes 400-999/1000"
                    // and 600 bytes to send, while "bytes=1000-" has nothing left and gives 416.
                    if (start >= size) {
                        response.status = 416;
                        response.set_header("Content-Range", "bytes */" + std::to_string(size));
                        response.set_content("", "text/plain");
                        return;
                    }
                    first = start;
                    response.status = 206;
                    response.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                             std::to_string(size - 1) + "/" +
                                                             std::to_string(size));
                }
            }
            // The handler logs the status as soon as answer() returns, so it has to be set by
            // then.
            if (response.status != 206)
                response.status = 200;
            // Lives across the provider's calls for one response, so that the transfer waits once.
            // The gate and the timed pause share it: after a gate, the timed pause is skipped.
            auto paused = std::make_shared<bool>(false);
            response.set_content_provider(
                size - first, route->contentType,
                [this, file, route, paused, first](std::size_t sent, std::size_t length,
                                                   httplib::DataSink& sink) {
                    const FileServing& serving = route->serving;
                    // A position in the file, not in this response: a request resumed at 400 that
                    // has sent 100 bytes is at 500. The cut and pause points therefore mean the
                    // same place in a resumed transfer.
                    const std::size_t offset = first + sent;
                    if (offset >= serving.cutAt)
                        return false;  // drops the connection
                    if (serving.gate && !*paused && offset >= serving.pauseAt) {
                        *paused = true;
                        if (!serving.gate->hold())
                            return false;
                    }
                    if (serving.pause.count() > 0 && !*paused && offset >= serving.pauseAt) {
                        *paused = true;
                        if (!rest(serving.pause))
                            return false;
                    }
                    std::size_t chunk = std::min(length, kChunk);
                    // Ends the piece exactly at the cut: with cutAt at 100000 the pieces are 65536
                    // and 34464 bytes, and the next call drops the connection.
                    if (serving.cutAt != std::string::npos)
                        chunk = std::min(chunk, serving.cutAt - offset);
                    // Ends a piece exactly at the pause point; otherwise it could run past, and
                    // the client would have more than `pauseAt` bytes when the wait begins.
                    if (serving.pauseAt != std::string::npos && !*paused &&
                        offset < serving.pauseAt)
                        chunk = std::min(chunk, serving.pauseAt - offset);
                    // Waits before each piece, and each is at most `trickleBytes` long.
                    if (serving.trickle.count() > 0) {
                        chunk = std::min(chunk, serving.trickleBytes);
                        if (!rest(serving.trickle))
                            return false;
                    }
                    char buffer[kChunk];
                    file->seekg(static_cast<std::streamoff>(offset));
                    file->read(buffer, static_cast<std::streamsize>(chunk));
                    const auto got = static_cast<std::size_t>(file->gcount());
                    // Reading nothing, as when the file has shrunk since its size was taken,
                    // returns false and ends the transfer.
                    return got > 0 && sink.write(buffer, got);
                });
            break;
        }
        case Route::Kind::CutShort:
            // The full length is announced and less is sent: of a 1000-byte body with `sentBytes`
            // 300, the client gets 300 bytes and then a closed connection.
            response.set_content_provider(
                route->body.size(), route->contentType,
                [route](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (offset >= route->sentBytes)
                        return false;  // drops the connection
                    const auto n = std::min({length, kChunk, route->sentBytes - offset});
                    return sink.write(route->body.data() + offset, n);
                });
            break;
        case Route::Kind::Stall:
            response.set_content_provider(
                route->announcedBytes, route->contentType,
                [this, route](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (offset < route->sentBytes) {
                        const std::string part(
                            std::min({length, kChunk, route->sentBytes - offset}), 'x');
                        return sink.write(part.data(), part.size());
                    }
                    // The result does not matter: whether the time ran out or the server stopped,
                    // the connection is dropped.
                    rest(route->stallFor);
                    return false;
                });
            break;
    }
}

HttpTestServer::~HttpTestServer() {
    stop();
}

std::string HttpTestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpTestServer::setRoute(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    auto& routes = routes_[path];
    // Outside a sequence a new route replaces the old ones and restarts the count. Within one,
    // insert() reports true for the first mention of a path, which clears it, and false for later
    // ones, which are appended.
    if (!appending_ || sequencePaths_.insert(path).second) {
        routes.clear();
        answered_[path] = 0;
    }
    routes.push_back(std::make_shared<const Route>(std::move(route)));
}

void HttpTestServer::inSequence(const std::function<void()>& routes) {
    {
        std::lock_guard lock(mutex_);
        appending_ = true;
        sequencePaths_.clear();
    }
    // Called without the lock, because the routes it sets take it in setRoute(). A 503 and then a
    // file on one path answer the first request with 503 and later ones with the file.
    routes();
    std::lock_guard lock(mutex_);
    appending_ = false;
}

void HttpTestServer::serveFile(const std::string& path, const std::string& filePath,
                               std::size_t pauseAfterBytes, std::chrono::milliseconds pause) {
    FileServing serving;
    // A zero pause leaves the serving at its defaults, so `pauseAfterBytes` has no effect then.
    if (pause.count() > 0) {
        serving.pauseAt = pauseAfterBytes;
        serving.pause = pause;
    }
    serveFile(path, filePath, serving);
}

void HttpTestServer::serveFile(const std::string& path, const std::string& filePath,
                               std::size_t holdAt, std::shared_ptr<Gate> gate) {
    serveFile(path, filePath, FileServing{.pauseAt = holdAt, .gate = std::move(gate)});
}

void HttpTestServer::serveFile(const std::string& path, const std::string& filePath,
                               FileServing serving) {
    // Registered so that stop() can release a transfer waiting at the gate. After a stop nobody
    // would do that any more, so the gate is stopped here.
    if (serving.gate) {
        std::lock_guard lock(mutex_);
        gates_.push_back(serving.gate);
        if (stopped_)
            serving.gate->stop();
    }
    Route route;
    route.kind = Route::Kind::File;
    route.body = filePath;
    route.serving = std::move(serving);
    setRoute(path, std::move(route));
}

void HttpTestServer::serveText(const std::string& path, std::string body, std::string contentType) {
    Route route;
    route.kind = Route::Kind::Text;
    route.body = std::move(body);
    route.contentType = std::move(contentType);
    setRoute(path, std::move(route));
}

void HttpTestServer::echoHeader(const std::string& path, std::string header) {
    Route route;
    route.kind = Route::Kind::EchoHeader;
    route.body = std::move(header);
    setRoute(path, std::move(route));
}

void HttpTestServer::answerStatus(const std::string& path, int status, std::string body,
                                  std::vector<std::pair<std::string, std::string>> headers) {
    Route route;
    route.kind = Route::Kind::Status;
    route.status = status;
    route.headers = std::move(headers);
    route.body = body.empty() ? "error " + std::to_string(status) : std::move(body);
    setRoute(path, std::move(route));
}

void HttpTestServer::redirect(const std::string& path, const std::string& location) {
    Route route;
    route.kind = Route::Kind::Redirect;
    // A location without "://" is a path on this server and gets its address in front; a full URL
    // is kept.
    route.body = location.find("://") == std::string::npos ? url(location) : location;
    setRoute(path, std::move(route));
}

void HttpTestServer::cutShort(const std::string& path, std::string body, std::size_t sentBytes) {
    Route route;
    route.kind = Route::Kind::CutShort;
    // Must come before the body is moved away, as it needs its size.
    route.sentBytes = std::min(sentBytes, body.size());
    route.body = std::move(body);
    setRoute(path, std::move(route));
}

void HttpTestServer::stall(const std::string& path, std::size_t announcedBytes,
                           std::size_t sentBytes, std::chrono::milliseconds duration) {
    Route route;
    route.kind = Route::Kind::Stall;
    route.announcedBytes = announcedBytes;
    // Capped, so the provider cannot send more than the length announced.
    route.sentBytes = std::min(sentBytes, announcedBytes);
    route.stallFor = duration;
    setRoute(path, std::move(route));
}

std::vector<HttpTestServer::Logged> HttpTestServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<Logged> found;
    for (const auto& logged : log_)
        if (logged.path == path)
            found.push_back(logged);
    return found;
}

// Counted on arrival, while requests() lists a request once its answer is prepared, so this can
// briefly be ahead.
int HttpTestServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

// The flag and the gates come first, then the notification, so that providers held at a gate or in
// rest() return and the server can finish; otherwise the join could wait on them. The lock is
// given up before joining because handlers still need it to log. A second call returns at once.
void HttpTestServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
        for (auto& gate : gates_)
            gate->stop();
    }
    stopping_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

int closedLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname then reads back. If any call
    // fails, the function returns 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0)
        ::close(fd);  // bound but never listening: connections are refused
    return port;
}

}  // namespace pomtik::test
