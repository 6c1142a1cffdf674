#pragma once
#include <string>
#include <vector>

namespace platform {

// Writes mono samples (-1..1) as an Ogg Vorbis file, which SDL2_mixer plays.
// The file is written beside `path` under a temporary name and renamed into
// place when complete, so a half-written recording is never taken for one.
bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int rate,
                    std::string* error = nullptr);

}  // namespace platform
