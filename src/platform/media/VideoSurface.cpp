#include "platform/media/VideoSurface.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/Audio.h"
#include "platform/media/VideoPipeline.h"
#include "platform/render/Renderer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace platform {
namespace {

// On the simulated clock a frame waits this long at most for the decoder
// before it gives up on a picture, so a stuck file cannot hang a scripted run.
constexpr auto kHeadlessPatience = std::chrono::seconds(5);
constexpr double kEpsilon = 1e-6;

SDL_YUV_CONVERSION_MODE conversionFor(const AVFrame& f) {
    if (f.color_range == AVCOL_RANGE_JPEG)
        return SDL_YUV_CONVERSION_JPEG;
    if (f.colorspace == AVCOL_SPC_BT709)
        return SDL_YUV_CONVERSION_BT709;
    if (f.colorspace == AVCOL_SPC_BT470BG || f.colorspace == AVCOL_SPC_SMPTE170M)
        return SDL_YUV_CONVERSION_BT601;
    return SDL_YUV_CONVERSION_AUTOMATIC;
}

}  // namespace

VideoSurface::VideoSurface() : texture_(std::make_shared<Texture>(nullptr, 0, 0)) {}

VideoSurface::VideoSurface(const VideoSurface& other)
    : ComponentOf<VideoSurface>(other),
      playOnAwake(other.playOnAwake),
      skipOnDrop(other.skipOnDrop),
      clip_(other.clip_),
      url_(other.url_),
      path_(other.path_),
      texture_(std::make_shared<Texture>(nullptr, 0, 0)) {}

VideoSurface::~VideoSurface() {
    Stop();
}

// --- source ---

void VideoSurface::setClip(VideoClipPtr clip) {
    std::string path = clip ? clip->path() : std::string();
    setSource(std::move(clip), std::move(path));
}

void VideoSurface::setUrl(const std::string& path) {
    setSource(nullptr, path);
}

void VideoSurface::setSource(VideoClipPtr clip, std::string path) {
    bool same = path == path_;
    clip_ = std::move(clip);
    url_ = clip_ ? std::string() : path;
    if (!same) {
        Stop();
        path_ = std::move(path);
        info_ = {};
        failed_ = false;
        error_.clear();
        shown_ = dropped_ = 0;
    }
    if (playOnAwake && started() && hasSource())
        Play();
}

void VideoSurface::OnEnable() {
    if (playOnAwake && started() && hasSource() && !pipeline_)
        Play();
}

void VideoSurface::Start() {
    if (playOnAwake && hasSource() && !pipeline_)
        Play();
}

// --- control ---

void VideoSurface::Prepare() {
    if (pipeline_ || !hasSource())
        return;
    failed_ = false;
    error_.clear();
    // The mixer plays sound in real time, which a simulated clock does not keep.
    bool withSound = Audio::isOpen() && !Time::simulated();
    pipeline_ = std::make_unique<VideoPipeline>(path_, withSound);
    serial_ = pipeline_->serial();
}

void VideoSurface::Play() {
    if (!hasSource())
        return;
    Prepare();
    if (ended_) {
        ended_ = false;
        seekToFrame(0, 0);
    }
    wantPlay_ = true;
    paused_ = false;
    if (prepared_)
        startClock();
}

void VideoSurface::Pause() {
    if (!hasSource())
        return;
    Prepare();
    if (running_)
        holdClock();
    wantPlay_ = false;
    paused_ = true;
}

void VideoSurface::Stop() {
    attachSound(false);
    pipeline_.reset();
    prepared_ = false;
    wantPlay_ = paused_ = running_ = ended_ = false;
    seeking_ = seekBeforePrepared_ = false;
    seekFrame_ = shownFrame_ = -1;
    clock_ = 0;
    shownEnd_ = 0;
}

// --- position ---

std::int64_t VideoSurface::frame() const {
    return seeking_ || seekBeforePrepared_ ? seekFrame_ : shownFrame_;
}

double VideoSurface::time() const {
    return info_.length > 0 ? std::clamp(clock_, 0.0, info_.length) : std::max(clock_, 0.0);
}

void VideoSurface::setFrame(std::int64_t frame) {
    if (!prepared_) {
        seekBeforePrepared_ = true;
        seekByFrame_ = true;
        seekValue_ = static_cast<double>(frame);
        seekFrame_ = frame;
        return;
    }
    frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(info_.frameCount - 1, 0));
    seekToFrame(frame, info_.frameRate > 0 ? frame / info_.frameRate : 0);
}

void VideoSurface::setTime(double seconds) {
    if (!prepared_) {
        seekBeforePrepared_ = true;
        seekByFrame_ = false;
        seekValue_ = seconds;
        seekFrame_ = -1;
        return;
    }
    seconds = std::clamp(seconds, 0.0, std::max(info_.length, 0.0));
    auto frame = static_cast<std::int64_t>(std::floor(seconds * info_.frameRate + kEpsilon));
    frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(info_.frameCount - 1, 0));
    seekToFrame(frame, seconds);
}

void VideoSurface::seekToFrame(std::int64_t frame, double clockSeconds) {
    ended_ = false;
    clock_ = clockSeconds;
    clockBase_ = clock_;
    clockSince_ = Time::time();
    if (frame == (seeking_ ? seekFrame_ : shownFrame_))
        return;  // already there, or on the way
    serial_ = pipeline_->seek(info_.frameRate > 0 ? frame / info_.frameRate : 0);
    seeking_ = true;
    seekFrame_ = frame;
    if (VideoSound* sound = pipeline_->sound())
        sound->resetClock();
}

