#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {
uint64_t newContentId() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height), contentId_(newContentId()) {}

Texture::~Texture() {
    if (texture_)
        SDL_DestroyTexture(texture_);
}

void Texture::replace(SDL_Texture* texture, int width, int height) {
    if (texture_ && texture_ != texture)
        SDL_DestroyTexture(texture_);
    texture_ = texture;
    width_ = width;
    height_ = height;
    contentId_ = newContentId();
}

void Texture::markChanged() {
    contentId_ = newContentId();
}

namespace {

TexturePtr fromSurface(SDL_Surface* surface, const std::string& what) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!surface) {
        logLine("cannot decode picture " + what + ": " + IMG_GetError());
        return nullptr;
    }
    if (!r) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Smooth scaling: pages and art are drawn at many sizes.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
    int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
        logLine("cannot make texture for " + what + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeBest);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return std::make_shared<Texture>(t, w, h);
}

std::map<std::tuple<std::string, int, int>, std::weak_ptr<Texture>>& svgCache() {
    static std::map<std::tuple<std::string, int, int>, std::weak_ptr<Texture>> cache;
    return cache;
}

}  // namespace

TexturePtr TextureLoader::loadFile(const std::string& path) {
    return fromSurface(IMG_Load(path.c_str()), path);
}

TexturePtr TextureLoader::loadMemory(const void* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    return fromSurface(IMG_Load_RW(rw, 1), "picture in memory");
}

TexturePtr TextureLoader::loadSvg(const std::string& path, int width, int height) {
    if (auto hit = cachedSvg(path, width, height))
        return hit;
    return adoptSvgRaster(path, width, height, rasterizeSvg(path, width, height));
}

TexturePtr TextureLoader::cachedSvg(const std::string& path, int width, int height) {
    return svgCache()[std::make_tuple(path, width, height)].lock();
}

SDL_Surface* TextureLoader::rasterizeSvg(const std::string& path, int width, int height) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
}

TexturePtr TextureLoader::adoptSvgRaster(const std::string& path, int width, int height,
                                         SDL_Surface* surface) {
    auto tex = fromSurface(surface, path);
    if (tex)
        svgCache()[std::make_tuple(path, width, height)] = tex;
    return tex;
}

void TextureLoader::clearCache() {
    svgCache().clear();
}

}  // namespace platform
