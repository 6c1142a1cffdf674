#include "platform/device/Device.h"

#include <SDL.h>
#include <sys/statvfs.h>

#include <cctype>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace platform {
namespace {

std::string preferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr)
        return {};
    std::string name;
    if (locales[0].language != nullptr) {
        name = locales[0].language;
        if (locales[0].country != nullptr && *locales[0].country != '\0') {
            name += '_';
            name += locales[0].country;
        }
    }
    // The list belongs to the caller and is freed in one piece; `name` already holds copies of its
    // strings.
    SDL_free(locales);
    return name;
}

// statvfs needs a path that exists; a data folder not made yet lives on the
// file system of its nearest existing parent.
std::filesystem::path existingAncestor(std::filesystem::path path) {
    if (path.empty())
        return ".";
    // Made absolute first, so that a relative path has parents all the way up to the root. The
    // root is its own parent, which is what ends the loop when nothing below it exists.
    path = std::filesystem::absolute(path);
    std::error_code ec;
    while (!std::filesystem::exists(path, ec) && path.has_parent_path() &&
           path.parent_path() != path)
        path = path.parent_path();
    return path;
}

std::int64_t freeMegabytesOn(const std::filesystem::path& folder) {
    auto path = existingAncestor(folder);
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) {
        logLine(LogLevel::warning, "device",
                "Free space unknown for " + path.string() + ": " +
                    std::error_code(errno, std::generic_category()).message());
        return 0;
    }
    auto bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    return static_cast<std::int64_t>(bytes / (1024ull * 1024ull));
}

// Only `text` is folded to lower case, so `prefix` must already be lower case. The cast keeps
// bytes above 127 from reaching tolower as negative values, which it does not accept.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool isWebAddress(std::string_view address) {
    std::string_view rest;
    if (startsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (startsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return false;
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority.substr(0, authority.rfind(':'));
    // An IPv6 host has colons of its own, so cutting at the last one would turn "[::1]" into "[:".
    // The closing bracket marks the end instead; without one, npos + 1 wraps to 0 and the host is
    // empty.
    if (!host.empty() && host.front() == '[')
        host = authority.substr(0, authority.find(']') + 1);
    return !host.empty();
}

Device::Device(DeviceSettings settings) : settings_(std::move(settings)) {}

Device& Device::instance() {
    return singleton<Device>();
}

// The sleep timeout and the usage reporting state are kept.
void Device::configure(DeviceSettings settings) {
    settings_ = std::move(settings);
    openedURLs_.clear();
    quitRequested_ = false;
}

std::string Device::systemLanguage() const {
    if (settings_.systemLanguage)
        return *settings_.systemLanguage;
    return preferredLocale();
}

RuntimePlatform Device::platform() const {
    std::string_view name = SDL_GetPlatform();
    if (name == "Android")
        return RuntimePlatform::Android;
    if (name == "iOS")
        return RuntimePlatform::IPhonePlayer;
    if (name == "Windows")
        return RuntimePlatform::WindowsPlayer;
    if (name == "Mac OS X")
        return RuntimePlatform::OSXPlayer;
    return RuntimePlatform::LinuxPlayer;  // Linux and the other Unix desktops
}

NetworkReachability Device::internetReachability() const {
    if (settings_.offline)
        return NetworkReachability::NotReachable;
    return checkInternetReachability();
}

std::int64_t Device::freeMegabytes() const {
    // Tests whether a value was given, not the value, so a pinned 0 reports a full disk.
    if (settings_.freeMB)
        return *settings_.freeMB;
    return freeMegabytesOn(settings_.dataFolder);
}

bool Device::openURL(std::string_view address) {
    if (!isWebAddress(address)) {
        logLine(LogLevel::warning, "device",
                "OpenURL refused, not an http or https address: " + std::string(address));
        return false;
    }
    std::string url(address);
    if (!settings_.headless && SDL_OpenURL(url.c_str()) != 0) {
        logLine(LogLevel::warning, "device", "OpenURL failed for " + url + ": " + SDL_GetError());
        return false;
    }
    // What a headless run would have shown, for the one reading its output.
    if (settings_.headless)
        logLine(LogLevel::info, "device", "OpenURL recorded: " + url);
    openedURLs_.push_back(std::move(url));
    return true;
}

void Device::setSleepTimeout(int value) {
    // Stored before the headless check, so sleepTimeout() reports the request even when the screen
    // is left alone.
    sleepTimeout_ = value;
    if (settings_.headless)
        return;
    if (value == NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace platform
