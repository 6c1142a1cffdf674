#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Ref.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Drawable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Image::setArt(const std::string& art) {
    if (art == art_)
        return;
    art_ = art;
    texture_.reset();
    aspect_ = 0;
    rasterW_ = rasterH_ = 0;
    onItsWay_->forget();
}

Rect Image::fitted(Rect r) const {
    if (!preserveAspect || aspect_ <= 0 || r.h <= 0)
        return r;
    if (r.w / r.h > aspect_) {
        float w = r.h * aspect_;
        return {r.x + (r.w - w) / 2, r.y, w, r.h};
    }
    float h = r.w / aspect_;
    return {r.x, r.y + (r.h - h) / 2, r.w, h};
}

void Image::prepare(std::function<void()> done) {
    Rect r = RectTransform::screenRectOf(object());
    if (art_.empty() || texture_ || r.w < 1 || r.h < 1) {
        done();
        return;
    }
    // The same first raster drawGraphic would make: with preserveAspect, the
    // probe at the drawn width that tells the art's shape.
    bool probe = preserveAspect && aspect_ <= 0;
    Rect dst = fitted(r);
    int w = probe ? std::max(1, static_cast<int>(r.w)) : static_cast<int>(std::lround(dst.w));
    int h = probe ? 0 : static_cast<int>(std::lround(dst.h));
    Ref<Image> self = this;
    std::string art = art_;
    ArtCache::getLater(art, w, h, [self, art, probe, done = std::move(done)](TexturePtr t) {
        Image* image = self.get();
        if (image && t && image->art_ == art && !image->texture_ && t->height() > 0) {
            if (probe)
                image->aspect_ = static_cast<float>(t->width()) / t->height();
            image->rasterW_ = t->width();
            image->rasterH_ = t->height();
            image->texture_ = std::move(t);
        }
        done();
    });
}

void Image::drawGraphic(const PlacedGraphic& placed) {
    if (art_.empty())
        return;
    if (preserveAspect && aspect_ <= 0) {
        // The art's own shape, from a first rasterisation at the drawn width.
        if (auto probe = ArtCache::get(art_, std::max(1, static_cast<int>(placed.screenRect.w)), 0);
            probe && probe->height() > 0) {
            aspect_ = static_cast<float>(probe->width()) / probe->height();
            texture_ = probe;  // kept when it already has the fitted size
            rasterW_ = probe->width();
            rasterH_ = probe->height();
        }
    }
    Rect dst = fitted(placed.screenRect);
    int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
    if (w < 1 || h < 1)
        return;
    if (texture_ && std::abs(w - rasterW_) <= 1 && std::abs(h - rasterH_) <= 1) {
        w = rasterW_;
        h = rasterH_;
    }

    // Rasterise again when the size moved a lot, or when it settled at a new
    // size (after a layout or an animation), but not on every frame of a change.
    stableDraws_ = (w == lastW_ && h == lastH_) ? stableDraws_ + 1 : 0;
    lastW_ = w;
    lastH_ = h;
    bool far = std::abs(w - rasterW_) * 4 > rasterW_ || std::abs(h - rasterH_) * 4 > rasterH_;
    bool settled = stableDraws_ >= 5 && (w != rasterW_ || h != rasterH_);
    if (!texture_ || far || settled) {
        if (!texture_ || clockPolicy().waitsForWork()) {
            if (auto t = ArtCache::get(art_, w, h)) {
                texture_ = std::move(t);
                rasterW_ = w;
                rasterH_ = h;
            }
        } else if (!onItsWay_->isFor(w, h)) {
            // Where frames do not wait for work (the real clock) a new size
            // is made in the background and the old raster is drawn, scaled,
            // meanwhile: a shelf of pictures that settles after an animation
            // would otherwise rasterise all of them in one frame.
            onItsWay_->ask(art_, w, h, [this, w, h](TexturePtr t) {
                texture_ = std::move(t);
                rasterW_ = w;
                rasterH_ = h;
            });
        }
    }
    if (!texture_)
        return;
    // A picture within a pixel of its place is copied at its own size to
    // whole pixels: no resampling, so it stays sharp, and the software
    // renderer copies it several times faster than it scales it.
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    if (std::abs(tw - dst.w) <= 1 && std::abs(th - dst.h) <= 1)
        dst = {std::round(dst.x + (dst.w - tw) / 2), std::round(dst.y + (dst.h - th) / 2), tw, th};
    Draw::texture(*texture_, dst, tint(placed));
}

}  // namespace platform
