#pragma once
#include <functional>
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
    // Like get(), without stalling the frame on rasterising SVG art: what is
    // made already is handed to `done` at once; otherwise the raster runs on
    // the background worker and `done` gets the texture on the main thread at
    // a later frame boundary (empty on failure).
    static void getLater(const std::string& name, int width, int height,
                         std::function<void(TexturePtr)> done);
};

}  // namespace platform
