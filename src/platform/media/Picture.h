#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace platform {

// A picture's brightness at a small size, for looking it over (where on it
// something is drawn, say) without the cost of its whole size.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows from the top, a byte a pixel
};

// Decoding of photographs and drawings (JPEG, PNG) into textures. A texture is
// first made at some size and a decoded picture then replaces its contents,
// taking the picture's own size and pixel format, so the holders of the
// texture see the new picture without being told. SVG art is rasterised at
// its drawn size by TextureLoader::loadSvg and ArtCache.
class Picture {
  public:
    // A blank texture of width x height, filtered smoothly (see Picture.cpp).
    static TexturePtr createTexture(int width, int height);
    // Decodes `size` bytes of JPEG or PNG into `texture`. False, with the
    // texture untouched, when the bytes are not a picture.
    static bool loadImage(Texture& texture, const void* data, std::size_t size);
    static bool loadImage(Texture& texture, const std::string& bytes);
    // JPEG or PNG bytes as brightness, made smaller (never larger) until the
    // longer side is at most `longestSide`. Empty when they are not a picture.
    static std::optional<GreyPicture> decodeGrey(const void* data, std::size_t size,
                                                 int longestSide);
    // A picture file as a new texture at its own size; empty on failure.
    static TexturePtr loadFile(const std::string& path);
};

}  // namespace platform
