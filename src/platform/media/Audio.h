#pragma once
#include <cstdint>

struct Mix_Chunk;

namespace platform {

// The app's sound device, through SDL2_mixer. Opened once by the runner;
// clips decode into the format chosen here, audio sources get one mixer
// channel each, and a playing video feeds its sound through the mixer's
// music hook so clicks and narration keep mixing over it.
//
// Without a listener (a headless run, SDL's dummy driver, or a machine whose
// device would not open and fell back to the dummy driver) sound goes nowhere
// but playback still takes its real duration: sources then time themselves on
// the app's clock instead of trusting the mixer, whose dummy device runs on
// the wall clock, not the simulated one.
//
// Everything here is for the main thread, except the stream feed, which the
// mixer calls on its own thread.
class Audio {
  public:
    // Headless: the dummy driver, nothing is heard. Otherwise the system's
    // device (SDL_AUDIODRIVER may pick one), falling back to the dummy driver
    // when none opens. Whether media wait for the clock or the clock for them
    // is the clock's own fact (Time::simulated), not the device's.
    static bool open(bool headless);
    // Opens with the windowed rules when nothing has opened the device yet.
    static bool ensureOpen();
    static void close();
    static bool isOpen();
    static bool headless();
    // Sound reaches a real device, so the mixer's own timing can be trusted.
    static bool hasOutput();

    // Master volume 0..1, applied on top of each source's own.
    static void setVolume(float volume);
    static float volume();

    // The mixer's sample format, valid while open.
    struct Format {
        int frequency = 0;
        std::uint16_t sdlFormat = 0;  // an SDL AUDIO_* value
        int channels = 0;
        int bytesPerSecond() const;
    };
    static Format format();

    // --- mixer channels, one per audio source ---
    // -1 when the mixer is closed or out of channels.
    static int acquireChannel();
    static void releaseChannel(int channel);
    // Starts a chunk on a channel at `volume` (0..1, before the master
    // volume) and returns the serial of this play, -1 on failure.
    static std::int64_t playChunk(int channel, Mix_Chunk* chunk, bool loop, float volume);
    static void setChannelVolume(int channel, float volume);
    // The mixer reported the play `serial` of `channel` as ended (it ran out
    // or was halted). Reports reach the main thread at a frame boundary.
    static bool hasFinished(int channel, std::int64_t serial);

    // --- the stream of a playing video, mixed under the channels ---
    // `feed` fills `len` bytes in format() on the mixer's thread. Only one
    // stream plays at a time; a new one replaces the old. Setting and
    // clearing take the mixer's lock, so after clearStream() returns the
    // feed is not running and will not run again.
    using StreamFeed = void (*)(void* user, std::uint8_t* stream, int len);
    static void setStream(StreamFeed feed, void* user);
    static void clearStream(void* user);
    // Seconds of sound the device holds between the feed and the speaker.
    static double outputLatency();

    // When on, every play of an audio source writes "sound played: NAME" to
    // the log, so a run without a listener can show what it would have heard.
    static void setLogPlays(bool on);
    static bool logPlays();
};

}  // namespace platform
