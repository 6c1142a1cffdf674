/*
 * Wraps SDL textures, giving each picture its own content id, and turns files, memory and SVG art
 * into such textures. New ones are made by fromSurface, which consumes the surface and needs an
 * open renderer; decoding and rasterising stop short of it. SVG textures are found again through
 * two maps of weak pointers, which keep none of them alive. YUV pictures go to the back end
 * instead, and makePixels uploads planes that were kept.
 */
#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {
// Ids start at 1, which leaves 0 free to mean "made from no planes" in madeFrom_. The counter has
// no lock, so textures must be made and changed on one thread.
uint64_t newContentId() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

// Takes ownership: the destructor or replace() destroys the SDL texture.
Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height), contentId_(newContentId()) {
    readModes();
}

void Texture::readModes() {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    if (texture_) {
        SDL_GetTextureBlendMode(texture_, &blend);
        SDL_GetTextureScaleMode(texture_, &scale);
    }
    blendMode_ = blend;
    scaleMode_ = scale;
}

Texture::~Texture() {
    if (texture_)
        SDL_DestroyTexture(texture_);
}

void Texture::replace(SDL_Texture* texture, int width, int height) {
    // Handing in the texture already held must not destroy it, as it is stored again just below.
    if (texture_ && texture_ != texture)
        SDL_DestroyTexture(texture_);
    texture_ = texture;
    width_ = width;
    height_ = height;
    readModes();
    contentId_ = newContentId();
    // Kept planes belong to the old picture. With madeFrom_ at 0, which no content id equals, the
    // next makePixels() is sure to upload.
    planes_.reset();
    spare_.reset();
    madeFrom_ = 0;
}

void Texture::markChanged() {
    contentId_ = newContentId();
}

void Texture::handOver(SDL_Texture* t, const YuvPicture& p) {
    // This mode is global to SDL and not part of a texture, so it is set for each picture before
    // its planes are handed over.
    SDL_SetYUVConversionMode(static_cast<SDL_YUV_CONVERSION_MODE>(p.conversion));
    if (p.format == SDL_PIXELFORMAT_NV12)
        SDL_UpdateNVTexture(t, nullptr, p.planes[0], p.pitch[0], p.planes[1], p.pitch[1]);
    else
        SDL_UpdateYUVTexture(t, nullptr, p.planes[0], p.pitch[0], p.planes[1], p.pitch[1],
                             p.planes[2], p.pitch[2]);
}

// A draw that took planes() shares ownership, so its planes outlive this.
void Texture::dropKeptPlanes() {
    planes_.reset();
    spare_.reset();
}

void Texture::updateYuv(const YuvPicture& picture) {
    // An SDL texture lives only as long as the renderer that made it.
    const RenderBackend* backend = Renderer::instance().backend();
    if (!texture_ || !backend)
        return;
    // The id changes before the back end takes the picture, so planes it keeps can be labelled
    // with the new id.
    markChanged();
    backend->takeYuv(*this, picture);
}

void Texture::makePixels(const YuvPlanes& planes) const {
    // Planes of content 7 drawn twice in a row are uploaded once. If 8 is drawn in between, a draw
    // still keeping 7 uploads it again.
    if (!texture_ || madeFrom_ == planes.content)
        return;
    handOver(texture_, planes.picture);
    madeFrom_ = planes.content;
}

namespace {

// Consumes the surface on every path, so callers must not free or use it afterwards. A null
// surface is logged as a failed decode and gives null.
TexturePtr fromSurface(SDL_Surface* surface, const std::string& what,
                       SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
    SDL_Renderer* r = Renderer::instance().sdl();
    if (!surface) {
        logLine(LogLevel::warning, "render",
                "cannot decode picture " + what + ": " + IMG_GetError());
        return nullptr;
    }
    if (!r) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Smooth scaling: pages and art are drawn at many sizes.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, surface);
    // The size has to be read before the surface is freed.
    int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
        logLine(LogLevel::error, "render",
                "cannot make texture for " + what + ": " + SDL_GetError());
        return nullptr;
    }
    // Both modes are set before the Texture is built, because its constructor reads them once and
    // keeps them for later draws.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeBest);
    SDL_SetTextureBlendMode(t, blend);
    return std::make_shared<Texture>(t, w, h);
}

using SvgKey = std::tuple<std::string, int, int>;

// By the size asked for.
std::map<SvgKey, std::weak_ptr<Texture>>& svgCache() {
    static std::map<SvgKey, std::weak_ptr<Texture>> cache;
    return cache;
}

// By the size made: art keeps its shape, so boxes of other shapes around it
// (a panel placed 1120 x 660 and one 1000 x 660) get the same raster.
std::map<SvgKey, std::weak_ptr<Texture>>& svgsMade() {
    static std::map<SvgKey, std::weak_ptr<Texture>> made;
    return made;
}

}  // namespace

