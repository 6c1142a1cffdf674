#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/media/Audio.h"
#include "platform/media/MediaQueues.h"
#include "platform/media/VideoInfo.h"

struct AVFormatContext;
struct AVCodecContext;

namespace platform {

// The sound of a playing video between its decoder and the mixer. The mixer
// pulls from it on its own thread (feed); the audio clock it leaves behind
// tells the main thread how far the listener has heard, which is the clock
// pictures follow when there is a listener.
class VideoSound {
  public:
    explicit VideoSound(Audio::Format format);

    SampleQueue samples;
    Audio::Format format;
    std::atomic<int> serial{0};
    std::atomic<bool> paused{true};
    std::atomic<float> volume{1};

    // Seconds of clip heard by now, when the mixer has recently played sound
    // of `serial`.
    bool clock(int serial, double& seconds) const;
    // Forgets the clock (pausing and resuming would otherwise make it jump).
    void resetClock();

    // Audio::StreamFeed: mixes queued sound of the current serial into `stream`.
    static void feed(void* self, std::uint8_t* stream, int len);

  private:
    mutable std::mutex clockMutex_;
    double clockPts_ = 0;
    int clockSerial_ = -1;
    std::uint64_t clockAt_ = 0;  // SDL performance counter
};

// One clip being played, after ffplay's design: a read thread demuxes into a
// packet queue per stream; a video decoder thread fills a short picture queue
// for the main thread; an audio decoder thread, when there is sound to play,
// converts to the mixer's format for VideoSound. Nothing here touches the
// renderer: pictures leave as decoded frames and the main thread uploads them.
class VideoPipeline {
  public:
    // `withSound`: decode the sound track too (there is a device to feed).
    VideoPipeline(std::string path, bool withSound);
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    enum class State { Opening, Ready, Failed };
    // Waits up to `wait` for the clip to open.
    State state(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    const VideoInfo& info() const { return info_; }  // once Ready
    std::string error() const;

    // Starts a new stretch of playback landing on the picture shown at
    // `seconds`; everything decoded before is stale from now on. Returns the
    // stretch's serial.
    int seek(double seconds);
    int serial() const { return serial_.load(); }

    FrameQueue& frames() { return frames_; }
    VideoSound* sound() { return sound_.get(); }

  private:
    // Read ahead this much before resting, as ffplay does: enough packets per
    // stream to ride out a slow read.
    static constexpr size_t kEnoughPackets = 25;

    bool openInput();
    bool openDecoder(int stream, AVCodecContext*& context);
    void readLoop();
    void videoLoop();
    void audioLoop();
    // Every stream has more than `enough` packets queued, or the queues
    // hold as many bytes as they may.
    bool queuesFull(size_t enough = kEnoughPackets) const;
    // A decoder took a packet from `queue`; wakes the reader when it runs low.
    void tookPacket(const PacketQueue& queue);
    void applySeek(int serial, double seconds);
    double seekTargetFor(int serial) const;

    std::string path_;
    bool withSound_;
    std::atomic<bool> aborted_{false};
    std::atomic<int> serial_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Opening;
    std::string error_;
    bool seekPending_ = false;
    int targetSerial_ = 0;
    double targetSeconds_ = -1;  // <0: no landing point for targetSerial_

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    double startSeconds_ = 0;  // the video stream's first timestamp
    VideoInfo info_;

    PacketQueue videoPackets_;
    PacketQueue audioPackets_;
    FrameQueue frames_{8};
    std::unique_ptr<VideoSound> sound_;

    std::thread reader_;
    std::thread videoDecoder_;
    std::thread audioDecoder_;
};

}  // namespace platform
