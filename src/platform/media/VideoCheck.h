#pragma once
#include <string>

namespace platform {

// Whether the file at `path` is a video the surface can show: its container
// opens, it has a video stream with a decoder, and its first picture
// decodes. Reads no more than it needs to; safe on a worker thread. `why`
// says what failed.
bool checkVideoFile(const std::string& path, std::string* why = nullptr);

}  // namespace platform
