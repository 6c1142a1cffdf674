#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

DrawList* current = nullptr;

// SDL's own rectangle helpers, by value: an intersection that is empty has
// no size, a union leaves out an empty side.
SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    SDL_IntersectRect(&a, &b, &out);
    return out;
}

void grow(SDL_Rect& into, const SDL_Rect& r) {
    SDL_UnionRect(&into, &r, &into);
}

// The renderer turns float rectangles into whole pixels its own way (and a
// rotated picture is drawn through a rotated raster of its own size), so the
// bounds are widened past any rounding it may do.
SDL_Rect boundsOf(const DrawCommand& c, int width, int height) {
    const SDL_Rect screen{0, 0, width, height};
    if (c.kind == DrawCommand::Kind::Clear)
        return screen;
    const SDL_FRect& d = c.dst;
    double xs[4] = {d.x, d.x + d.w, d.x, d.x + d.w};
    double ys[4] = {d.y, d.y, d.y + d.h, d.y + d.h};
    double margin = 2;
    if (c.kind == DrawCommand::Kind::CopyEx && c.angle != 0) {
        double cx = d.x + d.w / 2.0, cy = d.y + d.h / 2.0;
        double rad = c.angle * std::numbers::pi / 180.0, cs = std::cos(rad), sn = std::sin(rad);
        for (int i = 0; i < 4; ++i) {
            double dx = xs[i] - cx, dy = ys[i] - cy;
            xs[i] = cx + dx * cs - dy * sn;
            ys[i] = cy + dx * sn + dy * cs;
        }
        margin = 4;
    }
    double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return c.clipped ? intersection(screen, c.clip) : screen;
    auto px = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(limit) + 1));
    };
    int ix0 = px(std::floor(x0 - margin), width), ix1 = px(std::ceil(x1 + margin), width);
    int iy0 = px(std::floor(y0 - margin), height), iy1 = px(std::ceil(y1 + margin), height);
    SDL_Rect b = intersection(screen, {ix0, iy0, ix1 - ix0, iy1 - iy0});
    return c.clipped ? intersection(b, c.clip) : b;
}

}  // namespace

bool DrawCommand::sameAs(const DrawCommand& o) const {
    return kind == o.kind && clipped == o.clipped && (!clipped || SDL_RectEquals(&clip, &o.clip)) &&
           blend == o.blend && scale == o.scale && flip == o.flip && r == o.r && g == o.g &&
           b == o.b && a == o.a && SDL_RectEquals(&src, &o.src) && dst.x == o.dst.x &&
           dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && angle == o.angle &&
           content == o.content;
}

void DrawCommand::run(SDL_Renderer* rend) const {
    switch (kind) {
        case Kind::Clear:
            SDL_SetRenderDrawColor(rend, r, g, b, a);
            SDL_RenderClear(rend);
            break;
        case Kind::Fill:
            SDL_SetRenderDrawBlendMode(rend, blend);
            SDL_SetRenderDrawColor(rend, r, g, b, a);
            SDL_RenderFillRectF(rend, &dst);
            break;
        case Kind::Copy:
        case Kind::CopyEx: {
            // Only the modulation is set: setting a texture's scale mode
            // again would undo filtering some back ends set up themselves.
            if (planes)
                texture->makePixels(*planes);
            SDL_Texture* t = texture->sdl();
            SDL_SetTextureColorMod(t, r, g, b);
            SDL_SetTextureAlphaMod(t, a);
            if (kind == Kind::Copy)
                SDL_RenderCopyF(rend, t, &src, &dst);
            else
                SDL_RenderCopyExF(rend, t, &src, &dst, angle, nullptr, flip);
            break;
        }
    }
}

DrawList* DrawList::recording() {
    return current;
}

void DrawList::beginRecording(int screenWidth, int screenHeight) {
    commands_.clear();
    width_ = screenWidth;
    height_ = screenHeight;
    clipped_ = false;
    current = this;
}

void DrawList::endRecording() {
    if (current == this)
        current = nullptr;
}

void DrawList::add(DrawCommand c) {
    // A clear fills the whole screen whatever the clip.
    c.clipped = clipped_ && c.kind != DrawCommand::Kind::Clear;
    c.clip = c.clipped ? clip_ : SDL_Rect{};
    if (c.texture)
        c.keep = c.texture->weak_from_this().lock();
    c.bounds = boundsOf(c, width_, height_);
    commands_.push_back(std::move(c));
}

void DrawList::setClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : SDL_Rect{};
}

bool DrawCommand::landsAlikeClipped(bool scissor) const {
    if (scissor || kind == Kind::Clear || kind == Kind::Fill)
        return true;
    // SDL's software renderer takes whole pixels of the destination, and a
    // picture drawn at that size is copied pixel for pixel. A CopyEx with
    // no turn and no mirror is drawn as a plain copy.
    if (kind == Kind::CopyEx && (angle != 0 || flip != SDL_FLIP_NONE))
        return false;
    return static_cast<int>(dst.w) == src.w && static_cast<int>(dst.h) == src.h;
}