// --- the clock ---

void VideoSurface::startClock() {
    running_ = true;
    clockBase_ = clock_;
    clockSince_ = Time::time();
    attachSound(true);
}

void VideoSurface::holdClock() {
    clock_ = clockNow();
    running_ = false;
    attachSound(false);
}

double VideoSurface::clockNow() {
    if (!running_ || seeking_)
        return clock_;
    VideoSound* sound = pipeline_ ? pipeline_->sound() : nullptr;
    double heard = 0;
    if (sound && info_.hasSound && Audio::hasOutput() && sound->clock(serial_, heard)) {
        // Keep the fallback in step, so it takes over smoothly when the
        // sound track ends before the pictures.
        clockBase_ = heard;
        clockSince_ = Time::time();
        return heard;
    }
    return clockBase_ + (Time::time() - clockSince_);
}

void VideoSurface::attachSound(bool on) {
    VideoSound* sound = pipeline_ ? pipeline_->sound() : nullptr;
    if (!sound || !info_.hasSound)
        return;
    sound->resetClock();
    sound->paused = !on;
    if (on && !soundAttached_)
        Audio::setStream(&VideoSound::feed, sound);
    if (!on && soundAttached_)
        Audio::clearStream(sound);
    soundAttached_ = on;
}

// --- each frame ---

bool VideoSurface::pollPrepared() {
    auto wait = Time::simulated()
                    ? std::chrono::duration_cast<std::chrono::milliseconds>(kHeadlessPatience)
                    : std::chrono::milliseconds(0);
    switch (pipeline_->state(wait)) {
        case VideoPipeline::State::Opening:
            return false;
        case VideoPipeline::State::Failed:
            error_ = pipeline_->error();
            logLine("cannot play video: " + error_);
            Stop();
            failed_ = true;
            return false;
        case VideoPipeline::State::Ready:
            break;
    }
    prepared_ = true;
    info_ = pipeline_->info();
    if (seekBeforePrepared_) {
        seekBeforePrepared_ = false;
        if (seekByFrame_)
            setFrame(static_cast<std::int64_t>(seekValue_));
        else
            setTime(seekValue_);
    }
    if (wantPlay_)
        startClock();
    return true;
}

void VideoSurface::Update() {
    if (!pipeline_)
        return;
    if (!prepared_ && !pollPrepared())
        return;
    if (VideoSound* sound = pipeline_->sound())
        sound->volume = Audio::volume();
    if (running_ || seeking_)
        present();
    if (running_)
        clock_ = clockNow();
}

void VideoSurface::present() {
    const bool waitForDecoder = Time::simulated();
    const auto giveUpAt = std::chrono::steady_clock::now() + kHeadlessPatience;
    const double now = clockNow();
    FrameQueue& queue = pipeline_->frames();
    VideoFrame picked;
    bool havePicture = false;
    for (;;) {
        if (havePicture && !skipOnDrop)
            break;
        VideoFrame* next = queue.front(serial_);
        if (!next) {
            if (!waitForDecoder || std::chrono::steady_clock::now() > giveUpAt)
                break;
            queue.waitForItem(std::chrono::milliseconds(20));
            continue;
        }
        if (seeking_) {
            // The landing picture shows whatever the clock says, paused or
            // not, and the clock carries on from the point sought.
            seeking_ = false;
            clockBase_ = clock_;
            clockSince_ = Time::time();
            if (!next->isEnd()) {
                picked = queue.pop();
                havePicture = true;
            }
            break;
        }
        if (next->isEnd()) {
            if (!havePicture && now + kEpsilon >= shownEnd_)
                reachEnd();
            break;
        }
        if (next->pts > now + kEpsilon)
            break;
        if (havePicture)
            ++dropped_;
        picked = queue.pop();
        havePicture = true;
    }
    if (!havePicture)
        return;
    shownFrame_ = std::llround(picked.pts * info_.frameRate);
    shownEnd_ = picked.pts + picked.duration;
    ++shown_;
    upload(*picked.frame);
}

void VideoSurface::upload(const AVFrame& picture) {
    SDL_Renderer* renderer = Renderer::instance().sdl();
    if (!renderer)
        return;
    bool nv12 = picture.format == AV_PIX_FMT_NV12;
    Uint32 format = nv12 ? SDL_PIXELFORMAT_NV12 : SDL_PIXELFORMAT_IYUV;
    SDL_Texture* t = texture_->sdl();
    Uint32 current = 0;
    int w = 0, h = 0;
    if (t)
        SDL_QueryTexture(t, &current, nullptr, &w, &h);
    if (!t || current != format || w != picture.width || h != picture.height) {
        t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, picture.width,
                              picture.height);
        if (!t) {
            logLine(std::string("cannot make video texture: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeBest);
        texture_->replace(t, picture.width, picture.height);
    }
    SDL_SetYUVConversionMode(conversionFor(picture));
    if (nv12)
        SDL_UpdateNVTexture(t, nullptr, picture.data[0], picture.linesize[0], picture.data[1],
                            picture.linesize[1]);
    else
        SDL_UpdateYUVTexture(t, nullptr, picture.data[0], picture.linesize[0], picture.data[1],
                             picture.linesize[1], picture.data[2], picture.linesize[2]);
    texture_->markChanged();
}

void VideoSurface::reachEnd() {
    holdClock();
    clock_ = std::max(clock_, shownEnd_);
    wantPlay_ = false;
    paused_ = false;
    ended_ = true;
    loopPointReached.raise();
}

}  // namespace platform
