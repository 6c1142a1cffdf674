#include "platform/media/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

// The few OpenGL names needed here, so no GL header has to be picked per
// platform.
constexpr unsigned kGlTexture2d = 0x0DE1;
constexpr unsigned kGlTextureMinFilter = 0x2801;
constexpr int kGlLinearMipmapLinear = 0x2703;
constexpr unsigned kGlVersion = 0x1F02;
using GlGenerateMipmap = void (*)(unsigned target);
using GlTexParameteri = void (*)(unsigned target, unsigned name, int value);
using GlGetString = const unsigned char* (*)(unsigned name);

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Whether the GL behind `renderer` can build mipmaps for a w x h texture:
// desktop GL from 3.0 (or with framebuffer objects) for any size; OpenGL ES 2
// for powers of two only, unless it has the extension, and ES 3 for any size.
bool glCanMipmap(const char* rendererName, int w, int h) {
    auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* version =
        getString ? reinterpret_cast<const char*>(getString(kGlVersion)) : nullptr;
    if (!version)
        return false;
    if (std::strcmp(rendererName, "opengles2") == 0) {
        const char* number = std::strpbrk(version, "0123456789");
        return (number && std::atoi(number) >= 3) ||
               SDL_GL_ExtensionSupported("GL_OES_texture_npot") ||
               (isPowerOfTwo(w) && isPowerOfTwo(h));
    }
    return std::atoi(version) >= 3 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object");
}

// Trilinear filtering: a mipmap chain sampled between levels, so a page drawn
// far smaller than its picture stays smooth instead of shimmering. SDL2 builds
// no mipmaps itself; its OpenGL back ends let us bind the texture and have GL
// build them. Elsewhere (the software renderer; Direct3D and Metal on other
// systems) the texture keeps SDL's linear filtering.
void buildMipmaps(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return;
    if (std::strcmp(info.name, "opengl") != 0 && std::strcmp(info.name, "opengles2") != 0)
        return;
    auto generate = reinterpret_cast<GlGenerateMipmap>(SDL_GL_GetProcAddress("glGenerateMipmap"));
    auto parameter = reinterpret_cast<GlTexParameteri>(SDL_GL_GetProcAddress("glTexParameteri"));
    if (!generate || !parameter)
        return;
    float texW = 0, texH = 0;
    if (SDL_GL_BindTexture(texture, &texW, &texH) != 0)
        return;
    // Coordinates beyond 1 mean a rectangle texture, which has no mipmaps.
    if (texW <= 1 && texH <= 1 && glCanMipmap(info.name, w, h)) {
        generate(kGlTexture2d);
        parameter(kGlTexture2d, kGlTextureMinFilter, kGlLinearMipmapLinear);
    }
    SDL_GL_UnbindTexture(texture);
}

// Set after the scale mode: SDL's own scale mode resets the filter to linear.
void useSmoothFiltering(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h) {
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeBest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    buildMipmaps(renderer, texture, w, h);
}

// A photograph (a JPEG decodes to three bytes a pixel) as a texture. SDL's
// general converter takes several times as long as the decode itself for
// this, so the pixels are widened to four bytes here, straight into the
// texture's own memory.
SDL_Texture* textureFromRgb(SDL_Renderer* renderer, SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* memory = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &memory, &pitch) != 0) {
        if (t)
            SDL_DestroyTexture(t);
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        const auto* in =
            static_cast<const Uint8*>(surface->pixels) + std::size_t(y) * surface->pitch;
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(memory) + std::size_t(y) * pitch);
        for (int x = 0; x < w; ++x, in += 3)
            out[x] = 0xFF000000u | Uint32(in[0]) << 16 | Uint32(in[1]) << 8 | Uint32(in[2]);
    }
    SDL_UnlockTexture(t);
    return t;
}

// --- JPEG through libjpeg-turbo, in the renderer's own pixel format ---

// Upsampling the colour planes by repeating their samples instead of
// blending them is invisible on a page at this size, and the fast integer
// transform adds little to that: the pages stay within 1 % of the general
// decoder's picture on average (the content tests hold every demo page to
// it), for a decode some 15 to 20 % quicker than the accurate one here.
constexpr int kJpegFlags = TJFLAG_FASTUPSAMPLE | TJFLAG_FASTDCT;

// The SDL formats whose bytes libjpeg-turbo can write directly, as SDL names
// them by byte order (the same on either endianness).
struct TurboFormat {
    Uint32 sdl;
    int turbo;
};
constexpr std::array<TurboFormat, 4> kTurboFormats{{{SDL_PIXELFORMAT_BGRA32, TJPF_BGRA},
                                                    {SDL_PIXELFORMAT_RGBA32, TJPF_RGBA},
                                                    {SDL_PIXELFORMAT_ARGB32, TJPF_ARGB},
                                                    {SDL_PIXELFORMAT_ABGR32, TJPF_ABGR}}};

// The first format the renderer lists (its own) that the decoder writes; a
// texture in it is drawn, or uploaded, without SDL converting it.
TurboFormat rendererFormat(const SDL_RendererInfo& info) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        for (const TurboFormat& f : kTurboFormats)
            if (f.sdl == info.texture_formats[i])
                return f;
    return kTurboFormats[0];
}

