#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"

namespace platform {

namespace {

// The raster for a sprite drawn at wPx x hPx, `height` pixels high. Past a
// few million pixels the picture is scaled up instead: a zoom into a
// background must not stall the frame.
std::pair<int, int> rasterSize(float wPx, float hPx, float height) {
    float aspect = wPx / hPx;
    constexpr float kMaxPixels = 4.2e6f, kMaxSide = 4096;
    height = std::min({height, std::sqrt(kMaxPixels / aspect), kMaxSide, kMaxSide / aspect});
    return {std::max(1, static_cast<int>(std::lround(height * aspect))),
            std::max(1, static_cast<int>(std::lround(height)))};
}

}  // namespace

void SpriteRenderer::prepare(const Camera& camera, std::function<void()> done) {
    Vec2 s = object().worldScale() * size;
    float ppu = camera.pixelsPerUnit();
    float wPx = std::abs(s.x) * ppu, hPx = std::abs(s.y) * ppu;
    if (art_.empty() || texture_ || wPx < 0.5f || hPx < 0.5f) {
        done();
        return;
    }
    auto [w, h] = rasterSize(wPx, hPx, std::round(hPx));
    Ref<SpriteRenderer> self = this;
    std::string art = art_;
    ArtCache::getLater(art, w, h, [self, art, h, done = std::move(done)](TexturePtr t) {
        SpriteRenderer* s = self.get();
        if (s && t && s->art_ == art && !s->texture_) {
            s->texture_ = std::move(t);
            s->rasterHeight_ = h;
        }
        done();
    });
}

void SpriteRenderer::setArt(const std::string& path) {
    if (path == art_)
        return;
    setTexture(nullptr);  // new art starts with no raster, and none on its way
    art_ = path;
}

void SpriteRenderer::setTexture(TexturePtr tex) {
    art_.clear();
    texture_ = std::move(tex);
    rasterHeight_ = 0;
    onItsWay_->forget();
}

Rect SpriteRenderer::worldBounds() const {
    Vec2 s = object().worldScale() * size;
    Vec2 p = object().worldPosition();
    return {p.x - std::abs(s.x) * pivot.x, p.y - std::abs(s.y) * pivot.y, std::abs(s.x),
            std::abs(s.y)};
}

void SpriteRenderer::draw(const Camera& camera) {
    const Object::WorldPose pose = object().worldPose();
    Vec2 s = pose.scale * size;
    float ppu = camera.pixelsPerUnit();
    float wPx = std::abs(s.x) * ppu, hPx = std::abs(s.y) * ppu;
    if (wPx < 0.5f || hPx < 0.5f)
        return;
    if (!art_.empty()) {
        int want = static_cast<int>(std::lround(hPx));
        // Rasterising is the costly part of drawing art, so it is done again
        // only when the drawn size grows by a quarter (with room to grow on,
        // so a zoom re-rasterises a few times, not every frame) or falls
        // below half.
        // A sprite that came to rest drawn larger than its raster (a zoom
        // that stopped within that quarter) is made again at its size, or it
        // would stay soft for good.
        stableDraws_ = want == lastWant_ ? stableDraws_ + 1 : 0;
        lastWant_ = want;
        bool settledSoft = texture_ && stableDraws_ >= 5 && want > rasterHeight_;
        if (!texture_ || want > rasterHeight_ * 5 / 4 || want < rasterHeight_ / 2 || settledSoft) {
            bool growing = want > rasterHeight_ && texture_ && !settledSoft;
            auto [w, h] = rasterSize(wPx, hPx, growing ? want * 1.5f : static_cast<float>(want));
            if (!texture_) {
                if (auto t = ArtCache::get(art_, w, h)) {
                    texture_ = t;
                    rasterHeight_ = h;
                }
            } else if (h != rasterHeight_ && !onItsWay_->waiting()) {
                // Shown at its old raster, scaled, until the new one is made.
                // One raster at a time: a sprite growing through a zoom would
                // otherwise ask for a new size every frame and bury the
                // picture worker (and the next scene's art) under them.
                onItsWay_->ask(art_, w, h, [this, h](TexturePtr t) {
                    texture_ = std::move(t);
                    rasterHeight_ = h;
                });
            }
        }
    }
    if (!texture_)
        return;
    Vec2 p = pose.position;
    Vec2 topLeftWorld{p.x - std::abs(s.x) * pivot.x, p.y + std::abs(s.y) * (1 - pivot.y)};
    Vec2 tl = camera.WorldToScreenPoint(topLeftWorld);
    const Color& own = object().color;
    Color tint = {color.r * own.r, color.g * own.g, color.b * own.b, color.a * own.a * pose.alpha};
    Draw::texture(*texture_, {tl.x, tl.y, wPx, hPx}, tint, -pose.rotation, flipX != (s.x < 0),
                  s.y < 0);
}

}  // namespace platform
