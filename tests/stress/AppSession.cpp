#include "AppSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace pomtik::stress {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// How long the frame count may stand still before the app counts as hung,
// and how long the start may take before its first frame.
constexpr double kHangSeconds = 10;
constexpr double kFirstFrameSeconds = 60;
// A relative name that stands in the recorded script for this run's own dump path.
constexpr const char* kReplayDump = "stress-last.json";

// Words made only of plain characters pass unchanged, and an empty one becomes ''. Within single
// quotes a quote must close the string, be escaped and open it again, so it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& s) {
    if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-./=:") == std::string::npos)
        return s;
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

AppSession::AppSession(std::string program, std::vector<std::string> args, std::string workFolder,
                       ClockMode mode)
    : program_(std::move(program)),
      args_(std::move(args)),
      folder_(std::move(workFolder)),
      mode_(mode) {
    dumpPath_ = (fs::path(folder_) / "dump.json").string();
    logPath_ = (fs::path(folder_) / "output.log").string();
    heartbeatPath_ = (fs::path(folder_) / "heartbeat").string();
}

// How the program runs; every log line is kept, for whoever reads the
// output after a failure (and the journeys that look for a line).
std::vector<std::string> AppSession::modeArgs() const {
    switch (mode_) {
        case ClockMode::Simulated:
            return {"--verbose", "--headless"};
        case ClockMode::Real:
            return {"--verbose", "--headless", "--real-clock"};
        case ClockMode::Window:
            return {"--verbose"};
    }
    return {};
}

unsigned long long AppSession::beats() const {
    std::ifstream in(heartbeatPath_);
    unsigned long long n = 0;
    in >> n;
    return n;
}

AppSession::~AppSession() {
    kill();
}

bool AppSession::start() {
    fs::create_directories(folder_);
    fs::remove(dumpPath_);
    fs::remove(heartbeatPath_);
    // A program that died must not take the tool with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), args_.begin(), args_.end());
    argv.emplace_back("--data-dir");
    argv.push_back((fs::path(folder_) / "data").string());
    for (const auto& a : modeArgs())
        argv.push_back(a);
    for (const char* a : {"--script", "-", "--heartbeat"})
        argv.emplace_back(a);
    argv.push_back(heartbeatPath_);
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0)
        return false;
    if (pid_ == 0) {
        // A window run needs the display it was given, whatever the test
        // runner set for headless ones.
        if (mode_ == ClockMode::Window)
            unsetenv("SDL_VIDEODRIVER");
        dup2(fds[0], STDIN_FILENO);
        int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        close(fds[0]);
        close(fds[1]);
        execv(raw[0], raw.data());
        _exit(127);
    }
    close(fds[0]);
    input_ = fds[1];
    fcntl(input_, F_SETFD, FD_CLOEXEC);
    return true;
}

