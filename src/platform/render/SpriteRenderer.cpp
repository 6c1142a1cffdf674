#include "platform/render/SpriteRenderer.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"

namespace platform {

void SpriteRenderer::setArt(const std::string& path) {
    if (path == art_)
        return;
    art_ = path;
    texture_.reset();
    rasterHeight_ = 0;
}

void SpriteRenderer::setTexture(TexturePtr tex) {
    art_.clear();
    texture_ = std::move(tex);
    rasterHeight_ = 0;
}

Rect SpriteRenderer::worldBounds() const {
    Vec2 s = object().worldScale() * size;
    Vec2 p = object().worldPosition();
    return {p.x - std::abs(s.x) * pivot.x, p.y - std::abs(s.y) * pivot.y, std::abs(s.x),
            std::abs(s.y)};
}

void SpriteRenderer::draw(const Camera& camera) {
    Vec2 s = object().worldScale() * size;
    float ppu = camera.pixelsPerUnit();
    float wPx = std::abs(s.x) * ppu, hPx = std::abs(s.y) * ppu;
    if (wPx < 0.5f || hPx < 0.5f)
        return;
    if (!art_.empty()) {
        int want = static_cast<int>(std::lround(hPx));
        // Rasterise again only when the drawn size moves by more than a quarter.
        if (!texture_ || want > rasterHeight_ * 5 / 4 || want < rasterHeight_ * 3 / 4) {
            if (auto t = ArtCache::get(art_, static_cast<int>(std::lround(wPx)), want)) {
                texture_ = t;
                rasterHeight_ = want;
            }
        }
    }
    if (!texture_)
        return;
    Vec2 p = object().worldPosition();
    Vec2 topLeftWorld{p.x - std::abs(s.x) * pivot.x, p.y + std::abs(s.y) * (1 - pivot.y)};
    Vec2 tl = camera.WorldToScreenPoint(topLeftWorld);
    Color tint = {color.r * object().color.r, color.g * object().color.g,
                  color.b * object().color.b, color.a * object().color.a * object().worldAlpha()};
    Draw::texture(*texture_, {tl.x, tl.y, wPx, hPx}, tint, -object().worldRotation(),
                  flipX != (s.x < 0), s.y < 0);
}

}  // namespace platform
