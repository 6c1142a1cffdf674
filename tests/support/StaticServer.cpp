/*
 * Starts the content server script in a child process and holds the constructor until its port
 * accepts connections. Each attempt takes a new port and with it a new home_ folder name, and stop
 * resets pid_ to -1, which is what lets the loop try again. When no attempt succeeds nothing is
 * thrown; running() is then false.
 */
#include "support/StaticServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/HttpTestServer.h"

namespace pomtik::test {
namespace {

// Tells whether something accepts a connection on the port; no request is sent.
bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

}  // namespace

StaticServer::StaticServer(const std::string& folder) {
    const std::string script = std::string(POMTIK_SOURCE_DIR) + "/tools/serve_content.sh";
    // A free port can be taken by someone else before nginx binds it; try again then.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        port_ = closedLocalPort();
        home_ = folder + "-server-" + std::to_string(port_);
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child == 0) {
            // Ends with the test process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, no signal would come; a changed parent
            // id reveals that.
            if (getppid() != parent)
                _exit(1);
            const std::string port = std::to_string(port_);
            execl(script.c_str(), script.c_str(), "run", folder.c_str(), port.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and buffered output
            // copied from the test process.
            _exit(127);
        }
        if (child < 0)
            break;
        pid_ = child;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (!answers(port_)) {
            // WNOHANG only polls, so a child that exits early is noticed without waiting out the
            // ten seconds.
            if (waitpid(pid_, &status, WNOHANG) == pid_ ||
                std::chrono::steady_clock::now() > deadline) {
                stop();
                std::error_code ignored;
                std::filesystem::remove_all(home_, ignored);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

StaticServer::~StaticServer() {
    stop();
    std::error_code ignored;
    if (!home_.empty())
        std::filesystem::remove_all(home_, ignored);
}

void StaticServer::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits for the child to end, so the destructor removes home_ only after the server process
    // has gone.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string StaticServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> StaticServer::transferLog() const {
    std::vector<std::string> lines;
    std::ifstream in(home_ + "/access.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace pomtik::test
