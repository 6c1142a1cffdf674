/*
 * Opens the SDL2_mixer device, lends out its channels, starts chunks on them and tells when a
 * given play has ended. One static DeviceState links the calls and belongs to the main thread; the
 * mixer's callback reads just the atomic play serials. A play's serial is stored for its channel
 * before the sound starts, and when the channel stops the callback posts that serial to the main
 * thread, where hasFinished() compares it. open() must succeed before a channel can be acquired or
 * a stream set.
 */
#include "platform/media/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

namespace platform {
namespace {

// Enough for every audio source a scene carries; a source beyond it plays
// silently but keeps its timing.
constexpr int kMaxChannels = 256;
constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024;

struct DeviceState {
    bool open = false;
    bool headless = false;
    bool output = false;
    float volume = 1;
    Audio::Format format;
    int allocated = 0;
    std::vector<int> freeChannels;
    // Each source's volume before the master is applied, kept so setVolume() can rescale channels
    // already in use.
    std::array<float, kMaxChannels> channelVolume{};
    std::array<std::int64_t, kMaxChannels> finished{};  // main thread's view
    // Shared by all channels and not reset by close(), so an end recorded before a reopen is below
    // every later serial.
    std::int64_t lastSerial = 0;
    void* streamUser = nullptr;
};

DeviceState& device() {
    static DeviceState s;
    return s;
}

// Read by the mixer's thread when a channel ends, so it can say which play ended.
std::array<std::atomic<std::int64_t>, kMaxChannels>& playSerials() {
    static std::array<std::atomic<std::int64_t>, kMaxChannels> serials{};
    return serials;
}

// Reads the serial now, not in the posted task: by the time that runs, the channel may already
// carry a newer play.
void channelFinished(int channel) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    std::int64_t serial = playSerials()[channel].load();
    postToMainThread([channel, serial] {
        auto& d = device();
        // Keeps the highest serial, so a late report of play 5 cannot undo that of play 7.
        d.finished[channel] = std::max(d.finished[channel], serial);
    });
}

// Adding 0.5 rounds to the nearest step of the mixer's 0..128 range: 0.7 at full master gives
// 89.6, so 90 rather than 89.
int mixerVolume(float sourceVolume) {
    float v = std::clamp(sourceVolume, 0.0f, 1.0f) * std::clamp(device().volume, 0.0f, 1.0f);
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

// Empty when the mixer is open; else what stood in the way.
std::string openMixer() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return std::string("cannot start audio: ") + SDL_GetError();
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
        std::string why = std::string("cannot open the sound device: ") + Mix_GetError();
        // SDL picks its driver when the subsystem starts, so it must be shut down for open() to
        // retry with the dummy one.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return why;
    }
    return {};
}

void useDummyDriver() {
    // Override priority makes the hint win over an SDL_AUDIODRIVER environment variable.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

}  // namespace

int Audio::Format::bytesPerSecond() const {
    // 44100 Hz, 2 channels and 16-bit samples give 44100 * 2 * 2 = 176400.
    return frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(sdlFormat) / 8);
}

