#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace pomtik::test {

// A real HTTP server inside the test process, on 127.0.0.1 and a free port,
// for download tests. Each path is given a behaviour; any other path answers
// 404. Behaviours can be changed while the server runs. Connections are not
// kept alive, so every request is a fresh connection and stopping is quick.
class HttpTestServer {
  public:
    HttpTestServer();  // listening when the constructor returns
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    std::string url(std::string_view path) const;

    // The file's bytes, read from disk as they are sent, with their length;
    // with a pause, the body rests that long once `pauseAfterBytes` are out.
    void serveFile(const std::string& path, const std::string& filePath,
                   std::size_t pauseAfterBytes = 0, std::chrono::milliseconds pause = {});
    void serveText(const std::string& path, std::string body,
                   std::string contentType = "application/octet-stream");
    // A status with a short body ("error 404" unless given).
    void answerStatus(const std::string& path, int status, std::string body = {});
    // 302 to `location` (a path on this server or a full address).
    void redirect(const std::string& path, const std::string& location);
    // Answers with the value of the request's `header`, empty when it has none.
    void echoHeader(const std::string& path, std::string header);
    // Announces `body`'s length, sends its first `sentBytes` and closes the connection.
    void cutShort(const std::string& path, std::string body, std::size_t sentBytes);
    // Announces a body of `announcedBytes`, sends `sentBytes` of it, then
    // sends nothing for `duration` before closing the connection.
    void stall(const std::string& path, std::size_t announcedBytes, std::size_t sentBytes,
               std::chrono::milliseconds duration);

    // How many requests reached `path`.
    int hits(const std::string& path) const;

    void stop();

  private:
    struct Route;
    void setRoute(const std::string& path, Route route);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Route>> routes_;
    std::map<std::string, int> hits_;
    std::condition_variable stopping_;
    bool stopped_ = false;
};

// A port on 127.0.0.1 with nothing listening on it (to test refused connections).
int closedLocalPort();

}  // namespace pomtik::test
