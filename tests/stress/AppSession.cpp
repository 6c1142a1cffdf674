/*
 * Runs the program as a child process, writes script lines to its standard input and collects its
 * output in a log. Each step asks for a state dump in a file and polls until the file parses, the
 * child ends or the deadline passes. How the child ended is recorded once, when it is reaped, and
 * the outcomes and the report text are read from that record. Lines are also kept as sent, to
 * build a replay. start() has to come before the first step.
 */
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

// What a frame may take at most before the app counts as hung.
constexpr double kHangSeconds = 10;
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

AppSession::AppSession(std::string program, std::vector<std::string> args, std::string workFolder)
    : program_(std::move(program)), args_(std::move(args)), folder_(std::move(workFolder)) {
    dumpPath_ = (fs::path(folder_) / "dump.json").string();
    logPath_ = (fs::path(folder_) / "output.log").string();
}

AppSession::~AppSession() {
    kill();
}

// True means that the fork worked, not that the program runs: a failed exec shows up at the first
// step as exit status 127.
bool AppSession::start() {
    fs::create_directories(folder_);
    // A dump left by an earlier run would be taken for the answer to the first step.
    fs::remove(dumpPath_);
    // A program that died must not take the tool with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), args_.begin(), args_.end());
    argv.emplace_back("--data-dir");
    argv.push_back((fs::path(folder_) / "data").string());
    for (const char* a : {"--headless", "--script", "-"})
        argv.emplace_back(a);
    // Points into the strings of argv, so it is built only once argv is complete; another
    // push_back could move them. execv needs the null at the end.
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0)
        return false;
    if (pid_ == 0) {
        dup2(fds[0], STDIN_FILENO);
        int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        close(fds[0]);
        // If the child kept its copy of the write end, it would never see the end of its input.
        close(fds[1]);
        execv(raw[0], raw.data());
        // Unlike exit(), this skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // With the parent's read end closed, writing to a dead child fails instead of filling a pipe
    // nobody reads.
    close(fds[0]);
    input_ = fds[1];
    // Keeps the write end out of programs executed later, which would hold this pipe open.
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

AppSession::Outcome AppSession::step(const std::vector<std::string>& commands,
                                     double simulatedSeconds) {
    // After the end, further steps repeat how it ended and send nothing.
    if (pid_ < 0)
        return signal_ ? Outcome::Crashed : Outcome::Exited;
    for (const auto& c : commands)
        send(c);
    // The replay writes its dumps where it runs; this run reads them here.
    sent_.push_back(std::string("dump ") + kReplayDump);
    // Written directly, because send() would record this run's path in the replay.
    std::string line = "dump " + dumpPath_ + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        // The program is gone: find out how.
    }
    // A slow build may take up to real time for the simulated time, and then
    // a frame may stall for up to the hang limit.
    auto deadline = Clock::now() + std::chrono::duration<double>(kHangSeconds + simulatedSeconds);
    for (;;) {
        std::error_code ec;
        if (fs::exists(dumpPath_, ec)) {
            std::ifstream in(dumpPath_);
            // Parsing without exceptions: a half-written dump comes back as discarded and is read
            // again on the next round.
            auto j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_discarded()) {
                dump_ = std::move(j);
                // Must go before the next step, which would otherwise accept this old state at
                // once.
                fs::remove(dumpPath_, ec);
                return Outcome::Ok;
            }
        }
        // Looked at after the dump, so a program that answered and then quit still gives Ok here,
        // and its end is reported by the next step.
        if (reaped(false))
            return signal_ ? Outcome::Crashed : Outcome::Exited;
        if (Clock::now() > deadline) {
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
        auto deadline = Clock::now() + std::chrono::duration<double>(kHangSeconds);
        while (!reaped(false)) {
            if (Clock::now() > deadline) {
                hung_ = true;
                kill();
                return Outcome::Hung;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (signal_)
        return Outcome::Crashed;
    // A status of -1, from a program that never started, also counts as Exited.
    return exitStatus_ == 0 ? Outcome::Ok : Outcome::Exited;
}

std::string AppSession::scene() const {
    // Before the first dump the value is not an object, and value() would throw on it; the empty
    // name returned instead matches no scene.
    return dump_.is_object() ? dump_.value("scene", std::string()) : std::string();
}

std::string AppSession::ending() const {
    // Tested before the signal, because a hung program is killed by kill() and would otherwise be
    // reported as a crash.
    if (hung_)
        return "no frame for " + std::to_string(static_cast<int>(kHangSeconds)) + " s (killed)";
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
    // A replay starts from a fresh data folder, as the run did.
    return out + " --data-dir \"$(mktemp -d)\" --headless --script " + shellQuoted(scriptPath);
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
