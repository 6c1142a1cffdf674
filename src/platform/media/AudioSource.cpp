#include "platform/media/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/Audio.h"

namespace platform {

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other), AudioSourceSettings(other) {}

AudioSource::~AudioSource() {
    OnDestroy();
}

void AudioSource::OnDestroy() {
    Stop();
    if (channel_ >= 0)
        Audio::releaseChannel(channel_);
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
        logLine("sound played: " + clip->name());
    playing_ = clip;
    playingLoop_ = loop;
    serial_ = Audio::playChunk(channel_, clip->chunk(), loop, volume_);
    state_ = State::Playing;
    startedAt_ = Time::time();
    before_ = 0;
}

void AudioSource::Pause() {
    if (state_ == State::Playing && hasRunOut())
        Stop();
    if (state_ != State::Playing)
        return;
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
    if (state_ != State::Stopped && serial_ >= 0 && Audio::isOpen())
        Mix_HaltChannel(channel_);
    state_ = State::Stopped;
    serial_ = -1;
    playing_.reset();
    before_ = 0;
}

bool AudioSource::isPlaying() const {
    return state_ == State::Playing && !hasRunOut();
}

double AudioSource::time() const {
    if (state_ == State::Stopped || !playing_ || (state_ == State::Playing && hasRunOut()))
        return 0;
    double length = playing_->length();
    double t = elapsed();
    if (playingLoop_)
        return length > 0 ? std::fmod(t, length) : 0;
    return std::min(t, length);
}

double AudioSource::elapsed() const {
    return state_ == State::Playing ? before_ + (Time::time() - startedAt_) : before_;
}

bool AudioSource::hasRunOut() const {
    if (Audio::hasOutput() && serial_ >= 0)
        return Audio::hasFinished(channel_, serial_);
    return !playingLoop_ && elapsed() >= playing_->length();
}

}  // namespace platform
