#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/media/MediaQueues.h"
#include "platform/media/VideoInfo.h"
#include "platform/media/VideoSound.h"

struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;

namespace platform {

// One clip being played, after ffplay's design: a read thread demuxes into a
// packet queue per stream; a video decoder thread fills a short picture queue
// for the main thread; an audio decoder thread, when there is sound to play,
// converts to the mixer's format for VideoSound. Nothing here touches the
// renderer: pictures leave as decoded frames and the main thread uploads them.
//
// Sound that cannot be converted for the mixer is left out: its packets are
// no longer read, and the pictures play on by themselves.
class VideoPipeline {
  public:
    // Never more than this much compressed data read ahead.
    static constexpr std::int64_t kReadAheadBytes = 15 * 1024 * 1024;

    // `withSound`: decode the sound track too (there is a device to feed).
    VideoPipeline(std::string path, bool withSound, std::int64_t readAheadBytes = kReadAheadBytes);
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
    void readFacts();
    void readLoop();
    void videoLoop();
    void audioLoop();
    // Hands a decoded picture to the main thread unless it comes before the
    // landing point; returns how long it is shown.
    double takePicture(FramePtr& picture, double pts, int serial, double& landing,
                       SwsContext*& scaler);
    // The sound track cannot be played: stop reading and queueing it.
    void leaveOutSound();
    bool soundReadable() const { return audioStream_ >= 0 && !soundLeftOut_; }
    // Every stream has more than `enough` packets queued, or the queues
    // hold as many bytes as they may.
    bool queuesFull(size_t enough = kEnoughPackets) const;
    // A decoder took a packet; wakes the reader once it may read again.
    void tookPacket();
    void applySeek(int serial, double seconds);
    // Reads on to the next packet of the pictures, queueing sound on the way.
    PacketPtr firstPicturePacket();
    double seekTargetFor(int serial) const;

    std::string path_;
    bool withSound_;
    std::int64_t readAheadBytes_;
    std::atomic<bool> aborted_{false};
    std::atomic<int> serial_{0};
    std::atomic<bool> soundLeftOut_{false};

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
