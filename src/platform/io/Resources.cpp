/*
 * Turns a resource name, with or without its extension, into the path of an existing file under
 * one root folder. The lookups by kind all go through find(), which refuses unsafe names, tries
 * the name as written and then tries the extensions of the wanted kind; readText() also loads what
 * was found. The root is shared by the whole process behind a mutex and worked out on first use.
 */
#include "platform/io/Resources.h"

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/core/Services.h"
#include "platform/io/Files.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Order is priority in these tables: with both a.json and a.txt present, "a" gives a.json.
constexpr std::array<std::string_view, 5> kTextExtensions = {".json", ".txt", ".csv", ".xml",
                                                             ".bytes"};
constexpr std::array<std::string_view, 6> kPictureExtensions = {".png", ".jpg",  ".jpeg",
                                                                ".svg", ".webp", ".bmp"};
constexpr std::array<std::string_view, 6> kClipExtensions = {".mp4", ".m4v", ".webm",
                                                             ".mov", ".mkv", ".ogv"};
constexpr std::array<std::string_view, 4> kAudioExtensions = {".mp3", ".ogg", ".wav", ".flac"};

// An empty folder means that no root has been chosen or worked out yet.
struct RootSetting {
    std::mutex mutex;
    std::string folder;
};

// A local static is built on the first call, so static initialisers elsewhere can use it in any
// order.
RootSetting& rootSetting() {
    static RootSetting setting;
    return setting;
}
// Back to the folder next to the executable, found again on next use.
const ResetStep defaultRoot([] { Resources::setRoot({}); });

std::string executableFolder() {
    // SDL hands over ownership of this string, so it is copied before being freed.
    if (char* base = SDL_GetBasePath()) {
        std::string folder = base;
        SDL_free(base);
        return folder;
    }
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the link, the root becomes relative to the working directory.
    return ec ? std::string(".") : exe.parent_path().string();
}

std::optional<std::string> firstExisting(const std::string& base,
                                         std::span<const std::string_view> extensions) {
    for (const auto extension : extensions) {
        std::string candidate = base;
        candidate.append(extension);
        if (fileExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::string Resources::root() {
    auto& setting = rootSetting();
    std::lock_guard lock(setting.mutex);
    if (setting.folder.empty())
        setting.folder = pathJoin(executableFolder(), "assets");
    return setting.folder;
}

void Resources::setRoot(const std::string& folder) {
    auto& setting = rootSetting();
    std::lock_guard lock(setting.mutex);
    setting.folder = folder;
}

bool Resources::isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    // Whole path parts are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : fs::path(name)) {
        if (part == "..")
            return false;
    }
    // C file calls stop at a NUL, so they would open a shorter name than the one checked here.
    return name.find('\0') == std::string::npos;
}

std::optional<std::string> Resources::find(const std::string& name, Kind kind) {
    if (!isSafeName(name))
        return std::nullopt;
    const std::string base = pathJoin(root(), name);
    // An exact name wins whatever its extension, even one outside the wanted kind.
    if (fileExists(base))
        return base;
    switch (kind) {
        case Kind::Text:
            return firstExisting(base, kTextExtensions);
        case Kind::Picture:
            return firstExisting(base, kPictureExtensions);
        case Kind::Clip:
            return firstExisting(base, kClipExtensions);
        case Kind::Audio:
            return firstExisting(base, kAudioExtensions);
        case Kind::Any:
            break;
    }
    // The recursion is one level deep, since none of these kinds reaches this loop. Text comes
    // first: "intro" gives intro.txt before intro.mp4.
    for (const auto kinds : {Kind::Text, Kind::Picture, Kind::Clip, Kind::Audio}) {
        if (auto found = find(name, kinds))
            return found;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::readText(const std::string& name) {
    const auto path = find(name, Kind::Text);
    if (!path)
        return std::nullopt;
    return readFile(*path).toOptional();
}

std::optional<std::string> Resources::picturePath(const std::string& name) {
    return find(name, Kind::Picture);
}

std::optional<std::string> Resources::clipPath(const std::string& name) {
    return find(name, Kind::Clip);
}

std::optional<std::string> Resources::audioPath(const std::string& name) {
    return find(name, Kind::Audio);
}

}  // namespace platform
