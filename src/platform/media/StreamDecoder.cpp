/*
 * Runs one stream's decode loop on the calling thread, blocking on the packet queue and passing
 * results out through the hooks.
 */
#include "platform/media/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {

StreamDecoder::StreamDecoder(AVCodecContext* codec, const AVStream& stream, double startSeconds,
                             PacketQueue& packets)
    : codec_(codec),
      timeBase_(av_q2d(stream.time_base)),
      startSeconds_(startSeconds),
      packets_(packets) {}

void StreamDecoder::run(const Hooks& hooks) {
    FramePtr frame(av_frame_alloc());
    // Queue serials start at 0, so the first packet already counts as a new serial and asks for
    // its landing.
    int serial = -1;
    double landing = -1;
    double nextPts = 0;
    PacketQueue::Item item;
    while (packets_.get(item)) {
        hooks.tookPacket();
        if (item.serial != serial) {
            // Frames still inside the decoder belong to the old serial and must not come out under
            // the new one.
            avcodec_flush_buffers(codec_);
            serial = item.serial;
            landing = hooks.landingOf(serial);
        }
        // An empty item passes null here, which makes the decoder drain.
        avcodec_send_packet(codec_, item.packet.get());
        int ret;
        while ((ret = avcodec_receive_frame(codec_, frame.get())) >= 0) {
            const std::int64_t ts = frame->best_effort_timestamp;
            const double pts = ts != AV_NOPTS_VALUE ? ts * timeBase_ - startSeconds_ : nextPts;
            Decoded decoded{frame, pts, serial, landing};
            nextPts = pts + hooks.frame(decoded);
            // The hook may have moved the frame out, and the next receive needs one.
            if (frame)
                av_frame_unref(frame.get());
            else
                frame.reset(av_frame_alloc());
        }
        if (ret == AVERROR_EOF) {
            if (hooks.ended)
                hooks.ended(serial, nextPts);
            // A drained decoder accepts no packets until it is flushed.
            avcodec_flush_buffers(codec_);
        }
    }
}

}  // namespace platform
