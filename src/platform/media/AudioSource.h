#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/media/AudioClip.h"

struct Mix_Chunk;

namespace platform {

// What a copy of an audio source takes with it: its settings, never the
// playback or the channel.
struct AudioSourceSettings {
    // Read by Play(): changing them affects the next play.
    AudioClipPtr clip;
    bool loop = false;

  protected:
    float volume_ = 1;
};

// Plays one clip at a time on a mixer channel of its own (taken on the first
// Play). Whether it is playing is kept here on the app's clock and, when a
// real device listens, confirmed by the mixer's end-of-channel report; so a
// headless run sees a clip end after exactly its duration of simulated time.
// A source whose object is deactivated stops.
class AudioSource : public ComponentOf<AudioSource>, public AudioSourceSettings {
  public:
    AudioSource() = default;
    // A copy takes the settings, not the playback or the channel.
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    // 0..1; applies at once, also to a clip that is playing.
    float volume() const { return volume_; }
    void setVolume(float volume);

    // From the start of `clip` (nothing when there is none).
    void Play();
    // From `seconds` into `clip`, once through to its end.
    void PlayFrom(double seconds);
    void Pause();
    void UnPause();
    void Stop();

    // False when stopped, paused, or the clip has run out.
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip; 0 when stopped.
    double time() const;

    void OnDisable() override { Stop(); }
    void OnDestroy() override;

  private:
    enum class State { Stopped, Playing, Paused };
    // The clip of a play that has not been stopped came to its end.
    bool hasRunOut() const;
    double elapsed() const;

    int channel_ = -1;
    std::int64_t serial_ = -1;
    State state_ = State::Stopped;
    AudioClipPtr playing_;
    // The part of the clip a PlayFrom plays: a view of its samples, not a copy.
    Mix_Chunk* tail_ = nullptr;
    bool playingLoop_ = false;
    double startedAt_ = 0;  // app time the running stretch began
    double before_ = 0;     // seconds played before the last pause
};

}  // namespace platform
