#include "journeys/AppRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pomtik::test {

namespace {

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

AppRun runApp(const std::string& script, const std::vector<std::string>& extraArgs,
              const std::string& dataDir) {
    std::string scriptPath = (std::filesystem::path(dataDir) / "journey.txt").string();
    std::filesystem::create_directories(dataDir);
    std::ofstream(scriptPath) << script;

    std::string command = shellQuoted(std::string(POMTIK_BINARY_DIR) + "/pomtik") +
                          " --headless --data-dir " + shellQuoted(dataDir) + " --script " +
                          shellQuoted(scriptPath);
    for (const auto& a : extraArgs)
        command += " " + shellQuoted(a);
    command += " 2>&1";

    AppRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string artefactPath(const std::string& name) {
    auto folder = std::filesystem::path(POMTIK_BINARY_DIR) / "journeys";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace pomtik::test
