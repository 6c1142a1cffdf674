#include "platform/media/VideoPipeline.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {
namespace {

// Never more than a bounded amount of memory read ahead.
constexpr std::int64_t kMaxQueuedBytes = 15 * 1024 * 1024;
constexpr int kOneThreadPixels = 1280 * 720;
// Sound decoded ahead of the mixer: a quarter of a second.
constexpr double kSoundAheadSeconds = 0.25;

std::string describe(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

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

// The mixer and the screen take planar 4:2:0 and NV12 as they come; anything
// else is converted to planar 4:2:0 on the decoder thread.
bool uploadable(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P ||
           format == AV_PIX_FMT_NV12;
}

}  // namespace

// --- VideoSound ---

VideoSound::VideoSound(Audio::Format f)
    : samples(static_cast<size_t>(std::max(1, f.bytesPerSecond()) * kSoundAheadSeconds)),
      format(f) {}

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
    clockSerial_ = -1;
}

void VideoSound::feed(void* self, std::uint8_t* stream, int len) {
    auto* s = static_cast<VideoSound*>(self);
    if (s->paused.load() || len <= 0)
        return;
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
        if (startPts < 0)
            startPts = c.pts + c.offset / bytesPerSecond - written / bytesPerSecond;
        SDL_MixAudioFormat(stream + written, c.data.data() + c.offset, s->format.sdlFormat,
                           static_cast<Uint32>(n), volume);
        c.offset += n;
        written += static_cast<int>(n);
        return written < len;
    });
    if (startPts < 0)
        return;
    // What is mixed now is heard after the device's buffer has played out.
    std::lock_guard lock(s->clockMutex_);
    s->clockPts_ = startPts - Audio::outputLatency();
    s->clockSerial_ = serial;
    s->clockAt_ = SDL_GetPerformanceCounter();
}

// --- VideoPipeline ---

VideoPipeline::VideoPipeline(std::string path, bool withSound)
    : path_(std::move(path)), withSound_(withSound) {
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

    AVStream* vs = format_->streams[videoStream_];
    double tb = av_q2d(vs->time_base);
    startSeconds_ = vs->start_time != AV_NOPTS_VALUE ? vs->start_time * tb : 0;
    info_.width = vs->codecpar->width;
    info_.height = vs->codecpar->height;
    info_.frameRate = av_q2d(av_guess_frame_rate(format_, vs, nullptr));
    if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
        info_.length = vs->duration * tb;
    else if (format_->duration != AV_NOPTS_VALUE)
        info_.length = static_cast<double>(format_->duration) / AV_TIME_BASE;
    if (vs->nb_frames > 0)
        info_.frameCount = vs->nb_frames;
    else
        info_.frameCount = std::llround(info_.length * info_.frameRate);
    if (info_.length <= 0 && info_.frameRate > 0)
        info_.length = info_.frameCount / info_.frameRate;
    info_.hasSound = audioStream_ >= 0;
    return true;
}

bool VideoPipeline::queuesFull(size_t enough) const {
    if (videoPackets_.bytes() + audioPackets_.bytes() > kMaxQueuedBytes)
        return true;
    return videoPackets_.count() > enough && (audioStream_ < 0 || audioPackets_.count() > enough);
}

