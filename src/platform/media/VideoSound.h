#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/media/Audio.h"
#include "platform/media/MediaQueues.h"

struct SwrContext;

namespace platform {

// The sound of a playing video between its decoder and the mixer. The
// decoder thread converts what it decodes to the mixer's format (convert);
// the mixer pulls from it on its own thread (feed). The audio clock the
// mixer leaves behind tells the main thread how far the listener has heard,
// which is the clock pictures follow when there is a listener.
class VideoSound {
  public:
    explicit VideoSound(Audio::Format format);
    ~VideoSound();
    VideoSound(const VideoSound&) = delete;
    VideoSound& operator=(const VideoSound&) = delete;

    SampleQueue samples;
    Audio::Format format;
    std::atomic<int> serial{0};
    std::atomic<bool> paused{true};
    std::atomic<float> volume{1};

    // Decoder thread: converts `frame` (its first sample at `pts`) and queues
    // it, skipping what comes before `landing` (>=0) and clearing `landing`
    // once reached. Waits while the queue is full, unless `current` moves
    // past `serial`. False when sound of this kind cannot be converted at all.
    bool convert(const AVFrame& frame, double pts, int serial, double& landing,
                 const std::atomic<int>& current);

    // Seconds of clip heard by now, when the mixer has recently played sound
    // of `serial`.
    bool clock(int serial, double& seconds) const;
    // Forgets the clock (pausing and resuming would otherwise make it jump).
    void resetClock();

    // Audio::StreamFeed: mixes queued sound of the current serial into `stream`.
    static void feed(void* self, std::uint8_t* stream, int len);

  private:
    bool setUpResampler(const AVFrame& first);

    SwrContext* resampler_ = nullptr;  // the decoder thread's
    bool unconvertible_ = false;

    mutable std::mutex clockMutex_;
    double clockPts_ = 0;
    int clockSerial_ = -1;
    std::uint64_t clockAt_ = 0;  // SDL performance counter
};

}  // namespace platform
