/*
 * Lays a text out at the pixel size it takes on screen, turns it into a texture and draws that
 * texture in the element's rectangle. drawGraphic gathers what shapes the picture into a Key and
 * calls rebuild when it differs from key_. rebuild picks the size through fittingSize, lays the
 * runs out and replaces texture_. Position, tint and small scalings are applied at drawing time,
 * so they need no rebuild.
 */
#include "platform/ui/Text.h"

#include <SDL.h>

#include <cmath>
#include <typeinfo>

#include "platform/core/Object.h"
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Utf8.h"

namespace platform {

std::string Text::shownText() const {
    return upperCase ? toUpperUtf8(text) : text;
}

// The quick check in drawGraphic counts on this shape: exactly one run, neither bold nor italic,
// in the text's colour.
std::vector<TextRun> Text::runs() const {
    return {TextRun{shownText(), false, false, color}};
}

// The text's own colour is left out because the glyphs already carry it; multiplying by it here
// would apply it twice.
Color Text::drawTint(const PlacedGraphic& placed) const {
    const Color& o = object().color;
    return {o.r, o.g, o.b, o.a * placed.alpha};
}

namespace {
int pixels(float v) {
    return static_cast<int>(std::lround(v));
}
}  // namespace

int Text::fittingSize(const Key& key) const {
    if (!key.bestFit || key.minPixels >= key.maxPixels)
        return key.maxPixels;
    auto fits = [&](int size) {
        TextLayoutSettings s{key.font, size, static_cast<float>(key.wrapWidth), key.lineSpacing,
                             key.alignment};
        TextLayout l = TextLayout::make(key.runs, s);
        return !l.brokeWord && l.height <= key.boxHeight &&
               (key.wrapWidth <= 0 || l.width <= key.wrapWidth);
    };
    // A binary search that takes it that when a size fits, the smaller ones do too. With 20 to 32
    // and 25 the largest that fits, it tries 32, 26, 23, 24, 25. The lower end is returned
    // untested, even if the text overflows there.
    int lo = key.minPixels, hi = key.maxPixels;
    if (fits(hi))
        return hi;
    while (lo < hi) {
        // Rounding up keeps the loop moving: for 20 and 21 it tries 21, while rounding down would
        // try 20 forever.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void Text::rebuild(const Key& key) {
    // The key is stored before anything can fail, so a failed render is not tried again until the
    // key changes.
    key_ = key;
    built_ = true;
    texture_.reset();
    lineCount_ = 0;
    pixelSize_ = fittingSize(key);
    TextLayoutSettings s{key.font, pixelSize_, static_cast<float>(key.wrapWidth), key.lineSpacing,
                         key.alignment};
    TextLayout layout = TextLayout::make(key.runs, s);
    lineCount_ = layout.height > 0 ? static_cast<int>(layout.lines.size()) : 0;
    SDL_Renderer* r = Renderer::instance().sdl();
    SDL_Surface* surface = r ? layout.render(s) : nullptr;
    if (!surface)
        return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
    int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t)
        return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texture_ = std::make_shared<Texture>(t, w, h);
}

void Text::drawGraphic(const PlacedGraphic& placed) {
    float s = placed.pixelsPerUnit;
    float boxW = placed.localSize.x * s, boxH = placed.localSize.y * s;
    Key key;
    key.maxPixels = std::max(1, pixels(fontSize * s));
    key.minPixels = std::max(1, std::min(key.maxPixels, pixels(minSize * s)));
    // At least 1, because 0 tells the layout not to wrap.
    key.wrapWidth = wrap ? std::max(1, pixels(boxW)) : 0;
    // Left at 0 without best fit, so a change of height alone does not rebuild the picture.
    key.boxHeight = bestFit ? pixels(boxH) : 0;
    key.lineSpacing = lineSpacing;
    key.alignment = alignment;
    key.bestFit = bestFit;
    key.renderer = Renderer::instance().sdl();
    // Most texts are drawn as they were the frame before: a plain text is
    // checked field by field, without copying its text into runs.
    const bool plain = typeid(*this) == typeid(Text);
    const bool unchanged = built_ && plain && text == madeFrom_ && upperCase == madeUpper_ &&
                           key.sameSettings(key_) && font == key_.font && key_.runs.size() == 1 &&
                           key_.runs[0].color == color && !key_.runs[0].bold &&
                           !key_.runs[0].italic;
    if (!unchanged) {
        key.runs = runs();
        key.font = font;
        if (!built_ || !(key == key_))
            rebuild(key);
        // Noted even when the key came out equal, as when "abc" becomes "Abc" in upper case, so
        // that the next frame passes the quick check.
        if (plain) {
            madeFrom_ = text;
            madeUpper_ = upperCase;
        }
    }
    if (!texture_)
        return;

    // The element may be scaled (a pressed button): scale the picture with
    // it rather than render it again.
    float kx = boxW > 0 ? placed.screenRect.w / boxW : 1;
    float ky = boxH > 0 ? placed.screenRect.h / boxH : 1;
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    // Offsets are in unscaled pixels and may be negative: a 340 pixel line centred in a 300 pixel
    // box starts at -20.
    float ox = alignment == TextAlign::Left     ? 0
               : alignment == TextAlign::Center ? (boxW - tw) / 2
                                                : boxW - tw;
    float oy = verticalAlignment == VerticalAlign::Top      ? 0
               : verticalAlignment == VerticalAlign::Middle ? (boxH - th) / 2
                                                            : boxH - th;
    Rect dst{placed.screenRect.x + ox * kx, placed.screenRect.y + oy * ky, tw * kx, th * ky};
    if (std::abs(kx - 1) < 1e-3f && std::abs(ky - 1) < 1e-3f) {
        // Whole pixels keep the glyphs sharp.
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    Draw::texture(*texture_, dst, drawTint(placed));
}

Text* Text::plainOf(const Object& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (typeid(*c) == typeid(Text))
            return static_cast<Text*>(c);
    }
    return nullptr;
}

}  // namespace platform
