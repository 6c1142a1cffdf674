#pragma once
#include <string>

namespace platform {

// Whether a downloaded file is what the app will take it for, before it
// counts as on the device. Each reads no more than it needs to, touches no
// renderer or mixer, and is safe on a worker thread; `why` says what failed.

// A video the surface can show: its container opens, it has a video stream
// with a decoder, and its first picture decodes.
bool checkVideoFile(const std::string& path, std::string* why = nullptr);
// A sound the app can play (a narration): the same for its first audio frame.
bool checkAudioFile(const std::string& path, std::string* why = nullptr);
// A picture (JPEG, PNG) that decodes whole.
bool checkPictureFile(const std::string& path, std::string* why = nullptr);

}  // namespace platform
