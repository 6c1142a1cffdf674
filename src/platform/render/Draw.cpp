#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {
Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

namespace {

// Narrows an unrotated draw to the part of the picture that lands on screen,
// in whole texture pixels, moving `dst` to match. A zoomed background is
// mostly off screen, and renderers that scale through a buffer of the whole
// destination (SDL's software one does) would pay for all of it. False when
// nothing of it shows.
bool cropToScreen(const Texture& tex, Rect& dst, bool flipX, bool flipY, SDL_Rect& src) {
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    if (dst.w <= 0 || dst.h <= 0 || dst.x >= sw || dst.y >= sh || dst.x + dst.w <= 0 ||
        dst.y + dst.h <= 0)
        return false;
    if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= sw && dst.y + dst.h <= sh)
        return true;
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    const float ux = tw / dst.w, uy = th / dst.h;  // texture pixels per screen pixel
    // The visible span in texture pixels, counted from the picture's left/top
    // edge on screen, widened to whole pixels.
    float x0 = std::floor(std::max(0.0f, -dst.x) * ux),
          x1 = std::ceil(std::min(dst.w, sw - dst.x) * ux);
    float y0 = std::floor(std::max(0.0f, -dst.y) * uy),
          y1 = std::ceil(std::min(dst.h, sh - dst.y) * uy);
    x0 = std::max(0.0f, x0), y0 = std::max(0.0f, y0), x1 = std::min(tw, x1), y1 = std::min(th, y1);
    if (x1 <= x0 || y1 <= y0)
        return false;
    Rect shown{dst.x + x0 / ux, dst.y + y0 / uy, (x1 - x0) / ux, (y1 - y0) / uy};
    // A mirrored picture shows the mirrored span of its texture.
    src.x = static_cast<int>(flipX ? tw - x1 : x0);
    src.y = static_cast<int>(flipY ? th - y1 : y0);
    src.w = static_cast<int>(x1 - x0);
    src.h = static_cast<int>(y1 - y0);
    dst = shown;
    return true;
}

}  // namespace

void Draw::texture(const Texture& tex, Rect dst, Color tint, float rotationDeg, bool flipX,
                   bool flipY) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!r || !tex.sdl() || tint.a <= 0)
        return;
    SDL_SetTextureColorMod(tex.sdl(), channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(tex.sdl(), channel(tint.a));
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect src{0, 0, tex.width(), tex.height()};
    if (rotationDeg == 0 && !cropToScreen(tex, dst, flipX, flipY, src))
        return;
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderCopyExF(r, tex.sdl(), &src, &d, rotationDeg, nullptr,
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
