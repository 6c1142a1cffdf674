// What the program does when it is stopped or started wrongly: a clear word
// and the right exit status, never a run that cannot end or a blank screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "journeys/AppRun.h"
#include "platform/io/PreferenceStore.h"

extern char** environ;

namespace pomtik::test {
namespace {

struct Shell {
    int status = -1;
    std::string output;
};

Shell shell(const std::string& command) {
    Shell run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::array<char, 4096> buffer;
    for (size_t n; pipe && (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    int raw = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

const std::string kProgram = std::string(POMTIK_BINARY_DIR) + "/pomtik";

// Runs the program, sends it `signal` after `after` seconds, and gives its
// exit status (-1 when it did not exit by itself within 20 s).
int statusAfterSignal(const std::vector<std::string>& args, int signal, int after) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -2;
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::seconds(after));
    kill(pid, signal);
    int raw = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &raw, WNOHANG) == pid)
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
    return -1;
}

// A long scripted run, simulated or on the real clock, stopped the way a
// terminal or a service manager stops it.
TEST(BadInputJourney, TerminateAndInterruptEndAHeadlessRunCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        for (bool realClock : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (realClock ? " real clock" : ""));
            TempDir data;
            std::string script = data.file("long.txt");
            std::ofstream(script) << "until-scene HomeScene 30\nwait 86400\n";
            std::vector<std::string> args{kProgram,   "--headless", "--data-dir",
                                          data.str(), "--script",   script};
            if (realClock)
                args.push_back("--real-clock");
            EXPECT_EQ(statusAfterSignal(args, signal, 2), 0);
            platform::PreferenceStore prefs(data.file("preferences.sqlite"));
            EXPECT_TRUE(prefs.hasKey("language")) << "the first start's preferences were kept";
        }
    }
}

TEST(BadInputJourney, WrongFoldersAreNamedWithWhatIsMissing) {
    TempDir data;
    TempDir empty;
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"--assets " + empty.str(), 1, empty.str() + " does not hold the packaged resources"},
        {"--assets " + empty.file("nowhere"), 1, "missing art/panel.svg"},
        {"--script " + empty.str(), 2, "cannot read script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Shell run = shell(kProgram + " --headless --data-dir " + data.str() + " " + c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace pomtik::test
