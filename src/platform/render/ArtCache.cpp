#include "platform/render/ArtCache.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/core/Services.h"
#include "platform/io/BackgroundWork.h"

namespace platform {
namespace {
std::string& folder() {
    static std::string f = "assets/art";
    return f;
}
// A raster on its way to the main thread. Held this way, one whose
// completion never runs (the app quits first) is freed with it.
struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, FreeSurface>;

bool endsWith(const std::string& s, const char* suffix) {
    std::string_view v(suffix);
    return s.size() >= v.size() && s.compare(s.size() - v.size(), v.size(), v) == 0;
}
}  // namespace

void ArtCache::setArtFolder(const std::string& f) {
    folder() = f;
}
const std::string& ArtCache::artFolder() {
    return folder();
}

std::string ArtCache::resolve(const std::string& name) {
    namespace fs = std::filesystem;
    // Passing an error code makes a failed file check count as "not found" instead of throwing.
    std::error_code ec;
    if (fs::path(name).has_extension() && fs::exists(name, ec))
        return name;
    // The order decides between files of the same name: an SVG wins over a PNG. The empty
    // extension comes first for names that already carry one.
    for (const char* ext : {"", ".svg", ".png", ".jpg"}) {
        fs::path p = fs::path(folder()) / (name + ext);
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

namespace {
using RasterKey = std::tuple<std::string, int, int>;
// The SVG rasters being made on the picture worker, each with those asking
// for it after the first.
struct RastersOnTheirWay {
    std::map<RasterKey, std::shared_ptr<std::vector<std::function<void(TexturePtr)>>>> waiting;
};

// Misses are remembered too, as empty paths, so the art folder must be set before a name is first
// looked up. References into the map stay valid as it grows.
const std::string& resolvedPath(const std::string& name) {
    static std::map<std::string, std::string> resolved;
    auto it = resolved.find(name);
    if (it == resolved.end())
        it = resolved.emplace(name, ArtCache::resolve(name)).first;
    return it->second;
}
}  // namespace

void ArtCache::getLater(const std::string& name, int width, int height,
                        std::function<void(TexturePtr)> done) {
    const std::string& path = resolvedPath(name);
    if (!endsWith(path, ".svg")) {
        done(get(name, width, height));
        return;
    }
    if (auto hit = TextureLoader::cachedSvg(path, width, height)) {
        done(hit);
        return;
    }
    // Sprites that share a picture (a scenery's flipped edges, a shelf of
    // like tiles) ask for it in the same frame, before any raster is made:
    // they wait for the one already on its way instead of each getting a
    // raster of their own, which would keep the same pixels several times.
    auto& onTheirWay = service<RastersOnTheirWay>().waiting;
    const RasterKey key{path, width, height};
    if (auto it = onTheirWay.find(key); it != onTheirWay.end()) {
        it->second->push_back(std::move(done));
        return;
    }
    auto waiting = std::make_shared<std::vector<std::function<void(TexturePtr)>>>();
    onTheirWay.emplace(key, waiting);
    runInBackground(
        [path, width, height] {
            return OwnedSurface(TextureLoader::rasterizeSvg(path, width, height));
        },
        [key, waiting, done = std::move(done)](OwnedSurface surface) {
            const auto& [path, width, height] = key;
            // One made on the main thread meanwhile (a picture drawn before
            // its raster came) is handed out instead, so both are not kept.
            TexturePtr texture = TextureLoader::cachedSvg(path, width, height);
            if (!texture)
                texture = TextureLoader::adoptSvgRaster(path, width, height, surface.release());
            // A reset since the request may have put a newer request in its place.
            auto& onTheirWay = service<RastersOnTheirWay>().waiting;
            if (auto it = onTheirWay.find(key); it != onTheirWay.end() && it->second == waiting)
                onTheirWay.erase(it);
            done(texture);
            for (auto& also : *waiting)
                also(texture);
        },
        WorkLane::Pictures);
}

TexturePtr ArtCache::get(const std::string& name, int width, int height) {
    const std::string& path = resolvedPath(name);
    if (path.empty())
        return nullptr;
    if (endsWith(path, ".svg"))
        return TextureLoader::loadSvg(path, width, height);
    // Weak pointers share a picture while someone uses it without keeping it alive; after the last
    // user lets go, the next call loads it again.
    static std::map<std::string, std::weak_ptr<Texture>> pictures;
    if (auto hit = pictures[path].lock())
        return hit;
    auto tex = TextureLoader::loadFile(path);
    pictures[path] = tex;
    return tex;
}

}  // namespace platform
