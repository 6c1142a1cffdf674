#include "platform/render/ArtCache.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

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
    std::error_code ec;
    if (fs::path(name).has_extension() && fs::exists(name, ec))
        return name;
    for (const char* ext : {"", ".svg", ".png", ".jpg"}) {
        fs::path p = fs::path(folder()) / (name + ext);
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

namespace {
using RasterKey = std::tuple<std::string, int, int>;
std::map<RasterKey, std::vector<std::function<void(TexturePtr)>>>& rastersOnTheirWay() {
    static std::map<RasterKey, std::vector<std::function<void(TexturePtr)>>> waiting;
    return waiting;
}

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
    // A scene asks for the same art at the same size for many of its parts
    // (its backdrop, every panel's dim, every tile's card) before the first
    // raster is back: they all wait for that one instead of queueing their own.
    RasterKey key{path, width, height};
    auto [waiting, first] = rastersOnTheirWay().try_emplace(key);
    waiting->second.push_back(std::move(done));
    if (!first)
        return;
    runInBackground(
        [path, width, height] {
            return OwnedSurface(TextureLoader::rasterizeSvg(path, width, height));
        },
        [key](OwnedSurface surface) {
            TexturePtr texture = TextureLoader::adoptSvgRaster(std::get<0>(key), std::get<1>(key),
                                                               std::get<2>(key), surface.release());
            // Taken out first: a callback may ask for the same raster again.
            auto node = rastersOnTheirWay().extract(key);
            if (node)
                for (auto& done : node.mapped())
                    done(texture);
        },
        WorkLane::Pictures);
}

TexturePtr ArtCache::get(const std::string& name, int width, int height) {
    const std::string& path = resolvedPath(name);
    if (path.empty())
        return nullptr;
    if (endsWith(path, ".svg"))
        return TextureLoader::loadSvg(path, width, height);
    static std::map<std::string, std::weak_ptr<Texture>> pictures;
    if (auto hit = pictures[path].lock())
        return hit;
    auto tex = TextureLoader::loadFile(path);
    pictures[path] = tex;
    return tex;
}

}  // namespace platform
