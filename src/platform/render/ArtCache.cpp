#include "platform/render/ArtCache.h"

#include <filesystem>
#include <map>

namespace platform {
namespace {
std::string& folder() {
    static std::string f = "assets/art";
    return f;
}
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

TexturePtr ArtCache::get(const std::string& name, int width, int height) {
    static std::map<std::string, std::string> resolved;
    auto it = resolved.find(name);
    if (it == resolved.end())
        it = resolved.emplace(name, resolve(name)).first;
    const std::string& path = it->second;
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
