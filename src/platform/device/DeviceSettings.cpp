/*
 * Parses one device option per call, so a runner can offer it each argument in turn and step
 * forward by the count returned: {"--free-mb", "50"} gives 2. A return of 0 has two meanings, told
 * apart by `error`, which is written on failure but not cleared here.
 */
#include "platform/device/DeviceSettings.h"

#include <charconv>

namespace platform {
namespace {

bool wantsValue(std::span<const std::string> args, std::size_t index, std::string& error) {
    // An empty value counts as missing.
    if (index + 1 < args.size() && !args[index + 1].empty())
        return true;
    error = args[index] + " needs a value";
    return false;
}

std::optional<std::int64_t> parseMegabytes(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "50MB" parses as 50 but `end`
    // falls short of the text and it is refused. Numbers too large for 64 bits set `ec`.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::size_t consumeDeviceArgument(std::span<const std::string> args, std::size_t index,
                                  DeviceSettings& settings, std::string& error) {
    if (index >= args.size())
        return 0;
    const std::string& option = args[index];
    if (option == "--offline") {
        settings.offline = true;
        return 1;
    }
    if (option == "--headless") {
        settings.headless = true;
        return 1;
    }
    if (option == "--system-language") {
        if (!wantsValue(args, index, error))
            return 0;
        settings.systemLanguage = args[index + 1];
        return 2;
    }
    if (option == "--free-mb") {
        if (!wantsValue(args, index, error))
            return 0;
        auto mb = parseMegabytes(args[index + 1]);
        if (!mb) {
            error = "--free-mb wants a whole number of megabytes, not \"" + args[index + 1] + "\"";
            return 0;
        }
        settings.freeMB = *mb;
        return 2;
    }
    return 0;
}

}  // namespace platform
