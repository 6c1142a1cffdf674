#include "platform/media/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

// Trilinear filtering means mipmaps, and SDL2's renderers build none (only
// its Direct3D and Metal back ends filter anisotropically). The best SDL can
// do is its "best" scale mode: linear filtering on every back end, which keeps
// a page drawn smaller than its picture smooth rather than blocky.
void useSmoothFiltering(SDL_Texture* texture) {
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeBest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

}  // namespace

TexturePtr Picture::createTexture(int width, int height) {
    SDL_Renderer* renderer = Renderer::instance().sdl();
    SDL_Texture* t = nullptr;
    if (renderer && width > 0 && height > 0) {
        t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                              height);
        if (t)
            useSmoothFiltering(t);
        else
            logLine(std::string("cannot make texture: ") + SDL_GetError());
    }
    return std::make_shared<Texture>(t, width, height);
}

bool Picture::loadImage(Texture& texture, const void* data, std::size_t size) {
    SDL_Renderer* renderer = Renderer::instance().sdl();
    if (!renderer || !data || size == 0)
        return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) {
        logLine(std::string("cannot decode picture: ") + IMG_GetError());
        return false;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
    int width = surface->w, height = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
        logLine(std::string("cannot make texture: ") + SDL_GetError());
        return false;
    }
    useSmoothFiltering(t);
    texture.replace(t, width, height);
    return true;
}

bool Picture::loadImage(Texture& texture, const std::string& bytes) {
    return loadImage(texture, bytes.data(), bytes.size());
}

TexturePtr Picture::loadFile(const std::string& path) {
    return TextureLoader::loadFile(path);
}

}  // namespace platform
