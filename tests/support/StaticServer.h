#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pomtik::test {

// The demo content server (nginx, through tools/serve_content.sh) on
// 127.0.0.1 and a free port, serving `folder` for as long as it lives. Its
// configuration and logs are written beside the folder and removed again.
// The server is a child of the test process and ends with it, even when the
// test dies before the destructor runs.
class StaticServer {
  public:
    explicit StaticServer(const std::string& folder);  // answering when it returns
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    std::string url(std::string_view path) const;
    // The transfer log: one line per request answered, with its Range and If-Range.
    std::vector<std::string> transferLog() const;

  private:
    void stop();

    std::string home_;
    int port_ = 0;
    int pid_ = -1;
};

}  // namespace pomtik::test
