#pragma once
#include <string>

#include "platform/render/Texture.h"

namespace platform {

// Finds art by name ("pomtik_idle", or a path with extension) under the
// packaged art folder and hands out textures: SVG rasterised at the asked
// size, PNG and JPEG at their own.
class ArtCache {
  public:
    static void setArtFolder(const std::string& folder);
    static const std::string& artFolder();
    // The file an art name stands for, or empty when there is none.
    static std::string resolve(const std::string& name);
    static TexturePtr get(const std::string& name, int width, int height);
};

}  // namespace platform