TexturePtr TextureLoader::loadFile(const std::string& path) {
    return fromSurface(IMG_Load(path.c_str()), path);
}

void FreeDecoded::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

DecodedPicture TextureLoader::decodeFile(const std::string& path, int width, int height) {
    DecodedPicture picture(IMG_Load(path.c_str()));
    if (!picture) {
        logLine(LogLevel::warning, "render",
                "cannot decode picture " + path + ": " + IMG_GetError());
        return picture;
    }
    // A missing width or height means the picture's own size is wanted, and a picture already at
    // the size needs no work.
    if (width <= 0 || height <= 0 || (picture->w == width && picture->h == height))
        return picture;
    // A picture with no alpha stays without, so drawing it blends nothing.
    const Uint32 format =
        picture->format->Amask ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    DecodedPicture pixels(SDL_ConvertSurfaceFormat(picture.get(), format, 0));
    // Both surfaces share one 32-bit format because SDL's linear stretch accepts nothing else.
    DecodedPicture sized(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    if (!pixels || !sized)
        return picture;  // drawn scaled, as it would be otherwise
    // The largest part of the picture with the shape asked for, from its middle.
    SDL_Rect part{0, 0, pixels->w, pixels->h};
    // Compares the two shapes by cross-multiplying, without fractions. A 1600 x 900 picture for
    // 400 x 400 is too wide (640000 > 360000), so part becomes 900 wide starting at x = 350. A 600
    // x 900 one goes the other way: 600 high, starting at y = 150. Equal shapes also take the
    // second branch and keep the full height.
    if (static_cast<long>(pixels->w) * height > static_cast<long>(pixels->h) * width) {
        part.w = static_cast<int>(static_cast<long>(pixels->h) * width / height);
        part.x = (pixels->w - part.w) / 2;
    } else {
        part.h = static_cast<int>(static_cast<long>(pixels->w) * height / width);
        part.y = (pixels->h - part.h) / 2;
    }
    if (SDL_SoftStretchLinear(pixels.get(), &part, sized.get(), nullptr) != 0)
        return picture;
    return sized;
}

TexturePtr TextureLoader::adoptDecoded(DecodedPicture picture, const std::string& path) {
    if (!picture)
        return nullptr;
    // A picture with no alpha at all (a photo, a video's thumbnail) covers
    // what lies under it: copied instead of blended, it looks the same and
    // a software renderer draws it several times faster.
    const bool opaque = !picture->format->Amask && SDL_HasColorKey(picture.get()) == SDL_FALSE;
    // release() gives up ownership because fromSurface frees the surface; the path only names the
    // picture in log messages.
    return fromSurface(picture.release(), path, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

TexturePtr TextureLoader::loadMemory(const void* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL_image close the stream, even on failure. The data need only last for this
    // call.
    return fromSurface(IMG_Load_RW(rw, 1), "picture in memory");
}

TexturePtr TextureLoader::loadSvg(const std::string& path, int width, int height) {
    if (auto hit = cachedSvg(path, width, height))
        return hit;
    return adoptSvgRaster(path, width, height, rasterizeSvg(path, width, height));
}

TexturePtr TextureLoader::cachedSvg(const std::string& path, int width, int height) {
    // Gives null both for a size never asked for, which leaves an empty entry behind, and for a
    // texture whose last holder has gone.
    return svgCache()[std::make_tuple(path, width, height)].lock();
}

// Logs nothing itself: a null result is reported when adoptSvgRaster() passes it to fromSurface.
// Otherwise the caller owns the surface until it is adopted.
SDL_Surface* TextureLoader::rasterizeSvg(const std::string& path, int width, int height) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    // The SVG loader leaves the stream open, unlike IMG_Load_RW with its closing flag.
    SDL_RWclose(rw);
    return surface;
}

TexturePtr TextureLoader::adoptSvgRaster(const std::string& path, int width, int height,
                                         SDL_Surface* surface) {
    if (surface)
        if (auto same = svgsMade()[std::make_tuple(path, surface->w, surface->h)].lock()) {
            SDL_FreeSurface(surface);
            svgCache()[std::make_tuple(path, width, height)] = same;
            return same;
        }
    auto tex = fromSurface(surface, path);
    // A failure is not remembered, so the next request rasterises again.
    if (tex) {
        svgCache()[std::make_tuple(path, width, height)] = tex;
        svgsMade()[std::make_tuple(path, tex->width(), tex->height())] = tex;
    }
    return tex;
}

// Only the lookups go; textures still held elsewhere live on. Renderer::close() calls this so that
// no later lookup returns a texture of the closed renderer.
void TextureLoader::clearCache() {
    svgCache().clear();
    svgsMade().clear();
}

}  // namespace platform
