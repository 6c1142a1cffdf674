/*
 * Judges a file by decoding it: video and sound up to the first frame, a picture whole. The video
 * and sound checks share checkFirstFrame(), which opens the container, picks a stream, opens its
 * decoder and feeds it packets until a frame comes out. Failures leave through refuse(), which
 * stores the reason and returns false in one step. The FFmpeg objects sit in unique_ptrs, so an
 * early return releases whatever was opened by then.
 */
#include "platform/media/MediaCheck.h"

#include <SDL_image.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

#include "platform/media/LibraryLogs.h"

namespace platform {
namespace {

// Enough packets to reach the first frame of any sane file, few enough that
// a large file without one is turned down quickly.
constexpr int kPacketLimit = 2000;

bool refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

// FFmpeg's free functions take the address of a pointer and null it; in these deleters that is
// only the parameter, which is why it is passed by value.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

bool checkFirstFrame(const std::string& path, AVMediaType type, std::string* why) {
    // Declared first and so destroyed last: what FFmpeg says while the objects below are closed is
    // still logged as detail.
    LibraryLinesAreDetail detail;
    AVFormatContext* opened = nullptr;
    // Given a null pointer, this allocates the context itself and frees it again on failure, so
    // the unique_ptr takes over only after success.
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return refuse(why, "not a media container");
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    // FFmpeg reads a single picture as a one-frame video; that is no episode.
    const std::string container = format->iformat ? format->iformat->name : "";
    // Picture formats have demuxers of their own, such as "png_pipe" for a PNG.
    if (container == "image2" || container.ends_with("_pipe"))
        return refuse(why, "a still picture, not a media file");
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return refuse(why, "unreadable streams");
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), type, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return refuse(why, type == AVMEDIA_TYPE_VIDEO ? "no video stream that can be decoded"
                                                      : "no sound stream that can be decoded");
    // A song's cover art comes as a video stream of one picture.
    if (format->streams[stream]->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return refuse(why, "only a cover picture, no video");
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec ||
        avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return refuse(why, "the decoder does not open");

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return refuse(why, "out of memory");
    // Packets of other streams count towards the limit too.
    for (int read = 0; read < kPacketLimit; ++read) {
        const int status = av_read_frame(format.get(), packet.get());
        // A null packet tells the decoder to drain. Codecs that hold frames back to reorder them
        // may give up the only frame of a short file just here.
        if (status < 0) {
            // The end of the file: what the decoder still holds may be the picture.
            avcodec_send_packet(codec.get(), nullptr);
            return avcodec_receive_frame(codec.get(), frame.get()) == 0
                       ? true
                       : refuse(why, "no frame decodes");
        }
        // Read before the unref below, which resets the packet's fields. A packet of another
        // stream is skipped and counts as sent without error.
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
        av_packet_unref(packet.get());
        // EAGAIN is no decoding failure: the decoder wants its output taken first, which the
        // receive below does.
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return refuse(why, "the first frame does not decode");
        // No frame yet is normal, as a decoder may need several packets before its first; the loop
        // then reads on.
        if (ours && avcodec_receive_frame(codec.get(), frame.get()) == 0)
            return true;
    }
    return refuse(why, "no frame decodes");
}

}  // namespace

bool checkVideoFile(const std::string& path, std::string* why) {
    return checkFirstFrame(path, AVMEDIA_TYPE_VIDEO, why);
}

bool checkAudioFile(const std::string& path, std::string* why) {
    return checkFirstFrame(path, AVMEDIA_TYPE_AUDIO, why);
}

bool checkPictureFile(const std::string& path, std::string* why) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface)
        return refuse(why, IMG_GetError());
    // The decoded pixels aren't needed, only the fact that decoding succeeded.
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace platform
