#pragma once
// Small helpers the benchmarks share: running the peer program they are
// compared with, and giving both sides the same starting state.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Starts `args` with no input, its output to `stdoutPath` (or nowhere) and its
// chatter (a server's request log, progress lines) nowhere. -1 when it cannot
// start.
inline pid_t spawn(const std::vector<std::string>& args, const char* stdoutPath = nullptr) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath ? stdoutPath : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a started program, -1 when it did not exit normally.
inline int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int run(const std::vector<std::string>& args, const char* stdoutPath = nullptr) {
    pid_t pid = spawn(args, stdoutPath);
    return pid > 0 ? waitFor(pid) : -1;
}

// Runs `command` through /bin/sh in `folder`, exactly as a reader would type
// it there (redirections included), and returns its exit status.
inline int shell(const std::string& command, const std::string& folder) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started =
        posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? waitFor(pid) : -1;
}

// Runs `command` as shell() does and returns what it printed (standard output
// and errors); empty when it could not start or failed.
inline std::string shellOutput(const std::string& command, const std::string& folder) {
    std::string quoted = "'";
    for (char c : folder)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::FILE* pipe = ::popen(("cd " + quoted + " && " + command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    return ::pclose(pipe) == 0 ? output : std::string();
}

// Reads a file through once, so that it is in the page cache for both sides.
inline void warm(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// Writes `bytes` into a scratch file in `folder` and removes it. A virtual
// machine hands memory that stays free for a couple of seconds back to its
// host, and taking it back costs a trip to the host for every page: a run
// whose output lands on such memory writes at a quarter of the speed, and
// which side that is depends on how long the other side took. Freed just
// before a run, page-cache memory is the machine's own again for whichever
// side runs next, as it always is on a real device.
inline void readyPageCache(const std::string& folder, std::size_t bytes) {
    const std::string path = folder + "/.page-cache-scratch";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::vector<char> block(1 << 20, 1);
    for (std::size_t done = 0; done < bytes; done += block.size())
        if (::write(fd, block.data(), block.size()) <= 0)
            break;
    ::close(fd);
    ::unlink(path.c_str());
}

// Removes a run's output and writes every dirty page back, so that neither
// side pays for the writeback of the one before.
inline void freshDestination(const std::vector<std::string>& paths) {
    for (const auto& p : paths)
        ::unlink(p.c_str());
    ::sync();
}

// CPU seconds (user and system) of this process or of its waited-for children.
inline double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench
