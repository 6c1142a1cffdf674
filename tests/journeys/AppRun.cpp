/*
 * Runs the built program as a separate process with a journey script and reports how it ended.
 * runApp and runAppInWindow go through a shell, block until the app ends and return its output,
 * while startApp forks and returns at once with a pid for finishApp. They all write the script to
 * journey.txt in the data folder, so runs that overlap need folders of their own.
 */
#include "journeys/AppRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pomtik::test {

namespace {

// Wraps the text in single quotes for the shell. A quote inside closes them, adds an escaped one
// and opens them again: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

namespace {

AppRun runCommand(const std::string& command) {
    AppRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    size_t n;
    // Drains the pipe until the app ends; closing it earlier could end the app on its next write.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string writeScript(const std::string& script, const std::string& dataDir) {
    std::string scriptPath = (std::filesystem::path(dataDir) / "journey.txt").string();
    std::filesystem::create_directories(dataDir);
    std::ofstream(scriptPath) << script;
    return scriptPath;
}

std::string program() {
    return shellQuoted(std::string(POMTIK_BINARY_DIR) + "/pomtik");
}

}  // namespace

AppRun runApp(const std::string& script, const std::vector<std::string>& extraArgs,
              const std::string& dataDir) {
    std::string command = program() + " --headless --verbose --data-dir " + shellQuoted(dataDir) +
                          " --script " + shellQuoted(writeScript(script, dataDir));
    for (const auto& a : extraArgs)
        command += " " + shellQuoted(a);
    return runCommand(command);
}

int startApp(const std::string& script, const std::vector<std::string>& extraArgs,
             const std::string& dataDir) {
    std::vector<std::string> args = {std::string(POMTIK_BINARY_DIR) + "/pomtik",
                                     "--headless",
                                     "--verbose",
                                     "--data-dir",
                                     dataDir,
                                     "--script",
                                     writeScript(script, dataDir)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const std::string log = (std::filesystem::path(dataDir) / "app.log").string();
    const pid_t pid = fork();
    if (pid == 0) {
        // Appends, so a second run with the same data folder keeps the first one's log.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without flushing stdio buffers copied from
        // the parent, which could print their text twice.
        _exit(127);
    }
    return pid;
}

// Waiting also reaps the child, so a pid works once: asking again gives -1, as does a failed
// fork's pid or an end by signal.
int finishApp(int pid) {
    int raw = 0;
    if (pid <= 0 || waitpid(pid, &raw, 0) != pid)
        return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

AppRun runAppInWindow(const std::string& script, const std::string& dataDir) {
    // Without xvfb-run the caller gets a default AppRun and nothing is started.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        return {};
    return runCommand("xvfb-run -a -s '-screen 0 1280x800x24' " + program() +
                      " --verbose --data-dir " + shellQuoted(dataDir) + " --script " +
                      shellQuoted(writeScript(script, dataDir)));
}

std::string artefactPath(const std::string& name) {
    auto folder = std::filesystem::path(POMTIK_BINARY_DIR) / "journeys";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace pomtik::test
