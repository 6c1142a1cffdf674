#include "platform/media/VideoPipeline.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "platform/media/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform {
namespace {

constexpr int kOneThreadPixels = 1280 * 720;

std::string describe(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

// The mixer and the screen take planar 4:2:0 and NV12 as they come; anything
// else is converted to planar 4:2:0 on the decoder thread.
bool uploadable(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P ||
           format == AV_PIX_FMT_NV12;
}

// Where the pictures of `stream` in `path` are shown, read from the packets'
// presentation timestamps (no decoding: a few milliseconds for a long
// episode). `length` is what the file says about how long it plays; the last
// picture lasts until then when every picture the stream announces is there
// (a truncated file ends with its last readable picture). Empty when the
// timestamps cannot be read ahead, so the caller falls back to the rate.
PictureTimes scanPictureTimes(const std::string& path, int stream, double startSeconds,
                              double length, const std::atomic<bool>& aborted) {
    AVFormatContext* format = avformat_alloc_context();
    format->interrupt_callback.callback = [](void* flag) -> int {
        return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
    };
    format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&aborted);
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return {};
    struct Closer {
        AVFormatContext*& format;
        ~Closer() { avformat_close_input(&format); }
    } closer{format};
    if (stream >= static_cast<int>(format->nb_streams) ||
        format->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return {};
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != stream)
            format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* st = format->streams[stream];
    const double tb = av_q2d(st->time_base);
    const AVRational rate = av_guess_frame_rate(format, st, nullptr);
    const double fallbackDuration = rate.num > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
    std::vector<double> starts;
    double lastEnd = 0;
    PacketPtr packet(av_packet_alloc());
    int ret;
    while ((ret = av_read_frame(format, packet.get())) >= 0) {
        const bool ours = packet->stream_index == stream;
        const bool shown = !(packet->flags & AV_PKT_FLAG_DISCARD);
        const std::int64_t pts = packet->pts;
        const std::int64_t duration = packet->duration;
        av_packet_unref(packet.get());
        if (!ours || !shown)
            continue;
        if (pts == AV_NOPTS_VALUE)
            return {};
        const double start = pts * tb - startSeconds;
        starts.push_back(start);
        lastEnd = std::max(lastEnd, start + (duration > 0 ? duration * tb : fallbackDuration));
    }
    if (starts.empty() || aborted)
        return {};
    std::sort(starts.begin(), starts.end());
    const bool whole = st->nb_frames > 0 ? static_cast<std::int64_t>(starts.size()) >= st->nb_frames
                                         : ret == AVERROR_EOF;
    return PictureTimes(std::move(starts), whole ? std::max(lastEnd, length) : lastEnd);
}

}  // namespace

VideoPipeline::VideoPipeline(std::string path, bool withSound, std::int64_t readAheadBytes)
    : path_(std::move(path)), withSound_(withSound), readAheadBytes_(readAheadBytes) {
    if (withSound_)
        sound_ = std::make_unique<VideoSound>(Audio::format());
    reader_ = std::thread([this] { readLoop(); });
}

VideoPipeline::~VideoPipeline() {
    {
        // Under the lock, so a reader about to rest cannot miss it.
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
    videoPackets_.abort();
    audioPackets_.abort();
    frames_.abort();
    if (sound_)
        sound_->samples.abort();
    if (reader_.joinable())
        reader_.join();
    if (videoDecoder_.joinable())
        videoDecoder_.join();
    if (audioDecoder_.joinable())
        audioDecoder_.join();
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
}

VideoPipeline::State VideoPipeline::state(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return state_ != State::Opening; });
    return state_;
}

std::string VideoPipeline::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

int VideoPipeline::seek(double seconds) {
    std::lock_guard lock(mutex_);
    int serial = serial_.load() + 1;
    serial_ = serial;
    if (sound_)
        sound_->serial = serial;
    seekPending_ = true;
    targetSerial_ = serial;
    targetSeconds_ = std::max(0.0, seconds);
    changed_.notify_all();
    frames_.wake();
    if (sound_)
        sound_->samples.wake();
    return serial;
}

double VideoPipeline::seekTargetFor(int serial) const {
    std::lock_guard lock(mutex_);
    return serial == targetSerial_ ? targetSeconds_ : -1;
}

// --- opening ---

bool VideoPipeline::openDecoder(int stream, AVCodecContext*& context) {
    AVStream* st = format_->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return false;
    context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, st->codecpar) < 0)
        return false;
    context->pkt_timebase = st->time_base;
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        // Playback needs only real time. Up to 720p one thread gives that
        // several times over, at less CPU than frame threads, which spend
        // theirs handing pictures around and waking each other; larger
        // pictures get one thread per core.
        const bool small = st->codecpar->width * st->codecpar->height <= kOneThreadPixels;
        context->thread_count = small ? 1 : 0;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    return avcodec_open2(context, codec, nullptr) == 0;
}