void VideoPipeline::tookPacket(const PacketQueue& queue) {
    if (queue.count() > kEnoughPackets / 2)
        return;
    // Under the lock, so a reader about to rest cannot miss it.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void VideoPipeline::applySeek(int serial, double seconds) {
    AVStream* vs = format_->streams[videoStream_];
    auto ts =
        static_cast<std::int64_t>(std::llround((seconds + startSeconds_) / av_q2d(vs->time_base)));
    // The keyframe at or before the target; the decoders discard up to it.
    av_seek_frame(format_, videoStream_, ts, AVSEEK_FLAG_BACKWARD);
    videoPackets_.flush(serial);
    audioPackets_.flush(serial);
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
    while (!aborted_) {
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
                // Rest until a decoder has used up half of what it had; the
                // timeout only covers a byte limit reached with few packets.
                changed_.wait_for(lock, std::chrono::milliseconds(100), [this] {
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
            if (audioStream_ >= 0)
                audioPackets_.put(nullptr);
            ended = true;
            continue;
        }
        if (packet->stream_index == videoStream_)
            videoPackets_.put(std::move(packet));
        else if (packet->stream_index == audioStream_)
            audioPackets_.put(std::move(packet));
    }
}

void VideoPipeline::videoLoop() {
    pthread_setname_np(pthread_self(), "video-decode");
    AVStream* vs = format_->streams[videoStream_];
    const double tb = av_q2d(vs->time_base);
    const double frameDuration = info_.frameRate > 0 ? 1.0 / info_.frameRate : 0.04;
    SwsContext* scaler = nullptr;
    FramePtr frame(av_frame_alloc());
    int serial = -1;
    double target = -1;
    double nextPts = 0;
    PacketQueue::Item item;
    while (videoPackets_.get(item)) {
        tookPacket(videoPackets_);
        if (item.serial != serial) {
            avcodec_flush_buffers(video_);
            serial = item.serial;
            target = seekTargetFor(serial);
        }
        avcodec_send_packet(video_, item.packet.get());
        int ret;
        while ((ret = avcodec_receive_frame(video_, frame.get())) >= 0) {
            std::int64_t ts = frame->best_effort_timestamp;
            double pts = ts != AV_NOPTS_VALUE ? ts * tb - startSeconds_ : nextPts;
            nextPts = pts + frameDuration;
            // Land on the picture whose display interval holds the target.
            if (target >= 0 && pts + frameDuration * 0.5 <= target) {
                av_frame_unref(frame.get());
                continue;
            }
            target = -1;
            FramePtr out = std::move(frame);
            frame.reset(av_frame_alloc());
            if (!uploadable(out->format)) {
                FramePtr converted(av_frame_alloc());
                converted->format = AV_PIX_FMT_YUV420P;
                converted->width = out->width;
                converted->height = out->height;
                av_frame_get_buffer(converted.get(), 0);
                scaler = sws_getCachedContext(scaler, out->width, out->height,
                                              static_cast<AVPixelFormat>(out->format), out->width,
                                              out->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                              nullptr, nullptr, nullptr);
                if (!scaler)
                    continue;
                sws_scale(scaler, out->data, out->linesize, 0, out->height, converted->data,
                          converted->linesize);
                out = std::move(converted);
            }
            frames_.push({std::move(out), pts, frameDuration, serial}, serial_);
        }
        if (ret == AVERROR_EOF) {
            frames_.push({nullptr, nextPts, 0, serial}, serial_);
            avcodec_flush_buffers(video_);
        }
    }
    sws_freeContext(scaler);
}

void VideoPipeline::audioLoop() {
    pthread_setname_np(pthread_self(), "video-sound");
    AVStream* as = format_->streams[audioStream_];
    const double tb = av_q2d(as->time_base);
    const Audio::Format out = sound_->format;
    const AVSampleFormat outFormat = sampleFormatFor(out.sdlFormat);
    const int frameBytes = out.channels * av_get_bytes_per_sample(outFormat);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, out.channels);
    SwrContext* resampler = nullptr;
    FramePtr frame(av_frame_alloc());
    int serial = -1;
    double target = -1;
    double nextPts = 0;
    PacketQueue::Item item;
    while (audioPackets_.get(item)) {
        tookPacket(audioPackets_);
        if (item.serial != serial) {
            avcodec_flush_buffers(audio_);
            serial = item.serial;
            target = seekTargetFor(serial);
        }
        avcodec_send_packet(audio_, item.packet.get());
        int ret;
        while ((ret = avcodec_receive_frame(audio_, frame.get())) >= 0) {
            std::int64_t ts = frame->best_effort_timestamp;
            double pts = ts != AV_NOPTS_VALUE ? ts * tb - startSeconds_ : nextPts;
            nextPts = pts + static_cast<double>(frame->nb_samples) / frame->sample_rate;
            if (!resampler) {
                AVChannelLayout inLayout;
                if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                    av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
                else
                    av_channel_layout_copy(&inLayout, &frame->ch_layout);
                swr_alloc_set_opts2(&resampler, &outLayout, outFormat, out.frequency, &inLayout,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                    0, nullptr);
                av_channel_layout_uninit(&inLayout);
                if (!resampler || swr_init(resampler) < 0) {
                    swr_free(&resampler);
                    return;  // sound that cannot be converted is left out
                }
            }
            int room = swr_get_out_samples(resampler, frame->nb_samples);
            SampleQueue::Chunk chunk;
            chunk.data.resize(static_cast<size_t>(std::max(room, 0) * frameBytes));
            std::uint8_t* dst = chunk.data.data();
            int made = swr_convert(resampler, &dst, room,
                                   const_cast<const std::uint8_t**>(frame->extended_data),
                                   frame->nb_samples);
            av_frame_unref(frame.get());
            if (made <= 0)
                continue;
            chunk.data.resize(static_cast<size_t>(made * frameBytes));
            chunk.pts = pts;
            chunk.serial = serial;
            if (target >= 0) {
                auto skip = static_cast<size_t>(std::max(0.0, (target - pts) * out.frequency)) *
                            static_cast<size_t>(frameBytes);
                if (skip >= chunk.data.size())
                    continue;
                chunk.offset = skip;
                chunk.pts = pts;  // offsets count from data[0]
                target = -1;
            }
            sound_->samples.push(std::move(chunk), serial_);
        }
    }
    swr_free(&resampler);
    av_channel_layout_uninit(&outLayout);
}

}  // namespace platform
