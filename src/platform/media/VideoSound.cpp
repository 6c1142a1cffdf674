/*
 * Carries sound from the decoder thread to the mixer thread. convert resamples each decoded frame
 * to the mixer's format and queues it as a chunk stamped with its time and serial; feed later
 * mixes chunks of the current serial into the output buffer and notes which moment of the clip
 * that was. clock extends this note to the present, so it answers only if feed has mixed something
 * lately. The resampler belongs to the decoding side and needs no lock, while clockMutex_ guards
 * the clock fields shared between threads.
 */
#include "platform/media/VideoSound.h"

#include <SDL.h>

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace platform {
namespace {

// Sound decoded ahead of the mixer: a quarter of a second.
constexpr double kSoundAheadSeconds = 0.25;

AVSampleFormat sampleFormatFor(std::uint16_t sdlFormat) {
    switch (sdlFormat) {
        case AUDIO_U8:
            return AV_SAMPLE_FMT_U8;
        case AUDIO_S32SYS:
            return AV_SAMPLE_FMT_S32;
        case AUDIO_F32SYS:
            return AV_SAMPLE_FMT_FLT;
        default:
            return AV_SAMPLE_FMT_S16;
    }
}

}  // namespace

VideoSound::VideoSound(Audio::Format f)
    : samples(static_cast<size_t>(std::max(1, f.bytesPerSecond()) * kSoundAheadSeconds)),
      format(f) {}

VideoSound::~VideoSound() {
    swr_free(&resampler_);
}

bool VideoSound::setUpResampler(const AVFrame& first) {
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, format.channels);
    AVChannelLayout inLayout;
    // Such a frame gives only a channel count, so the default layout for that count stands in.
    if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, first.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &first.ch_layout);
    swr_alloc_set_opts2(&resampler_, &outLayout, sampleFormatFor(format.sdlFormat),
                        format.frequency, &inLayout, static_cast<AVSampleFormat>(first.format),
                        first.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (resampler_ && swr_init(resampler_) >= 0)
        return true;
    // Also nulls the pointer, so a non-null resampler_ is one that initialised.
    swr_free(&resampler_);
    return false;
}

bool VideoSound::convert(const AVFrame& frame, double pts, int frameSerial, double& landing,
                         const std::atomic<int>& current) {
    if (unconvertible_)
        return false;
    if (!resampler_ && !setUpResampler(frame)) {
        unconvertible_ = true;
        return false;
    }
    const int frameBytes =
        format.channels * av_get_bytes_per_sample(sampleFormatFor(format.sdlFormat));
    // An upper bound that includes samples the resampler still holds; the chunk is cut to the real
    // count below.
    const int room = swr_get_out_samples(resampler_, frame.nb_samples);
    SampleQueue::Chunk chunk;
    chunk.data.resize(static_cast<size_t>(std::max(room, 0) * frameBytes));
    std::uint8_t* dst = chunk.data.data();
    const int made =
        swr_convert(resampler_, &dst, room, const_cast<const std::uint8_t**>(frame.extended_data),
                    frame.nb_samples);
    // No output from one frame does not count as unconvertible, so sound stays on.
    if (made <= 0)
        return true;
    chunk.data.resize(static_cast<size_t>(made * frameBytes));
    chunk.pts = pts;  // offsets count from data[0]
    chunk.serial = frameSerial;
    if (landing >= 0) {
        // Whole sample frames are counted before multiplying, which keeps the offset aligned. With
        // landing 2.0, pts 1.99, 48000 Hz and 4-byte frames, 480 frames or 1920 bytes are skipped.
        auto skip = static_cast<size_t>(std::max(0.0, (landing - pts) * format.frequency)) *
                    static_cast<size_t>(frameBytes);
        if (skip >= chunk.data.size())
            return true;
        chunk.offset = skip;
        landing = -1;
    }
    samples.push(std::move(chunk), current);
    return true;
}

bool VideoSound::clock(int wanted, double& seconds) const {
    std::lock_guard lock(clockMutex_);
    if (clockSerial_ != wanted)
        return false;
    double since = static_cast<double>(SDL_GetPerformanceCounter() - clockAt_) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    // A mixer that has gone quiet (the sound track ended) no longer leads.
    if (since > 0.5)
        return false;
    seconds = clockPts_ + since;
    return true;
}

void VideoSound::resetClock() {
    std::lock_guard lock(clockMutex_);
    // Serials count up from 0, so -1 matches none until feed writes the clock again.
    clockSerial_ = -1;
}

void VideoSound::feed(void* self, std::uint8_t* stream, int len) {
    auto* s = static_cast<VideoSound*>(self);
    if (s->paused.load() || len <= 0)
        return;
    // Read once, so the clock is stamped with the same serial the chunks were chosen by, even if a
    // seek intervenes.
    const int serial = s->serial.load();
    const int frameBytes =
        s->format.channels * static_cast<int>(SDL_AUDIO_BITSIZE(s->format.sdlFormat) / 8);
    const double bytesPerSecond = s->format.bytesPerSecond();
    const int volume =
        static_cast<int>(std::clamp(s->volume.load(), 0.0f, 1.0f) * SDL_MIX_MAXVOLUME);
    int written = 0;
    double startPts = -1;
    s->samples.consume(serial, [&](SampleQueue::Chunk& c) {
        size_t n = std::min(static_cast<size_t>(len - written), c.data.size() - c.offset);
        n -= n % static_cast<size_t>(frameBytes);
        if (n == 0) {
            c.offset = c.data.size();  // a torn sample: skip it
            return written < len;
        }
        // Clip time at the first byte of stream: pts 5.0 with 17640 bytes used at 176400 per
        // second gives 5.1.
        if (startPts < 0)
            startPts = c.pts + c.offset / bytesPerSecond - written / bytesPerSecond;
        // Adds to what stream already holds, so other sounds survive.
        SDL_MixAudioFormat(stream + written, c.data.data() + c.offset, s->format.sdlFormat,
                           static_cast<Uint32>(n), volume);
        c.offset += n;
        written += static_cast<int>(n);
        return written < len;
    });
    // With nothing mixed the old clock is left to age until clock rejects it.
    if (startPts < 0)
        return;
    // What is mixed now is heard after the device's buffer has played out.
    std::lock_guard lock(s->clockMutex_);
    s->clockPts_ = startPts - Audio::outputLatency();
    s->clockSerial_ = serial;
    s->clockAt_ = SDL_GetPerformanceCounter();
}

}  // namespace platform
