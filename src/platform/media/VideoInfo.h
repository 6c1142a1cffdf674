#pragma once
#include <cstdint>

namespace platform {

// What a clip says about itself, known once it has been opened.
struct VideoInfo {
    int width = 0;  // pixels, from the file
    int height = 0;
    double frameRate = 0;
    std::int64_t frameCount = 0;
    double length = 0;  // seconds
    bool hasSound = false;
};

}  // namespace platform