bool AppSession::send(const std::string& line) {
    // Recorded before the write, so the replay includes a line the program did not live to read.
    sent_.push_back(line);
    std::string text = line + "\n";
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // A write may take only part of the text or be interrupted by a signal, hence the loop.
        ssize_t n = write(input_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Returns true once there is no child to wait for, also when none was started. Without `wait` it
// only polls. Either the exit status or the signal is stored, and the other keeps its initial
// value.
bool AppSession::reaped(bool wait) {
    if (pid_ < 0)
        return true;
    int raw = 0;
    pid_t r = waitpid(pid_, &raw, wait ? 0 : WNOHANG);
    if (r == 0)
        return false;
    // Once reaped, the number may be given to another process, so it must not be signalled or
    // waited for again.
    pid_ = -1;
    if (WIFEXITED(raw))
        exitStatus_ = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
        signal_ = WTERMSIG(raw);
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    return true;
}

// SIGKILL cannot be caught, so the blocking wait that follows is short. It leaves that signal in
// signal_, as a crash would.
void AppSession::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reaped(true);
    }
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

AppSession::Outcome AppSession::step(const std::vector<std::string>& commands, double seconds) {
    if (pid_ < 0)
        return signal_ ? Outcome::Crashed : Outcome::Exited;
    for (const auto& c : commands)
        send(c);
    // The replay writes its dumps where it runs; this run reads them here.
    sent_.push_back(std::string("dump ") + kReplayDump);
    std::string line = "dump " + dumpPath_ + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        // The program is gone: find out how.
    }
    // Frames that keep coming are progress however slow they are; a run
    // that draws frames and never answers is caught by a generous ceiling
    // in the app's own frames (60 a second of its clock, thirty times over).
    const auto frameCeiling = static_cast<unsigned long long>(60 * 30 * (seconds + kHangSeconds));
    const unsigned long long began = beats();
    unsigned long long last = began;
    auto lastMoved = Clock::now();
    for (;;) {
        std::error_code ec;
        if (fs::exists(dumpPath_, ec)) {
            std::ifstream in(dumpPath_);
            auto j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_discarded()) {
                dump_ = std::move(j);
                fs::remove(dumpPath_, ec);
                return Outcome::Ok;
            }
        }
        if (reaped(false))
            return signal_ ? Outcome::Crashed : Outcome::Exited;
        const unsigned long long now = beats();
        if (now != last) {
            last = now;
            lastMoved = Clock::now();
        }
        const double still = std::chrono::duration<double>(Clock::now() - lastMoved).count();
        if (still > (now == 0 ? kFirstFrameSeconds : kHangSeconds) || now - began > frameCeiling) {
            hung_ = true;
            kill();
            return Outcome::Hung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

AppSession::Outcome AppSession::finish() {
    if (pid_ > 0) {
        send("quit");
        // The quit is taken at the next frame; shutting down draws none, and
        // a sanitizer build's leak check at exit may take a while.
        unsigned long long last = beats();
        auto lastMoved = Clock::now();
        while (!reaped(false)) {
            if (const unsigned long long now = beats(); now != last) {
                last = now;
                lastMoved = Clock::now();
            }
            if (std::chrono::duration<double>(Clock::now() - lastMoved).count() >
                3 * kHangSeconds) {
                hung_ = true;
                kill();
                return Outcome::Hung;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (signal_)
        return Outcome::Crashed;
    return exitStatus_ == 0 ? Outcome::Ok : Outcome::Exited;
}

std::string AppSession::scene() const {
    // Before the first dump the value is not an object, and value() would throw on it; the empty
    // name returned instead matches no scene.
    return dump_.is_object() ? dump_.value("scene", std::string()) : std::string();
}

std::string AppSession::ending() const {
    if (hung_)
        return "no new frame for " + std::to_string(static_cast<int>(kHangSeconds)) +
               " s, or no answer in thirty times the frames its commands take (killed)";
    if (signal_)
        return std::string("killed by signal ") + std::to_string(signal_) + " (" +
               strsignal(signal_) + ")";
    if (exitStatus_ >= 0)
        return "exit status " + std::to_string(exitStatus_);
    return "still running";
}

std::string AppSession::replayScript() const {
    std::string out;
    for (const auto& line : sent_)
        out += line + "\n";
    return out;
}

std::string AppSession::replayCommand(const std::string& scriptPath) const {
    std::string out = shellQuoted(program_);
    for (const auto& a : args_)
        out += " " + shellQuoted(a);
    for (const auto& a : modeArgs())
        out += " " + a;
    // A replay starts from a fresh data folder, as the run did.
    return out + " --data-dir \"$(mktemp -d)\" --script " + shellQuoted(scriptPath);
}

std::string AppSession::outputTail(size_t lines) const {
    std::ifstream in(logPath_);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        tail.push_back(line);
        if (tail.size() > lines)
            tail.pop_front();
    }
    std::string out;
    for (const auto& l : tail)
        out += l + "\n";
    return out;
}

}  // namespace pomtik::stress
