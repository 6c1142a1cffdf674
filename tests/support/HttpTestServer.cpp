#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace pomtik::test {

struct HttpTestServer::Route {
    enum class Kind { File, Text, Status, Redirect, CutShort, Stall, EchoHeader } kind = Kind::Text;
    // text, or the file's path, or the redirect's location, or the header's name
    std::string body;
    std::string contentType = "application/octet-stream";
    int status = 200;
    std::size_t announcedBytes = 0;
    std::size_t sentBytes = 0;
    std::chrono::milliseconds stallFor{0};
    // File: one pause in the body, once `sentBytes` have gone out.
    std::chrono::milliseconds pause{0};
};

namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<const Route> route;
        {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
            if (auto it = routes_.find(request.path); it != routes_.end())
                route = it->second;
        }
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
                response.set_content(route->body, "text/plain");
                break;
            case Route::Kind::Redirect:
                response.set_redirect(route->body, 302);
                break;
            case Route::Kind::EchoHeader:
                response.set_content(request.get_header_value(route->body), "text/plain");
                break;
            case Route::Kind::File: {
                auto file = std::make_shared<std::ifstream>(route->body, std::ios::binary);
                file->seekg(0, std::ios::end);
                const auto size =
                    static_cast<std::size_t>(std::max<std::streamoff>(0, file->tellg()));
                auto paused = std::make_shared<bool>(false);
                response.set_content_provider(
                    size, route->contentType,
                    [this, file, route, paused](std::size_t offset, std::size_t length,
                                                httplib::DataSink& sink) {
                        if (route->pause.count() > 0 && !*paused && offset >= route->sentBytes) {
                            *paused = true;
                            std::unique_lock lock(mutex_);
                            stopping_.wait_for(lock, route->pause, [this] { return stopped_; });
                        }
                        char buffer[kChunk];
                        file->seekg(static_cast<std::streamoff>(offset));
                        file->read(buffer, static_cast<std::streamsize>(std::min(length, kChunk)));
                        const auto got = static_cast<std::size_t>(file->gcount());
                        return got > 0 && sink.write(buffer, got);
                    });
                break;
            }
            case Route::Kind::CutShort:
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
                        std::unique_lock lock(mutex_);
                        stopping_.wait_for(lock, route->stallFor, [this] { return stopped_; });
                        return false;
                    });
                break;
        }
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("test server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer() {
    stop();
}

std::string HttpTestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpTestServer::setRoute(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::make_shared<const Route>(std::move(route));
}

void HttpTestServer::serveFile(const std::string& path, const std::string& filePath,
                               std::size_t pauseAfterBytes, std::chrono::milliseconds pause) {
    Route route;
    route.kind = Route::Kind::File;
    route.body = filePath;
    route.sentBytes = pauseAfterBytes;
    route.pause = pause;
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

void HttpTestServer::answerStatus(const std::string& path, int status, std::string body) {
    Route route;
    route.kind = Route::Kind::Status;
    route.status = status;
    route.body = body.empty() ? "error " + std::to_string(status) : std::move(body);
    setRoute(path, std::move(route));
}

void HttpTestServer::redirect(const std::string& path, const std::string& location) {
    Route route;
    route.kind = Route::Kind::Redirect;
    route.body = location.find("://") == std::string::npos ? url(location) : location;
    setRoute(path, std::move(route));
}

void HttpTestServer::cutShort(const std::string& path, std::string body, std::size_t sentBytes) {
    Route route;
    route.kind = Route::Kind::CutShort;
    route.sentBytes = std::min(sentBytes, body.size());
    route.body = std::move(body);
    setRoute(path, std::move(route));
}

void HttpTestServer::stall(const std::string& path, std::size_t announcedBytes,
                           std::size_t sentBytes, std::chrono::milliseconds duration) {
    Route route;
    route.kind = Route::Kind::Stall;
    route.announcedBytes = announcedBytes;
    route.sentBytes = std::min(sentBytes, announcedBytes);
    route.stallFor = duration;
    setRoute(path, std::move(route));
}

int HttpTestServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void HttpTestServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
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