struct TurboDecoder {
    tjhandle handle = tjInitDecompress();
    // Where pages are decoded for renderers whose textures live elsewhere
    // (on a GPU): kept from one picture to the next, so a page does not
    // fault in fresh memory of its own size each time.
    std::vector<unsigned char> pixels;
    ~TurboDecoder() {
        if (handle)
            tjDestroy(handle);
    }
};

TurboDecoder& turboDecoder() {
    thread_local TurboDecoder decoder;
    return decoder;
}

// The largest side a picture's texture may have where the renderer names no
// limit of its own (the software renderer): as large as GPUs take. A header
// may claim up to 65535 square, which would have the decoder's output fault
// in 16 GiB before a pixel is read.
constexpr int kLargestSide = 16384;

enum class JpegResult { Decoded, NotReadable, Refused };

// Decodes a JPEG into a new texture `t` of its size. NotReadable when
// libjpeg-turbo cannot read its header (the caller then tries SDL_image);
// Refused, with the reason logged, when it claims a size no texture can
// hold or its data cannot be decoded. A warning (a picture cut short, say)
// still gives its picture, grey where data was missing, as libjpeg has
// always done.
JpegResult textureFromJpeg(SDL_Renderer* renderer, const void* data, std::size_t size,
                           SDL_Texture*& t, int& w, int& h) {
    TurboDecoder& decoder = turboDecoder();
    const auto* bytes = static_cast<const unsigned char*>(data);
    int subsampling = 0, colourspace = 0;
    if (!decoder.handle || size > std::size_t(0x7fffffff) ||
        tjDecompressHeader3(decoder.handle, bytes, static_cast<unsigned long>(size), &w, &h,
                            &subsampling, &colourspace) != 0 ||
        w <= 0 || h <= 0)
        return JpegResult::NotReadable;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return JpegResult::NotReadable;
    const int widest = info.max_texture_width > 0 ? info.max_texture_width : kLargestSide;
    const int tallest = info.max_texture_height > 0 ? info.max_texture_height : kLargestSide;
    if (w > widest || h > tallest) {
        logLine("cannot decode picture: " + std::to_string(w) + "x" + std::to_string(h) +
                " is larger than a texture");
        return JpegResult::Refused;
    }
    const TurboFormat format = rendererFormat(info);
    const auto decode = [&](unsigned char* into, int pitch) {
        if (tjDecompress2(decoder.handle, bytes, static_cast<unsigned long>(size), into, w, pitch,
                          h, format.turbo, kJpegFlags) == 0)
            return true;
        if (tjGetErrorCode(decoder.handle) == TJERR_WARNING) {
            logLine(std::string("picture decoded with a warning: ") +
                    tjGetErrorStr2(decoder.handle));
            return true;
        }
        return false;
    };
    // The software renderer's texture is a surface in memory: the decoder
    // writes the picture there, with nothing in between. Elsewhere a locked
    // texture is a staging copy SDL keeps as long as the texture, so the
    // page is decoded into the decoder's reused buffer and handed over once.
    const bool inMemory = std::strcmp(info.name, "software") == 0;
    t = SDL_CreateTexture(renderer, format.sdl,
                          inMemory ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        logLine(std::string("cannot make texture: ") + SDL_GetError());
        return JpegResult::Refused;
    }
    bool decoded = false;
    if (inMemory) {
        void* memory = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t, nullptr, &memory, &pitch) == 0) {
            decoded = decode(static_cast<unsigned char*>(memory), pitch);
            SDL_UnlockTexture(t);
        }
    } else {
        const int pitch = w * 4;
        decoder.pixels.resize(std::size_t(pitch) * std::size_t(h));
        decoded = decode(decoder.pixels.data(), pitch) &&
                  SDL_UpdateTexture(t, nullptr, decoder.pixels.data(), pitch) == 0;
    }
    if (!decoded) {
        logLine(std::string("cannot decode picture: ") + tjGetErrorStr2(decoder.handle));
        SDL_DestroyTexture(t);
        t = nullptr;
        return JpegResult::Refused;
    }
    return JpegResult::Decoded;
}

bool looksLikeJpeg(const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    return size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Each pixel of the result the mean of the block of `grey` it covers.
GreyPicture shrunk(GreyPicture grey, int longestSide) {
    const int longer = std::max(grey.width, grey.height);
    if (longer <= longestSide || longestSide <= 0)
        return grey;
    GreyPicture out;
    out.width = std::max(1, grey.width * longestSide / longer);
    out.height = std::max(1, grey.height * longestSide / longer);
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const int y0 = y * grey.height / out.height, y1 = (y + 1) * grey.height / out.height;
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * grey.width / out.width, x1 = (x + 1) * grey.width / out.width;
            unsigned sum = 0;
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u)
                    sum += grey.pixels[std::size_t(v) * std::size_t(grey.width) + std::size_t(u)];
            const unsigned count = unsigned((y1 - y0) * (x1 - x0));
            out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] =
                static_cast<std::uint8_t>(count ? sum / count : 0);
        }
    }
    return out;
}

