// Pomtik: a children's media app. The command line picks a window or a
// headless run; App does the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "App.h"
#include "CommandLine.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = pomtik::CommandLine::parse(args, error);
    if (!cl) {
        platform::logLine(platform::LogLevel::error, "app", error);
        std::fputs(pomtik::CommandLine::usage(), stderr);
        return 2;
    }
    if (cl->help) {
        std::fputs(pomtik::CommandLine::usage(), stdout);
        return 0;
    }
    return pomtik::App().run(*cl);
}