bool VideoPipeline::openInput() {
    auto fail = [this](const std::string& why) {
        std::lock_guard lock(mutex_);
        error_ = why;
        return false;
    };
    format_ = avformat_alloc_context();
    format_->interrupt_callback.callback = [](void* self) -> int {
        return static_cast<VideoPipeline*>(self)->aborted_.load() ? 1 : 0;
    };
    format_->interrupt_callback.opaque = this;
    int ret = avformat_open_input(&format_, path_.c_str(), nullptr, nullptr);
    if (ret < 0)
        return fail("cannot open " + path_ + ": " + describe(ret));
    if ((ret = avformat_find_stream_info(format_, nullptr)) < 0)
        return fail("cannot read " + path_ + ": " + describe(ret));
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0)
        return fail(path_ + " has no picture");
    if (!openDecoder(videoStream_, video_))
        return fail("cannot decode the pictures of " + path_);
    if (withSound_) {
        audioStream_ =
            av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
        if (audioStream_ >= 0 && !openDecoder(audioStream_, audio_)) {
            avcodec_free_context(&audio_);
            audioStream_ = -1;
        }
    }
    // Streams nobody decodes are not even read.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != videoStream_ && static_cast<int>(i) != audioStream_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    readFacts();
    return true;
}

void VideoPipeline::readFacts() {
    AVStream* vs = format_->streams[videoStream_];
    const double tb = av_q2d(vs->time_base);
    startSeconds_ = vs->start_time != AV_NOPTS_VALUE ? vs->start_time * tb : 0;
    info_.width = vs->codecpar->width;
    info_.height = vs->codecpar->height;
    info_.frameRate = av_q2d(av_guess_frame_rate(format_, vs, nullptr));
    info_.hasSound = audioStream_ >= 0;

    // How long the file plays: the container knows it for all its streams
    // together; the video stream's own figure can fall short of its last
    // picture.
    double length = 0;
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
        const double from =
            format_->start_time != AV_NOPTS_VALUE ? format_->start_time / double(AV_TIME_BASE) : 0;
        length = from + format_->duration / double(AV_TIME_BASE) - startSeconds_;
    } else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0) {
        length = vs->duration * tb;
    }
    info_.pictures = scanPictureTimes(path_, videoStream_, startSeconds_, length, aborted_);
    if (!info_.pictures.empty())
        return;
    const double rate = info_.frameRate > 0 ? info_.frameRate : 25;
    const std::int64_t count = vs->nb_frames > 0 ? vs->nb_frames : std::llround(length * rate);
    info_.pictures = PictureTimes::evenlySpaced(count, rate);
}

// --- reading ---

bool VideoPipeline::queuesFull(size_t enough) const {
    const bool sound = soundReadable();
    if (videoPackets_.bytes() + (sound ? audioPackets_.bytes() : 0) > readAheadBytes_)
        return true;
    return videoPackets_.count() > enough && (!sound || audioPackets_.count() > enough);
}

void VideoPipeline::tookPacket() {
    // Only once the reader would go on: waking it to find the queues still
    // full costs as much as a read.
    if (queuesFull(kEnoughPackets / 2))
        return;
    // Under the lock, so a reader about to rest cannot miss it.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void VideoPipeline::applySeek(int serial, double seconds) {
    AVStream* vs = format_->streams[videoStream_];
    const double tb = av_q2d(vs->time_base);
    const std::int64_t first = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    // The demuxer finds the keyframe at or before a timestamp by its own
    // reckoning, which in files with B-frames and uneven spacing can be a
    // keyframe shown after the target (its decoding time is earlier than its
    // showing time by more than the demuxer allows for). So: seek, and step
    // further back while the first picture read comes after the target. The
    // decoders discard what comes before the target.
    constexpr double kStepsBack[] = {0, 1, 3, 10};
    for (size_t attempt = 0; attempt <= std::size(kStepsBack) && !aborted_; ++attempt) {
        const bool last = attempt == std::size(kStepsBack);
        const std::int64_t ts =
            last ? first
                 : std::max(first, static_cast<std::int64_t>(std::llround(
                                       (seconds - kStepsBack[attempt] + startSeconds_) / tb)));
        videoPackets_.flush(serial);
        audioPackets_.flush(serial);
        if (av_seek_frame(format_, videoStream_, ts, AVSEEK_FLAG_BACKWARD) < 0 && !last)
            continue;
        PacketPtr picture = firstPicturePacket();
        if (!picture)
            return;  // nothing more to read: the read loop meets the end next
        const bool after =
            picture->pts != AV_NOPTS_VALUE && picture->pts * tb - startSeconds_ > seconds + 1e-6;
        if (!after || last || ts == first) {
            videoPackets_.put(std::move(picture));
            return;
        }
    }
}

PacketPtr VideoPipeline::firstPicturePacket() {
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        if (av_read_frame(format_, packet.get()) < 0)
            return nullptr;
        if (packet->stream_index == videoStream_)
            return packet;
        if (packet->stream_index == audioStream_ && soundReadable())
            audioPackets_.put(std::move(packet));
    }
}

