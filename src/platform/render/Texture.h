#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Texture;

struct SDL_Surface;

namespace platform {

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

    // Tells whoever kept a frame drawn with this texture that its pixels are
    // new: call after writing into the SDL texture in place.
    void markChanged();
    // Differs for every picture a texture has held, across all textures, so
    // two draws with the same content id put the same pixels down.
    uint64_t contentId() const { return contentId_; }

  private:
    SDL_Texture* texture_;
    int width_;
    int height_;
    uint64_t contentId_;
};

using TexturePtr = std::shared_ptr<Texture>;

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
    // Decodes an in-memory PNG/JPEG.
    static TexturePtr loadMemory(const void* data, size_t size);
    static void clearCache();
};

}  // namespace platform
