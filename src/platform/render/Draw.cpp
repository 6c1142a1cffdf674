#include <SDL.h>

#include <algorithm>

#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {
Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

void Draw::texture(const Texture& tex, Rect dst, Color tint, float rotationDeg, bool flipX,
                   bool flipY) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!r || !tex.sdl() || tint.a <= 0)
        return;
    SDL_SetTextureColorMod(tex.sdl(), channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(tex.sdl(), channel(tint.a));
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(r, tex.sdl(), nullptr, &d, rotationDeg, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void Draw::textureRegion(const Texture& tex, Rect src, Rect dst, Color tint) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!r || !tex.sdl() || tint.a <= 0)
        return;
    SDL_SetTextureColorMod(tex.sdl(), channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(tex.sdl(), channel(tint.a));
    SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
               static_cast<int>(src.h)};
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderCopyF(r, tex.sdl(), &s, &d);
}

void Draw::fillRect(Rect rect, Color c) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!r || c.a <= 0)
        return;
    SDL_SetRenderDrawColor(r, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_FRect d{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(r, &d);
}

}  // namespace platform
