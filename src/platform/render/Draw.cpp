#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/render/DrawList.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderPass.h"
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

DrawCommand copyOf(const Texture& tex, Color tint) {
    DrawCommand c;
    c.r = channel(tint.r);
    c.g = channel(tint.g);
    c.b = channel(tint.b);
    c.a = channel(tint.a);
    c.blend = static_cast<SDL_BlendMode>(tex.blendMode());
    c.scale = static_cast<SDL_ScaleMode>(tex.scaleMode());
    c.content = tex.contentId();
    c.texture = &tex;
    c.planes = tex.planes();
    return c;
}

// Inside a render pass the command joins the frame's list; outside one it is
// drawn at once, and what is on screen no longer matches the last frame.
void submit(DrawCommand&& c) {
    if (DrawList* list = DrawList::recording()) {
        list->add(std::move(c));
        return;
    }
    // Over the last frame, as it would have been had it been drawn at once.
    RenderPass::drawHeldFrame();
    c.run(Renderer::instance().sdl());
    RenderPass::forgetScreen();
}

}  // namespace

void Draw::texture(const Texture& tex, Rect dst, Color tint, float rotationDeg, bool flipX,
                   bool flipY) {
    if (!Renderer::instance().sdl() || !tex.sdl() || tint.a <= 0)
        return;
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect src{0, 0, tex.width(), tex.height()};
    if (rotationDeg == 0 && !cropToScreen(tex, dst, flipX, flipY, src))
        return;
    DrawCommand c = copyOf(tex, tint);
    c.kind = DrawCommand::Kind::CopyEx;
    c.src = src;
    c.dst = {dst.x, dst.y, dst.w, dst.h};
    c.angle = rotationDeg;
    c.flip = static_cast<SDL_RendererFlip>(flip);
    submit(std::move(c));
}

void Draw::textureRegion(const Texture& tex, Rect src, Rect dst, Color tint) {
    if (!Renderer::instance().sdl() || !tex.sdl() || tint.a <= 0)
        return;
    DrawCommand c = copyOf(tex, tint);
    c.kind = DrawCommand::Kind::Copy;
    c.src = {static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
             static_cast<int>(src.h)};
    c.dst = {dst.x, dst.y, dst.w, dst.h};
    submit(std::move(c));
}

void Draw::fillRect(Rect rect, Color col) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!r || col.a <= 0)
        return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    SDL_GetRenderDrawBlendMode(r, &c.blend);
    c.r = channel(col.r);
    c.g = channel(col.g);
    c.b = channel(col.b);
    c.a = channel(col.a);
    c.dst = {rect.x, rect.y, rect.w, rect.h};
    submit(std::move(c));
}

void Draw::clear(Color col) {
    if (!Renderer::instance().sdl())
        return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Clear;
    c.r = static_cast<Uint8>(col.r * 255);
    c.g = static_cast<Uint8>(col.g * 255);
    c.b = static_cast<Uint8>(col.b * 255);
    c.a = 255;
    submit(std::move(c));
}

void Draw::setClip(const SDL_Rect* clip) {
    if (DrawList* list = DrawList::recording())
        list->setClip(clip);
    else if (SDL_Renderer* r = Renderer::instance().sdl())
        SDL_RenderSetClipRect(r, clip);
}

}  // namespace platform
