#include "platform/render/OffscreenBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {

bool isNv12(const YuvPicture& p) {
    return p.format == SDL_PIXELFORMAT_NV12;
}

int planeCount(const YuvPicture& p) {
    return isNv12(p) ? 2 : 3;
}

// The bytes of one row of a plane, and its rows: chroma is half the size
// both ways, rounded up, NV12's two chroma planes woven into one.
size_t rowBytes(const YuvPicture& p, int plane) {
    const size_t halfWidth = static_cast<size_t>(p.width + 1) / 2;
    if (plane == 0)
        return static_cast<size_t>(p.width);
    return isNv12(p) ? 2 * halfWidth : halfWidth;
}

size_t rowsOf(const YuvPicture& p, int plane) {
    return static_cast<size_t>(plane == 0 ? p.height : (p.height + 1) / 2);
}

void copyPlanes(const YuvPicture& picture, YuvPlanes& into) {
    size_t total = 0;
    for (int i = 0; i < planeCount(picture); ++i)
        total += rowBytes(picture, i) * rowsOf(picture, i);
    into.bytes.resize(total);
    into.picture = picture;
    uint8_t* out = into.bytes.data();
    for (int i = 0; i < planeCount(picture); ++i) {
        const size_t row = rowBytes(picture, i), rows = rowsOf(picture, i);
        const uint8_t* in = picture.planes[i];
        if (picture.pitch[i] == static_cast<int>(row)) {
            std::memcpy(out, in, row * rows);
        } else {
            for (size_t y = 0; y < rows; ++y)
                std::memcpy(out + y * row, in + static_cast<std::ptrdiff_t>(y) * picture.pitch[i],
                            row);
        }
        into.picture.planes[i] = out;
        into.picture.pitch[i] = static_cast<int>(row);
        out += row * rows;
    }
}

}  // namespace

std::unique_ptr<OffscreenBackend> OffscreenBackend::open(int width, int height, Backing backing,
                                                         Rasterise rasterise) {
    std::unique_ptr<OffscreenBackend> b(new OffscreenBackend);
    b->rasterise_ = rasterise;
    b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!b->surface_) {
        logLine(LogLevel::error, "render",
                std::string("cannot make offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_);
    if (!b->renderer_) {
        logLine(LogLevel::error, "render",
                std::string("cannot make offscreen renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    b->backing_ = backing == Backing::Canvas ? Backing::Canvas : Backing::Offscreen;
    if (b->backing_ == Backing::Canvas && !b->keepInCanvas(width, height))
        return nullptr;
    return b;
}

OffscreenBackend::~OffscreenBackend() {
    // The renderer first: it draws on the surface.
    dropRenderer();
    if (surface_)
        SDL_FreeSurface(surface_);
}

bool OffscreenBackend::resize(int& width, int& height) {
    // A surface keeps the size it was made at.
    width = surface_->w;
    height = surface_->h;
    return true;
}

bool OffscreenBackend::present(const std::vector<SDL_Rect>&, bool) {
    // No display to send anything to: what was drawn stays in the surface.
    return false;
}

bool OffscreenBackend::holdsFrame(const DrawList& frame) const {
    if (rasterise_ == Rasterise::WhenRead)
        return true;
    return std::any_of(frame.commands().begin(), frame.commands().end(),
                       [](const DrawCommand& c) { return c.planes != nullptr; });
}

void OffscreenBackend::takeYuv(Texture& texture, const YuvPicture& picture) const {
    // A frame kept for drawing later may still draw with the current planes:
    // those are then left to it, and the spare ones taken if free.
    std::shared_ptr<YuvPlanes> next;
    for (auto* slot : {&texture.planes_, &texture.spare_})
        if (*slot && slot->use_count() == 1) {
            next = *slot;
            break;
        }
    if (!next)
        next = std::make_shared<YuvPlanes>();
    if (next != texture.planes_) {
        texture.spare_ = std::move(texture.planes_);
        texture.planes_ = next;
    }
    copyPlanes(picture, *next);
    next->content = texture.contentId_;
}

}  // namespace platform