// A JPEG's brightness straight from the decoder, which scales down by up to
// eight for next to nothing (it skips the detail it would throw away).
std::optional<GreyPicture> greyFromJpeg(const void* data, std::size_t size, int longestSide) {
    TurboDecoder& decoder = turboDecoder();
    const auto* bytes = static_cast<const unsigned char*>(data);
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    if (!decoder.handle || size > std::size_t(0x7fffffff) ||
        tjDecompressHeader3(decoder.handle, bytes, static_cast<unsigned long>(size), &w, &h,
                            &subsampling, &colourspace) != 0 ||
        w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide)
        return std::nullopt;
    int factors = 0;
    const tjscalingfactor* scaling = tjGetScalingFactors(&factors);
    // The smallest scale that still leaves the asked size; the rest by averaging.
    tjscalingfactor best{1, 1};
    int bestSide = std::max(w, h);
    for (int i = 0; scaling && i < factors; ++i) {
        const tjscalingfactor f = scaling[i];
        const int side = std::max(TJSCALED(w, f), TJSCALED(h, f));
        if (f.num <= f.denom && side >= longestSide && side < bestSide) {
            best = f;
            bestSide = side;
        }
    }
    GreyPicture grey;
    grey.width = TJSCALED(w, best);
    grey.height = TJSCALED(h, best);
    grey.pixels.resize(std::size_t(grey.width) * std::size_t(grey.height));
    if (tjDecompress2(decoder.handle, bytes, static_cast<unsigned long>(size), grey.pixels.data(),
                      grey.width, grey.width, grey.height, TJPF_GRAY, kJpegFlags) != 0 &&
        tjGetErrorCode(decoder.handle) != TJERR_WARNING)
        return std::nullopt;
    return shrunk(std::move(grey), longestSide);
}

}  // namespace

TexturePtr Picture::createTexture(int width, int height) {
    SDL_Renderer* renderer = Renderer::instance().sdl();
    SDL_Texture* t = nullptr;
    if (renderer && width > 0 && height > 0) {
        t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                              height);
        if (t)
            useSmoothFiltering(renderer, t, width, height);
        else
            logLine(LogLevel::error, "pictures",
                    std::string("cannot make texture: ") + SDL_GetError());
    }
    return std::make_shared<Texture>(t, width, height);
}

bool Picture::loadImage(Texture& texture, const void* data, std::size_t size) {
    SDL_Renderer* renderer = Renderer::instance().sdl();
    if (!renderer || !data || size == 0)
        return false;
    if (looksLikeJpeg(data, size)) {
        SDL_Texture* t = nullptr;
        int width = 0, height = 0;
        switch (textureFromJpeg(renderer, data, size, t, width, height)) {
            case JpegResult::Decoded:
                useSmoothFiltering(renderer, t, width, height);
                texture.replace(t, width, height);
                return true;
            case JpegResult::Refused:
                return false;
            case JpegResult::NotReadable:
                break;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) {
        logLine(LogLevel::warning, "pictures",
                std::string("cannot decode picture: ") + IMG_GetError());
        return false;
    }
    SDL_Texture* t = surface->format->format == SDL_PIXELFORMAT_RGB24
                         ? textureFromRgb(renderer, surface)
                         : SDL_CreateTextureFromSurface(renderer, surface);
    int width = surface->w, height = surface->h;
    SDL_FreeSurface(surface);
    if (!t) {
        logLine(LogLevel::error, "pictures", std::string("cannot make texture: ") + SDL_GetError());
        return false;
    }
    useSmoothFiltering(renderer, t, width, height);
    texture.replace(t, width, height);
    return true;
}

bool Picture::loadImage(Texture& texture, const std::string& bytes) {
    return loadImage(texture, bytes.data(), bytes.size());
}

std::optional<GreyPicture> Picture::decodeGrey(const void* data, std::size_t size,
                                               int longestSide) {
    if (!data || size == 0)
        return std::nullopt;
    // No second try through SDL_image for a JPEG: one the decoder refuses
    // for its claimed size would have SDL_image fault in all of that size.
    if (looksLikeJpeg(data, size))
        return greyFromJpeg(data, size, longestSide);
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    SDL_Surface* surface =
        decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(decoded);
    if (!surface)
        return std::nullopt;
    GreyPicture grey;
    grey.width = surface->w;
    grey.height = surface->h;
    grey.pixels.resize(std::size_t(grey.width) * std::size_t(grey.height));
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + std::size_t(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 p = row[x];
            // The eye's weights of red, green and blue (ITU-R BT.601).
            const unsigned luma =
                (77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8;
            grey.pixels[std::size_t(y) * std::size_t(grey.width) + std::size_t(x)] =
                static_cast<std::uint8_t>(luma);
        }
    }
    SDL_FreeSurface(surface);
    return shrunk(std::move(grey), longestSide);
}

TexturePtr Picture::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logLine(LogLevel::warning, "pictures", "cannot open picture " + path);
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = std::make_shared<Texture>(nullptr, 0, 0);
    if (!loadImage(*texture, bytes))
        return nullptr;
    return texture;
}

}  // namespace platform
