#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace platform {

// What the runner tells the device layer before the first frame. The device
// facts (language, free space, network) come from the machine unless the
// command line pins them, which is how scripted runs and tests reproduce a
// Spanish tablet with a full disk and no network on any machine.
struct DeviceSettings {
    std::optional<std::string> systemLanguage;  // --system-language pt_BR
    std::optional<std::int64_t> freeMB;         // --free-mb 50
    bool offline = false;                       // --offline
    bool headless = false;             // --headless: record, never open or touch the screen
    std::filesystem::path dataFolder;  // the folder whose file system free space is about
};

// Reads the device option at args[index] into `settings`. Returns how many
// arguments it used (0 when args[index] is not a device option); a device
// option with a missing or unusable value sets `error` and returns 0.
std::size_t consumeDeviceArgument(std::span<const std::string> args, std::size_t index,
                                  DeviceSettings& settings, std::string& error);

}  // namespace platform
