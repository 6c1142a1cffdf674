#pragma once
#include <memory>
#include <string>

struct Mix_Chunk;

namespace platform {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

// A sound decoded whole into the mixer's format (OGG, MP3, WAV and whatever
// else SDL2_mixer reads). Shared: sources and caches hold it by shared_ptr,
// and a source keeps the clip it is playing alive until it stops.
class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A packaged sound by its resource name, without extension
    // ("Sounds/click"). Empty when there is none or it cannot be decoded.
    static AudioClipPtr load(const std::string& resourceName);
    // Any sound file. Empty on failure, with the reason in `error` when given.
    // Safe to call off the main thread once the device is open.
    static AudioClipPtr loadFile(const std::string& path, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    // Seconds, from the decoded sample count.
    double length() const { return length_; }
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    AudioClip(std::string name, Mix_Chunk* chunk, double length);
    std::string name_;
    Mix_Chunk* chunk_;
    double length_;
};

}  // namespace platform
