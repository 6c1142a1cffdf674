/*
 * Turns font names into open SDL_ttf handles, keeping both the lookups and the handles in one
 * shared cache. Fonts::get resolves the name to a file, looks for a bold or italic sibling when
 * asked, then reuses or opens the handle for that file, size and style. SDL_ttf is started by the
 * first request that needs it. Handles last until clear or setFontFolder closes them, so callers
 * must fetch them again afterwards.
 */
#include "platform/ui/Fonts.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct FontCache {
    std::string folder = "assets/fonts";
    // Font name to path; an empty path records a miss, so the disk is not searched again until
    // clear.
    std::map<std::string, std::string> resolved;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open;

    ~FontCache() { closeAll(); }
    void closeAll() {
        for (auto& [key, font] : open)
            if (font)
                TTF_CloseFont(font);
        open.clear();
    }
};

FontCache& cache() {
    static FontCache c;
    return c;
}

bool ttfReady() {
    if (TTF_WasInit())
        return true;
    // A failed start is not remembered, so the next request tries again.
    if (TTF_Init() != 0) {
        logLine(LogLevel::error, "text",
                std::string("cannot start font rendering: ") + TTF_GetError());
        return false;
    }
    return true;
}

std::string findFile(const std::string& name) {
    std::error_code ec;
    std::string file = fs::path(name).has_extension() ? name : name + ".ttf";
    if (fs::path p = fs::path(cache().folder) / file; fs::is_regular_file(p, ec))
        return p.string();
    // Debian keeps each family in a folder of its own.
    for (const char* root : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"}) {
        for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (fs::path p = it->path() / file; fs::is_regular_file(p, ec))
                return p.string();
    }
    return {};
}

// "Andika-Regular" -> "Andika"; "Quicksand-Bold" -> "Quicksand".
std::string familyOf(const std::string& name) {
    for (const char* suffix : {"-Regular", "-Bold", "-Italic", "-BoldItalic", "-Medium"}) {
        std::string_view s(suffix);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            return name.substr(0, name.size() - s.size());
    }
    return name;
}

}  // namespace

void Fonts::setFontFolder(const std::string& folder) {
    // Cached paths and misses belong to the old folder, so they go first.
    clear();
    cache().folder = folder;
}

const std::string& Fonts::fontFolder() {
    return cache().folder;
}

std::string Fonts::resolve(const std::string& name) {
    auto& c = cache();
    auto it = c.resolved.find(name);
    if (it == c.resolved.end()) {
        it = c.resolved.emplace(name, findFile(name)).first;
        // Names with -Bold or -Italic miss quietly, because get() tries such variants without
        // knowing whether they exist.
        if (it->second.empty() && name.find("-Bold") == std::string::npos &&
            name.find("-Italic") == std::string::npos)
            logLine(LogLevel::warning, "text", "font not found: " + name);
    }
    return it->second;
}

TTF_Font* Fonts::get(const std::string& name, int pixelSize, bool bold, bool italic) {
    if (pixelSize < 1 || !ttfReady())
        return nullptr;
    // Prefer the family's own drawn variant over a synthetic one.
    std::string file = resolve(name);
    int synthetic = TTF_STYLE_NORMAL;
    if (bold || italic) {
        const char* variant = bold && italic ? "-BoldItalic" : bold ? "-Bold" : "-Italic";
        // Andika-Regular in bold tries Andika-Bold; without that file, the regular one is opened
        // with SDL_ttf's bold style.
        std::string own = resolve(familyOf(name) + variant);
        if (!own.empty() && own != file)
            file = own;
        else
            synthetic = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    }
    if (file.empty())
        return nullptr;
    // Keyed by file, so names that resolve to the same file can share a handle. The style is part
    // of the key because it is set on the handle itself.
    auto key = std::make_tuple(file, pixelSize, synthetic);
    auto& open = cache().open;
    if (auto it = open.find(key); it != open.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font)
        logLine(LogLevel::error, "text", "cannot open font " + file + ": " + TTF_GetError());
    else
        TTF_SetFontStyle(font, synthetic);
    // Null is stored too, so a failed open is not retried for this key until clear.
    open[key] = font;
    return font;
}

void Fonts::clear() {
    cache().closeAll();
    cache().resolved.clear();
}

}  // namespace platform
