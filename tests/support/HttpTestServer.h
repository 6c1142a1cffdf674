#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace pomtik::test {

// A point in a served body where the transfer holds until the test opens it,
// so a test that needs a download "still under way" decides when it goes on
// instead of guessing how long a rest lasts.
class Gate {
  public:
    // Lets every transfer held here, and every later one, through.
    void open();
    // Whether a transfer has come to the gate (it is held there, or it passed).
    bool reached() const;

  private:
    friend class HttpTestServer;
    // The server's side: waits for open(); false when the server stopped first.
    bool hold();
    void stop();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool reached_ = false;
    bool stopped_ = false;
};

// How a file is served: by default as a careful static server does it, with
// an ETag and a Last-Modified, answering Range (and If-Range) with 206.
struct FileServing {
    bool ranges = true;  // false: every answer is the whole file, 200
    // Empty: made from the file's size and time.
    std::string etag{};
    bool withEtag = true;  // false: Last-Modified is the only validator
    // The connection drops once the body reaches this byte of the file.
    std::size_t cutAt = std::string::npos;
    // One rest in the body, once it reaches this byte of the file.
    std::size_t pauseAt = std::string::npos;
    std::chrono::milliseconds pause{0};
    // Instead of a rest, the body holds at `pauseAt` until this gate opens.
    std::shared_ptr<Gate> gate{};
    // A trickle: `trickleBytes` at a time with this rest between them.
    std::chrono::milliseconds trickle{0};
    std::size_t trickleBytes = 512;
};

// A real HTTP server inside the test process, on 127.0.0.1 and a free port,
// for download tests. Each path is given a behaviour; any other path answers
// 404. Behaviours can be changed while the server runs. Connections are not
// kept alive, so every request is a fresh connection and stopping is quick.
//
// Every wait in a behaviour ends when the server stops, so no test outlives
// its server by more than a moment.
class HttpTestServer {
  public:
    // One request as it arrived and how it was answered.
    struct Logged {
        std::string path;
        std::string range;    // the Range header, empty when none
        std::string ifRange;  // the If-Range header
        int status = 0;
    };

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
    void serveFile(const std::string& path, const std::string& filePath, FileServing serving);
    // The file, holding once `holdAt` bytes are out until `gate` opens.
    void serveFile(const std::string& path, const std::string& filePath, std::size_t holdAt,
                   std::shared_ptr<Gate> gate);
    void serveText(const std::string& path, std::string body,
                   std::string contentType = "application/octet-stream");
    // A status with a short body ("error 404" unless given) and extra headers.
    void answerStatus(const std::string& path, int status, std::string body = {},
                      std::vector<std::pair<std::string, std::string>> headers = {});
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

    // The behaviours set inside `routes` answer one request each, in the
    // order they were set, and the last one every request after that:
    //   server.inSequence([&] { server.answerStatus(p, 500); server.serveFile(p, zip); });
    void inSequence(const std::function<void()>& routes);

    // How many requests reached `path`.
    int hits(const std::string& path) const;
    // Every request that reached `path`, in order.
    std::vector<Logged> requests(const std::string& path) const;

    void stop();

  private:
    struct Route;
    void setRoute(const std::string& path, Route route);
    void answer(const httplib::Request& request, httplib::Response& response,
                const std::shared_ptr<const Route>& route);
    // False when the server stopped during the rest.
    bool rest(std::chrono::milliseconds duration);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::shared_ptr<const Route>>> routes_;
    std::map<std::string, std::size_t> answered_;
    bool appending_ = false;
    std::set<std::string> sequencePaths_;  // set so far in this sequence
    std::map<std::string, int> hits_;
    std::vector<Logged> log_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::vector<std::shared_ptr<Gate>> gates_;  // released when the server stops
};

// A port on 127.0.0.1 with nothing listening on it (to test refused connections).
int closedLocalPort();

}  // namespace pomtik::test
