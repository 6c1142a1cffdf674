#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;

struct SDL_Surface;

namespace platform {

// One YUV picture as a decoder hands it over: planar 4:2:0 (three planes) or
// NV12 (two), each plane's rows `pitch` bytes apart.
struct YuvPicture {
    uint32_t format = 0;  // SDL_PIXELFORMAT_IYUV or SDL_PIXELFORMAT_NV12
    int width = 0;
    int height = 0;
    int conversion = 0;  // the SDL_YUV_CONVERSION_MODE its colours are in
    const uint8_t* planes[3] = {};
    int pitch[3] = {};
};

// A copy of a YUV picture's planes kept by a texture whose pixels are made
// only when it is drawn.
struct YuvPlanes {
    YuvPicture picture;  // its planes point into `bytes`
    std::vector<uint8_t> bytes;
    uint64_t content = 0;  // the texture's content id for these planes
};

// A picture on the renderer. Shared: sprites, images and caches hold it by
// shared_ptr and the SDL texture goes when the last holder does.
class Texture : public std::enable_shared_from_this<Texture> {
  public:
    Texture(SDL_Texture* texture, int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* sdl() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Replaces the picture; the texture takes the new picture's own size.
    void replace(SDL_Texture* texture, int width, int height);

    // The SDL texture's blend and scale modes (SDL_BlendMode, SDL_ScaleMode),
    // read when it is handed over, so a draw need not ask SDL each time: set
    // them before.
    int blendMode() const { return blendMode_; }
    int scaleMode() const { return scaleMode_; }

    // Tells whoever kept a frame drawn with this texture that its pixels are
    // new: call after writing into the SDL texture in place.
    void markChanged();

    // Takes the planes of a YUV picture into a texture made in its format
    // and size, as the renderer's back end takes them (RenderBackend::
    // takeYuv): a window's renderer is handed them at once (a GPU turns them
    // into colour as it draws); the offscreen one, which would turn them
    // into colour on the CPU there and then, keeps a copy instead and makes
    // the pixels when something draws with them (see planes()).
    void updateYuv(const YuvPicture& picture);
    // The planes of the current picture while its pixels are not made; null
    // for every other texture. A draw keeps them, so that it shows the
    // picture of its own frame whatever came after.
    std::shared_ptr<const YuvPlanes> planes() const { return planes_; }
    // Makes the pixels of `planes` (this texture's, current or earlier) in
    // the SDL texture, unless it holds them already.
    void makePixels(const YuvPlanes& planes) const;
    // Differs for every picture a texture has held, across all textures, so
    // two draws with the same content id put the same pixels down.
    uint64_t contentId() const { return contentId_; }

  private:
    friend class WindowBackend;
    friend class OffscreenBackend;
    void readModes();
    void dropKeptPlanes();
    static void handOver(SDL_Texture* texture, const YuvPicture& picture);

    SDL_Texture* texture_;
    int width_;
    int height_;
    int blendMode_ = 0;
    int scaleMode_ = 0;
    uint64_t contentId_;
    std::shared_ptr<YuvPlanes> planes_;
    std::shared_ptr<YuvPlanes> spare_;  // the planes before, reused once no draw keeps them
    // The planes whose pixels the SDL texture holds: its pixels are a cache
    // of them, made when drawn.
    mutable uint64_t madeFrom_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

// A picture decoded and not yet on the renderer; freed with its holder, so
// one whose adoption never comes (the app quits first) is not lost.
struct FreeDecoded {
    void operator()(SDL_Surface* surface) const;
};
using DecodedPicture = std::unique_ptr<SDL_Surface, FreeDecoded>;

// Loads pictures as textures for the current renderer. PNG and JPEG decode at
// their own size; SVG art is rasterised at the size it will be drawn, and
// cached per file and size.
class TextureLoader {
  public:
    // A PNG or JPEG file. Empty on failure (the reason goes to the log).
    static TexturePtr loadFile(const std::string& path);
    // SVG art at width x height pixels (0 for either keeps the file's ratio).
    static TexturePtr loadSvg(const std::string& path, int width, int height);
    // The two halves of loadSvg, for rasterising off the main thread: the
    // raster itself touches no renderer and may run on any thread; adopting
    // it makes the texture (main thread) and caches it. Adopting takes the
    // surface, also when it is null (a failed raster).
    static TexturePtr cachedSvg(const std::string& path, int width, int height);
    static SDL_Surface* rasterizeSvg(const std::string& path, int width, int height);
    static TexturePtr adoptSvgRaster(const std::string& path, int width, int height,
                                     SDL_Surface* surface);
    // The two halves of loadFile, for decoding off the main thread: decoding
    // touches no renderer and may run on any thread (empty on failure, the
    // reason in the log); adopting makes the texture (main thread). Given a
    // width and height, the picture is cut from its middle to their shape
    // and scaled to them once, so that drawing it at that size copies it.
    static DecodedPicture decodeFile(const std::string& path, int width = 0, int height = 0);
    static TexturePtr adoptDecoded(DecodedPicture picture, const std::string& path);
    // Decodes an in-memory PNG/JPEG.
    static TexturePtr loadMemory(const void* data, size_t size);
    static void clearCache();
};

}  // namespace platform
