#pragma once
#include <functional>

#include "platform/media/MediaQueues.h"

struct AVCodecContext;
struct AVStream;

namespace platform {

// What both decoder threads of a video pipeline do, after ffplay's decoder:
// take the packets of one stream from its queue, start afresh when a seek
// begins a new serial, and hand every decoded frame on with its time.
class StreamDecoder {
  public:
    // A decoded frame. `frame` may be moved from to keep it.
    struct Decoded {
        FramePtr& frame;
        double pts;  // seconds from the start of the clip
        int serial;
        // Where the seek that began this serial lands, <0 once landed (or
        // when playback simply runs on); the receiver clears it on landing.
        double& landing;
    };
    struct Hooks {
        // After each packet taken from the queue.
        std::function<void()> tookPacket;
        // Where playback of a new serial lands, <0 for nowhere in particular.
        std::function<double(int serial)> landingOf;
        // Receives each frame and says how long it lasts (seconds), which
        // times the next frame when that carries no timestamp.
        std::function<double(Decoded&)> frame;
        // The stream has been drained; `end` is where its last frame ends.
        // Optional.
        std::function<void(int serial, double end)> ended;
    };

    // `startSeconds`: the stream's first timestamp, which counts as 0.
    StreamDecoder(AVCodecContext* codec, const AVStream& stream, double startSeconds,
                  PacketQueue& packets);
    // Runs until the packet queue is aborted.
    void run(const Hooks& hooks);

  private:
    AVCodecContext* codec_;
    double timeBase_;
    double startSeconds_;
    PacketQueue& packets_;
};

}  // namespace platform
