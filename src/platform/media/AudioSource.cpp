/*
 * Runs one clip at a time on a mixer channel and keeps its own record of whether it is stopped,
 * playing or paused. Play() and PlayFrom() go through Stop() first, then note the clip, the serial
 * playChunk() returned and the start time. The position is the seconds banked in before_ plus,
 * while playing, the time since startedAt_.
 */
#include "platform/media/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/Audio.h"

namespace platform {

// Channel, serial and tail_ keep their initial values, so two sources never release the same
// channel or free the same view.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other), AudioSourceSettings(other) {}

AudioSource::~AudioSource() {
    OnDestroy();
}

void AudioSource::OnDestroy() {
    Stop();
    if (channel_ >= 0)
        Audio::releaseChannel(channel_);
    // The destructor runs this again after an explicit OnDestroy(); -1 keeps the channel from
    // being released twice.
    channel_ = -1;
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (channel_ >= 0)
        Audio::setChannelVolume(channel_, volume_);
}

void AudioSource::Play() {
    Stop();
    if (!clip)
        return;
    if (channel_ < 0)
        channel_ = Audio::acquireChannel();
    if (Audio::logPlays())
        logNotice("sound played: " + clip->name());
    playing_ = clip;
    playingLoop_ = loop;
    serial_ = Audio::playChunk(channel_, clip->chunk(), loop, volume_);
    state_ = State::Playing;
    startedAt_ = Time::time();
    before_ = 0;
}

void AudioSource::PlayFrom(double seconds) {
    if (seconds <= 0 || !clip) {
        Play();
        return;
    }
    Stop();
    if (channel_ < 0)
        channel_ = Audio::acquireChannel();
    seconds = std::min(seconds, clip->length());
    if (Audio::logPlays()) {
        char from[32];
        std::snprintf(from, sizeof from, "%.3f", seconds);
        logNotice("sound played: " + clip->name() + " from " + from + " s");
    }
    playing_ = clip;
    playingLoop_ = false;
    Mix_Chunk* whole = clip->chunk();
    if (whole && Audio::isOpen()) {
        const Audio::Format format = Audio::format();
        // Bytes of one sample across all channels: 4 for 16-bit stereo.
        const auto frame = static_cast<Uint32>(std::max(
            1, format.channels * static_cast<int>(SDL_AUDIO_BITSIZE(format.sdlFormat) / 8)));
        const auto frames = static_cast<Uint32>(std::llround(seconds * format.frequency));
        // Starting inside a frame would split a sample or swap channels, so the offset is a whole
        // number of frames: 1.5 s at 44100 Hz in 16-bit stereo is frame 66150, byte 264600. The
        // cap is the chunk's size rounded down to a whole frame.
        const Uint32 offset = std::min(frames * frame, whole->alen - whole->alen % frame);
        tail_ = Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
        serial_ = Audio::playChunk(channel_, tail_, false, volume_);
    }
    state_ = State::Playing;
    startedAt_ = Time::time();
    before_ = seconds;
}

void AudioSource::Pause() {
    // A clip that ran out by itself still has state Playing; without this it would turn into a
    // paused one.
    if (state_ == State::Playing && hasRunOut())
        Stop();
    if (state_ != State::Playing)
        return;
    // Must come before the state changes, since elapsed() adds the running stretch only while
    // Playing.
    before_ = elapsed();
    state_ = State::Paused;
    if (serial_ >= 0)
        Mix_Pause(channel_);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused)
        return;
    state_ = State::Playing;
    startedAt_ = Time::time();
    if (serial_ >= 0)
        Mix_Resume(channel_);
}

void AudioSource::Stop() {
    // Halted before playing_ and tail_ are let go below, as the mixer reads their samples.
    if (state_ != State::Stopped && serial_ >= 0 && Audio::isOpen())
        Mix_HaltChannel(channel_);
    state_ = State::Stopped;
    serial_ = -1;
    playing_.reset();
    before_ = 0;
    if (tail_)
        Mix_FreeChunk(tail_);  // a view: the clip keeps its samples
    tail_ = nullptr;
}

bool AudioSource::isPlaying() const {
    return state_ == State::Playing && !hasRunOut();
}

double AudioSource::time() const {
    if (state_ == State::Stopped || !playing_ || (state_ == State::Playing && hasRunOut()))
        return 0;
    double length = playing_->length();
    double t = elapsed();
    // Seven seconds into a loop of 3 s reads as 1.
    if (playingLoop_)
        return length > 0 ? std::fmod(t, length) : 0;
    return std::min(t, length);
}

double AudioSource::elapsed() const {
    return state_ == State::Playing ? before_ + (Time::time() - startedAt_) : before_;
}

bool AudioSource::hasRunOut() const {
    // The fallback goes by the clock, where a loop never ends, and reads playing_, so callers
    // first make sure the source isn't stopped.
    if (Audio::hasOutput() && serial_ >= 0)
        return Audio::hasFinished(channel_, serial_);
    return !playingLoop_ && elapsed() >= playing_->length();
}

}  // namespace platform
