#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Screen.h"

namespace pomtik {

// What the program was asked to do on its command line.
struct CommandLine {
    bool headless = false;
    bool realClock = false;  // a headless run on real time, as a window runs
    std::string script;
    int width = 1280;
    int height = 800;
    // The margins a device's corners and notch would take, to try a phone's
    // shape on the desktop; none by default, as a desktop window has.
    platform::Screen::Insets safeArea{};
    std::string dataDir;
    std::string prefsFile;
    std::string assetsDir;  // empty: assets/ next to the program
    std::optional<uint64_t> seed;
    std::optional<std::string> systemLanguage;
    std::optional<long> freeMb;
    bool offline = false;
    std::vector<std::string> micFiles;  // sound files in the microphone's place
    std::optional<std::string> contentHost;
    bool logSounds = false;
    // Where the number of frames run so far is kept, for a tool that tells a
    // slow run from a hung one; empty for none.
    std::string heartbeatFile;
    bool verbose = false;      // every log line, down to debug detail
    bool redrawWhole = false;  // every frame drawn whole, to compare with
    // Headless on the real clock: every frame drawn as it comes, not only
    // when its pixels are asked for (a screenshot).
    bool drawEveryFrame = false;
    bool help = false;

    // Parses argv; on a bad argument returns nothing and sets `error`.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::string& error);
    static const char* usage();
};

}  // namespace pomtik
