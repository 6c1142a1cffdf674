#include "journeys/AppRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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

namespace {

AppRun runCommand(const std::string& command) {
    AppRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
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
    std::string command = program() + " --headless --data-dir " + shellQuoted(dataDir) +
                          " --script " + shellQuoted(writeScript(script, dataDir));
    for (const auto& a : extraArgs)
        command += " " + shellQuoted(a);
    return runCommand(command);
}

AppRun runAppInWindow(const std::string& script, const std::string& dataDir) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        return {};
    return runCommand("xvfb-run -a -s '-screen 0 1280x800x24' " + program() + " --data-dir " +
                      shellQuoted(dataDir) + " --script " +
                      shellQuoted(writeScript(script, dataDir)));
}

std::string artefactPath(const std::string& name) {
    auto folder = std::filesystem::path(POMTIK_BINARY_DIR) / "journeys";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

const nlohmann::json* findNamed(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o.value("name", "") == name)
            return &o;
        if (const nlohmann::json* inner = findNamed(o["children"], name))
            return inner;
    }
    return nullptr;
}

}  // namespace pomtik::test