namespace {

// How far ahead a command is looked for in the other list when the two
// differ: further, and an added command is taken for a change of all those
// after it.
constexpr size_t kResync = 16;

// Calls `changed` with the bounds of every command that may put down other
// pixels in `now` than in `old`.
template <typename F>
void visitChanged(const std::vector<DrawCommand>& now, const std::vector<DrawCommand>& old,
                  F&& changed) {
    size_t n = std::min(now.size(), old.size());
    size_t head = 0;
    while (head < n && now[head].sameAs(old[head]))
        ++head;
    size_t tail = 0;
    while (tail < n - head && now[now.size() - 1 - tail].sameAs(old[old.size() - 1 - tail]))
        ++tail;
    // Within the changed stretch the two lists are paired up in order, a
    // command that appeared or went away (a sprite that came on screen, a
    // sparkle that faded out) skipped on its side. Where no unpaired command
    // draws, both lists put down the same commands in the same order, so
    // only pixels under the unpaired ones can differ.
    size_t i = head, j = head;
    const size_t endNow = now.size() - tail, endOld = old.size() - tail;
    while (i < endNow && j < endOld) {
        if (now[i].sameAs(old[j])) {
            ++i, ++j;
            continue;
        }
        size_t added = 0, removed = 0;
        for (size_t k = 1; k <= kResync && !added && !removed; ++k) {
            if (i + k < endNow && now[i + k].sameAs(old[j]))
                added = k;
            else if (j + k < endOld && old[j + k].sameAs(now[i]))
                removed = k;
        }
        if (added) {
            for (; added > 0; --added)
                changed(now[i++].bounds);
        } else if (removed) {
            for (; removed > 0; --removed)
                changed(old[j++].bounds);
        } else {
            changed(now[i++].bounds);
            changed(old[j++].bounds);
        }
    }
    for (; i < endNow; ++i)
        changed(now[i].bounds);
    for (; j < endOld; ++j)
        changed(old[j].bounds);
}

long pixelsOf(const SDL_Rect& r) {
    return static_cast<long>(r.w) * r.h;
}

// Adds `r` to areas that overlap none of one another, folding in those it
// overlaps; past `most` areas, the two whose union wastes the fewest pixels
// become one.
void addArea(std::vector<SDL_Rect>& areas, SDL_Rect r, size_t most) {
    if (r.w <= 0 || r.h <= 0)
        return;
    for (size_t i = 0; i < areas.size();) {
        if (SDL_HasIntersection(&areas[i], &r)) {
            grow(r, areas[i]);
            areas.erase(areas.begin() + static_cast<long>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    areas.push_back(r);
    if (areas.size() <= most)
        return;
    size_t bestI = 0, bestJ = 1;
    long bestWaste = -1;
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j) {
            SDL_Rect u = areas[i];
            grow(u, areas[j]);
            long waste = pixelsOf(u) - pixelsOf(areas[i]) - pixelsOf(areas[j]);
            if (bestWaste < 0 || waste < bestWaste)
                bestWaste = waste, bestI = i, bestJ = j;
        }
    SDL_Rect u = areas[bestI];
    grow(u, areas[bestJ]);
    areas.erase(areas.begin() + static_cast<long>(bestJ));
    areas.erase(areas.begin() + static_cast<long>(bestI));
    addArea(areas, u, most);
}

}  // namespace

SDL_Rect DrawList::changedSince(const DrawList& before) const {
    SDL_Rect area{};
    visitChanged(commands_, before.commands_, [&area](const SDL_Rect& b) { grow(area, b); });
    return area;
}

void DrawList::changedAreas(const DrawList& before, size_t most, std::vector<SDL_Rect>& out) const {
    out.clear();
    visitChanged(commands_, before.commands_,
                 [&out, most](const SDL_Rect& b) { addArea(out, b, std::max<size_t>(1, most)); });
}

bool DrawList::landsAlikeClipped(const SDL_Rect& area, bool scissor, size_t from) const {
    for (size_t i = from; i < commands_.size(); ++i) {
        const DrawCommand& c = commands_[i];
        if (SDL_HasIntersection(&c.bounds, &area) && !c.landsAlikeClipped(scissor))
            return false;
    }
    return true;
}

size_t DrawList::sameStart(const DrawList& before) const {
    size_t n = std::min(commands_.size(), before.commands_.size()), i = 0;
    while (i < n && commands_[i].sameAs(before.commands_[i]))
        ++i;
    return i;
}

int DrawList::replay(SDL_Renderer* r, const Replay& which, bool* asRecorded) const {
    const SDL_Rect* area = which.area;
    int drawn = 0;
    bool clipping = false;
    SDL_Rect applied{};
    SDL_RenderSetClipRect(r, nullptr);
    for (size_t i = which.from; i < std::min(which.to, commands_.size()); ++i) {
        const DrawCommand& c = commands_[i];
        if (area && !SDL_HasIntersection(&c.bounds, area))
            continue;
        // A picture kept as planes is drawn from its own frame's planes.
        if (c.texture && !c.planes && c.texture->contentId() != c.content)
            *asRecorded = false;
        bool clip = c.clipped;
        SDL_Rect want = c.clip;
        if (area && which.clipToArea && c.kind != DrawCommand::Kind::Clear &&
            c.landsAlikeClipped(which.scissor)) {
            want = clip ? intersection(c.clip, *area) : *area;
            clip = true;
        }
        // SDL takes an empty clip rectangle for none at all.
        if (clip && (want.w <= 0 || want.h <= 0))
            continue;
        if (clip != clipping || (clip && !SDL_RectEquals(&want, &applied))) {
            SDL_RenderSetClipRect(r, clip ? &want : nullptr);
            clipping = clip;
            applied = want;
        }
        ++drawn;
        if (c.kind == DrawCommand::Kind::Clear && area) {
            // Clearing just the area gives it the same pixels the whole
            // clear would.
            if (clipping) {
                SDL_RenderSetClipRect(r, nullptr);
                clipping = false;
            }
            SDL_BlendMode mode;
            SDL_GetRenderDrawBlendMode(r, &mode);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(r, area);
            SDL_SetRenderDrawBlendMode(r, mode);
            continue;
        }
        c.run(r);
    }
    SDL_RenderSetClipRect(r, nullptr);
    return drawn;
}

void DrawList::release() {
    for (DrawCommand& c : commands_) {
        c.texture = nullptr;
        c.keep.reset();
        c.planes.reset();
    }
}

}  // namespace platform