bool Audio::open(bool headless) {
    auto& d = device();
    if (d.open && d.headless == headless)
        return true;
    close();
    if (headless)
        useDummyDriver();
    std::string problem = openMixer();
    if (!problem.empty() && !headless) {
        // A machine without a sound card is not a fault: the app runs on
        // silently, its sounds keeping their timing.
        logLine(LogLevel::debug, "sound", problem);
        logLine(LogLevel::warning, "sound", "no sound device found; the app plays without sound");
        useDummyDriver();
        problem = openMixer();
    }
    if (!problem.empty()) {
        logLine(LogLevel::error, "sound", problem);
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may settle on another format than the one requested, so the actual one is
    // recorded.
    Mix_QuerySpec(&frequency, &format, &channels);
    d.format = {frequency, format, channels};
    const char* driver = SDL_GetCurrentAudioDriver();
    // Holds the mode asked for, not the outcome: after a fallback it stays false while `output` is
    // false too, and another open(false) returns at once.
    d.headless = headless;
    d.output = !headless && driver && std::strcmp(driver, "dummy") != 0 &&
               std::strcmp(driver, "disk") != 0;
    d.open = true;
    d.allocated = 0;
    d.freeChannels.clear();
    // Drops the mixer's default channels, so that its count matches `allocated` and
    // acquireChannel() can grow both from zero.
    Mix_AllocateChannels(0);
    Mix_ChannelFinished(channelFinished);
    return true;
}

bool Audio::ensureOpen() {
    return device().open || open(false);
}

void Audio::close() {
    auto& d = device();
    if (!d.open)
        return;
    Mix_HookMusic(nullptr, nullptr);
    // Unhooked before the halt, so the channels stopped here post no reports.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.open = false;
    d.output = false;
    d.streamUser = nullptr;
    d.allocated = 0;
    d.freeChannels.clear();
}

bool Audio::isOpen() {
    return device().open;
}
bool Audio::headless() {
    return device().headless;
}
namespace {
bool logPlaysOn = false;
}
void Audio::setLogPlays(bool on) {
    logPlaysOn = on;
}
bool Audio::logPlays() {
    return logPlaysOn;
}
bool Audio::hasOutput() {
    return device().open && device().output;
}

void Audio::setVolume(float volume) {
    auto& d = device();
    d.volume = std::clamp(volume, 0.0f, 1.0f);
    if (!d.open)
        return;
    // With a source at 0.5, raising the master from 0.5 to 1 moves its channel from 32 to 64.
    for (int ch = 0; ch < d.allocated; ++ch)
        Mix_Volume(ch, mixerVolume(d.channelVolume[ch]));
}

float Audio::volume() {
    return device().volume;
}

Audio::Format Audio::format() {
    return device().format;
}

// Reuses the channel released last, and grows the mixer by one only when none is free. The new
// channel's index is the old count.
int Audio::acquireChannel() {
    auto& d = device();
    if (!d.open)
        return -1;
    if (!d.freeChannels.empty()) {
        int ch = d.freeChannels.back();
        d.freeChannels.pop_back();
        return ch;
    }
    if (d.allocated == kMaxChannels)
        return -1;
    Mix_AllocateChannels(d.allocated + 1);
    return d.allocated++;
}

void Audio::releaseChannel(int channel) {
    auto& d = device();
    if (!d.open || channel < 0 || channel >= d.allocated)
        return;
    Mix_HaltChannel(channel);
    d.freeChannels.push_back(channel);
}

std::int64_t Audio::playChunk(int channel, Mix_Chunk* chunk, bool loop, float volume) {
    auto& d = device();
    if (!d.open || channel < 0 || channel >= d.allocated || !chunk)
        return -1;
    // Halt first, so the end of the previous play is reported under its own
    // serial and cannot be taken for the end of this one.
    Mix_HaltChannel(channel);
    std::int64_t serial = ++d.lastSerial;
    // Stored before the play starts: a very short chunk could otherwise end while the channel
    // still showed the previous serial.
    playSerials()[channel].store(serial);
    d.channelVolume[channel] = volume;
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logLine(LogLevel::warning, "sound", std::string("cannot play sound: ") + Mix_GetError());
        return -1;
    }
    return serial;
}

void Audio::setChannelVolume(int channel, float volume) {
    auto& d = device();
    if (!d.open || channel < 0 || channel >= d.allocated)
        return;
    d.channelVolume[channel] = volume;
    Mix_Volume(channel, mixerVolume(volume));
}

bool Audio::hasFinished(int channel, std::int64_t serial) {
    if (channel < 0 || channel >= kMaxChannels)
        return true;
    // Serials start at 1 and `finished` at 0, so a new play reads as running, while the -1 of a
    // failed play reads as finished.
    return device().finished[channel] >= serial;
}

void Audio::setStream(StreamFeed feed, void* user) {
    auto& d = device();
    if (!d.open)
        return;
    Mix_HookMusic(feed, user);
    d.streamUser = user;
}

// Does nothing unless `user` set the current stream, so a replaced owner cleaning up late cannot
// silence its successor.
void Audio::clearStream(void* user) {
    auto& d = device();
    if (!d.open || d.streamUser != user)
        return;
    Mix_HookMusic(nullptr, nullptr);
    d.streamUser = nullptr;
}

double Audio::outputLatency() {
    auto& d = device();
    if (!d.open || d.format.frequency == 0)
        return 0;
    // Counts two mixer buffers: 2 * 1024 / 44100 is about 0.046 seconds.
    return 2.0 * kChunkSamples / d.format.frequency;
}

}  // namespace platform
