#pragma once
#include "platform/media/PictureTimes.h"

namespace platform {

// What a clip says about itself, known once it has been opened.
struct VideoInfo {
    int width = 0;  // pixels, from the file
    int height = 0;
    // The rate the stream declares; with a variable rate only a guide, the
    // pictures' own times are in `pictures`.
    double frameRate = 0;
    PictureTimes pictures;
    bool hasSound = false;

    std::int64_t frameCount() const { return pictures.count(); }
    double length() const { return pictures.end(); }  // seconds
};

}  // namespace platform