void VideoPipeline::readLoop() {
    // Named so a profile tells the decoder's own workers (started while the
    // codecs open) from the threads of the pipeline.
    pthread_setname_np(pthread_self(), "video-codec");
    bool opened = openInput();
    pthread_setname_np(pthread_self(), "video-read");
    {
        std::lock_guard lock(mutex_);
        state_ = opened ? State::Ready : State::Failed;
    }
    changed_.notify_all();
    if (!opened)
        return;
    videoDecoder_ = std::thread([this] { videoLoop(); });
    if (audioStream_ >= 0)
        audioDecoder_ = std::thread([this] { audioLoop(); });

    bool ended = false;
    bool soundDiscarded = false;
    while (!aborted_) {
        if (soundLeftOut_ && !soundDiscarded) {
            format_->streams[audioStream_]->discard = AVDISCARD_ALL;
            soundDiscarded = true;
        }
        {
            std::unique_lock lock(mutex_);
            if (seekPending_) {
                seekPending_ = false;
                int serial = targetSerial_;
                double seconds = targetSeconds_;
                lock.unlock();
                applySeek(serial, seconds);
                ended = false;
                continue;
            }
            if (ended) {
                changed_.wait(lock, [this] { return aborted_ || seekPending_; });
                continue;
            }
            if (queuesFull()) {
                // Rest until a decoder has used up half of what it had, or
                // the bytes queued are under the limit again.
                changed_.wait(lock, [this] {
                    return aborted_ || seekPending_ || !queuesFull(kEnoughPackets / 2);
                });
                continue;
            }
        }
        PacketPtr packet(av_packet_alloc());
        int ret = av_read_frame(format_, packet.get());
        if (ret < 0) {
            // End of file, or a read error that playback cannot get past:
            // either way the decoders drain what they have and stop there.
            videoPackets_.put(nullptr);
            if (soundReadable())
                audioPackets_.put(nullptr);
            ended = true;
            continue;
        }
        if (packet->stream_index == videoStream_)
            videoPackets_.put(std::move(packet));
        else if (packet->stream_index == audioStream_ && soundReadable())
            audioPackets_.put(std::move(packet));
    }
}

// --- decoding ---

void VideoPipeline::videoLoop() {
    pthread_setname_np(pthread_self(), "video-decode");
    SwsContext* scaler = nullptr;
    StreamDecoder decoder(video_, *format_->streams[videoStream_], startSeconds_, videoPackets_);
    decoder.run({
        .tookPacket = [this] { tookPacket(); },
        .landingOf = [this](int serial) { return seekTargetFor(serial); },
        .frame =
            [&](StreamDecoder::Decoded& d) {
                return takePicture(d.frame, d.pts, d.serial, d.landing, scaler);
            },
        .ended =
            [this](int serial, double end) {
                frames_.push({nullptr, end, 0, serial}, serial_);
            },
    });
    sws_freeContext(scaler);
}

double VideoPipeline::takePicture(FramePtr& picture, double pts, int serial, double& landing,
                                  SwsContext*& scaler) {
    const PictureTimes& pictures = info_.pictures;
    const double end = pictures.endOf(pictures.at(pts));
    const double duration =
        end > pts ? end - pts : (info_.frameRate > 0 ? 1.0 / info_.frameRate : 0.04);
    // Land on the picture whose display interval holds the landing point.
    if (landing >= 0 && pts + duration <= landing)
        return duration;
    landing = -1;
    FramePtr out = std::move(picture);
    if (!uploadable(out->format)) {
        FramePtr converted(av_frame_alloc());
        converted->format = AV_PIX_FMT_YUV420P;
        converted->width = out->width;
        converted->height = out->height;
        av_frame_get_buffer(converted.get(), 0);
        scaler = sws_getCachedContext(
            scaler, out->width, out->height, static_cast<AVPixelFormat>(out->format), out->width,
            out->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return duration;
        sws_scale(scaler, out->data, out->linesize, 0, out->height, converted->data,
                  converted->linesize);
        out = std::move(converted);
    }
    frames_.push({std::move(out), pts, duration, serial}, serial_);
    return duration;
}

void VideoPipeline::audioLoop() {
    pthread_setname_np(pthread_self(), "video-sound");
    StreamDecoder decoder(audio_, *format_->streams[audioStream_], startSeconds_, audioPackets_);
    decoder.run({
        .tookPacket = [this] { tookPacket(); },
        .landingOf = [this](int serial) { return seekTargetFor(serial); },
        .frame =
            [this](StreamDecoder::Decoded& d) {
                if (!soundLeftOut_ &&
                    !sound_->convert(*d.frame, d.pts, d.serial, d.landing, serial_))
                    leaveOutSound();
                const int rate = std::max(d.frame->sample_rate, 1);
                return static_cast<double>(d.frame->nb_samples) / rate;
            },
        .ended = nullptr,
    });
}

void VideoPipeline::leaveOutSound() {
    logLine(LogLevel::warning, "video",
            "video sound left out, it cannot be converted for the mixer: " + path_);
    {
        std::lock_guard lock(mutex_);
        soundLeftOut_ = true;
    }
    // Nothing takes sound packets any more: let go of them and of the reader,
    // who may be resting on a byte limit they filled.
    audioPackets_.abort();
    audioPackets_.flush(serial_.load());
    changed_.notify_all();
}

}  // namespace platform
