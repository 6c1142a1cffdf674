/*
 * Plays a video clip onto a texture from the main thread: play, pause, stop and seek requests
 * drive a state machine, and Update moves it on. Opening takes time, so Play and Pause record what
 * was asked in the Opening states, and seeks wait in pendingSeek_ until pollPrepared finds the
 * clip open. From then on Update calls present, which takes the picture due by clockNow from the
 * decoder's queue and hands it to upload. A seek starts a new serial, which makes pictures decoded
 * earlier stale. The sound clock leads while the mixer reports one; otherwise Time::time() carries
 * the clock on.
 */
#include "platform/media/VideoSurface.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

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

// Where a frame waits for the decoder, it waits this long at most for the decoder
// before it gives up on a picture, so a stuck file cannot hang a scripted run.
constexpr auto kHeadlessPatience = std::chrono::seconds(5);
// Slack in seconds when the clock is compared with picture times, so rounding does not hold a
// picture back for one more frame.
constexpr double kEpsilon = 1e-6;

// Range is tested before colour space, so a full-range BT.709 picture gets the JPEG conversion.
// Untagged pictures leave the choice to SDL.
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

// The copy gets a texture object of its own, so the two surfaces do not upload over each other's
// picture.
VideoSurface::VideoSurface(const VideoSurface& other)
    : ComponentOf<VideoSurface>(other),
      VideoSurfaceSettings(other),
      texture_(std::make_shared<Texture>(nullptr, 0, 0)) {}

VideoSurface::~VideoSurface() {
    Stop();
}

// The sound stream is attached exactly while playing, so every way into and
// out of Playing goes through here.
void VideoSurface::setState(State next) {
    // The order matters: clockNow reads the running clock only while state_ is still Playing, so
    // clock_ is frozen before state_ changes. Resuming then counts on from that value.
    const bool wasPlaying = state_ == State::Playing;
    const bool playing = next == State::Playing;
    if (playing && !wasPlaying) {
        clockBase_ = clock_;
        clockSince_ = Time::time();
    }
    if (!playing && wasPlaying)
        clock_ = clockNow();
    state_ = next;
    if (playing != wasPlaying)
        attachSound(playing);
}

bool VideoSurface::isPrepared() const {
    switch (state_) {
        case State::Ready:
        case State::Playing:
        case State::Paused:
        case State::Ended:
            return true;
        default:
            return false;
    }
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
    // Compared before path is moved away. Setting the same path again keeps the open pipeline and
    // its position; with playOnAwake, the Play below resumes it if paused or rewinds it if ended.
    bool same = path == path_;
    clip_ = std::move(clip);
    url_ = clip_ ? std::string() : path;
    if (!same) {
        Stop();
        path_ = std::move(path);
        info_ = {};
        error_.clear();
        shown_ = dropped_ = 0;
    }
    if (playOnAwake && started() && hasSource())
        Play();
}

void VideoSurface::OnEnable() {
    // Enabling before Start has run is left to Start. An existing pipeline is left alone, so
    // re-enabling does not resume a clip that was paused.
    if (playOnAwake && started() && hasSource() && !pipeline_)
        Play();
}

void VideoSurface::Start() {
    if (playOnAwake && hasSource() && !pipeline_)
        Play();
}

// --- control ---

void VideoSurface::Prepare() {
    // Does nothing while a pipeline exists. Stop drops the pipeline, also after a failure, so a
    // later call opens the file afresh.
    if (pipeline_ || !hasSource())
        return;
    error_.clear();
    // The mixer plays sound in real time, which a simulated clock does not keep.
    bool withSound = Audio::isOpen() && clockPolicy().soundKeepsTime();
    pipeline_ = std::make_unique<VideoPipeline>(path_, withSound);
    serial_ = pipeline_->serial();
    state_ = State::Opening;
}

void VideoSurface::Play() {
    if (!hasSource())
        return;
    Prepare();
    switch (state_) {
        // While the clip opens, the request is just noted, and the latest of Play and Pause wins;
        // pollPrepared carries it out.
        case State::Opening:
        case State::OpeningToPause:
            state_ = State::OpeningToPlay;
            break;
        case State::Ended:
            seekTo(0, 0, 0);
            setState(State::Playing);
            break;
        case State::Ready:
        case State::Paused:
            setState(State::Playing);
            break;
        default:
            break;
    }
}

void VideoSurface::Pause() {
    if (!hasSource())
        return;
    Prepare();
    switch (state_) {
        case State::Opening:
        case State::OpeningToPlay:
            state_ = State::OpeningToPause;
            break;
        case State::Ready:
        case State::Playing:
            setState(State::Paused);
            break;
        default:
            break;
    }
}

void VideoSurface::Stop() {
    // Must come first: leaving Playing detaches the mixer from the VideoSound that the pipeline
    // owns, and it writes clock_, which is zeroed further down.
    setState(State::Stopped);
    pipeline_.reset();
    seekingTo_.reset();
    pendingSeek_.reset();
    shownFrame_ = -1;
    clock_ = 0;
    shownEnd_ = 0;
}

// --- position ---

std::int64_t VideoSurface::frame() const {
    // A pending seek by time has no frame number until the clip's picture times are known, hence
    // -1.
    if (pendingSeek_)
        return pendingSeek_->byFrame ? static_cast<std::int64_t>(pendingSeek_->to) : -1;
    return seekingTo_ ? *seekingTo_ : shownFrame_;
}

double VideoSurface::time() const {
    return info_.length() > 0 ? std::clamp(clock_, 0.0, info_.length()) : std::max(clock_, 0.0);
}

void VideoSurface::setFrame(std::int64_t frame) {
    if (!isPrepared()) {
        pendingSeek_ = PendingSeek{true, static_cast<double>(frame)};
        return;
    }
    // The inner max keeps the upper bound from falling below 0 when the frame count is 0, as
    // std::clamp needs ordered bounds.
    frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(info_.frameCount() - 1, 0));
    const double start = info_.pictures.startOf(frame);
    seekTo(frame, start, start);
}

void VideoSurface::setTime(double seconds) {
    if (!isPrepared()) {
        pendingSeek_ = PendingSeek{false, seconds};
        return;
    }
    seconds = std::clamp(seconds, 0.0, std::max(info_.length(), 0.0));
    const std::int64_t frame = info_.pictures.at(seconds);
    // A time a hair before a picture's start counts as that picture: land
    // on its start, so the decoder agrees on which picture it is.
    seekTo(frame, seconds, std::max(seconds, info_.pictures.startOf(frame)));
}

// Needs an open pipeline. clockSeconds is where the clock goes on from, landing is the time given
// to the decoder. A seek out of Ended leaves the surface Ready, so it does not start playing by
// itself.
void VideoSurface::seekTo(std::int64_t frame, double clockSeconds, double landing) {
    if (state_ == State::Ended)
        state_ = State::Ready;
    clock_ = clockSeconds;
    clockBase_ = clock_;
    clockSince_ = Time::time();
    // Seeking again to the same picture moves the clock without flushing the decoder, so repeated
    // requests do not keep restarting it.
    if (frame == (seekingTo_ ? *seekingTo_ : shownFrame_))
        return;  // already there, or on the way
    serial_ = pipeline_->seek(landing);
    seekingTo_ = frame;
    if (VideoSound* sound = pipeline_->sound())
        sound->resetClock();
}

// --- the clock ---

double VideoSurface::clockNow() {
    // The clock stands still during a seek, so the time spent decoding up to the landing point is
    // not counted as played.
    if (state_ != State::Playing || seekingTo_)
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
    // If 4.0 s was last heard at time 100 and the sound then ends, at time 100.5 this gives 4.5 s.
    return clockBase_ + (Time::time() - clockSince_);
}

void VideoSurface::attachSound(bool on) {
    VideoSound* sound = pipeline_ ? pipeline_->sound() : nullptr;
    if (!sound || !info_.hasSound)
        return;
    sound->resetClock();
    sound->paused = !on;
    if (on)
        Audio::setStream(&VideoSound::feed, sound);
    else
        Audio::clearStream(sound);
}

// --- each frame ---

bool VideoSurface::pollPrepared() {
    auto wait = clockPolicy().waitsForWork()
                    ? std::chrono::duration_cast<std::chrono::milliseconds>(kHeadlessPatience)
                    : std::chrono::milliseconds(0);
    switch (pipeline_->state(wait)) {
        case VideoPipeline::State::Opening:
            return false;
        case VideoPipeline::State::Failed:
            // The message is copied before Stop destroys the pipeline. Stop leaves the state at
            // Stopped, so Failed is set after it.
            error_ = pipeline_->error();
            logLine(LogLevel::warning, "video", "cannot play video: " + error_);
            Stop();
            state_ = State::Failed;
            return false;
        case VideoPipeline::State::Ready:
            break;
    }
    info_ = pipeline_->info();
    // The state becomes Ready before the pending seek is applied, or setFrame and setTime would
    // just store it again. Playing starts after the seek, so the clock's base is the point sought.
    const State asked = state_;
    state_ = State::Ready;
    if (auto seek = std::exchange(pendingSeek_, std::nullopt)) {
        if (seek->byFrame)
            setFrame(static_cast<std::int64_t>(seek->to));
        else
            setTime(seek->to);
    }
    if (asked == State::OpeningToPlay)
        setState(State::Playing);
    else if (asked == State::OpeningToPause)
        setState(State::Paused);
    return true;
}

void VideoSurface::Update() {
    if (!pipeline_)
        return;
    if (!isPrepared() && !pollPrepared())
        return;
    if (VideoSound* sound = pipeline_->sound())
        sound->volume = Audio::volume();
    const bool playing = state_ == State::Playing;
    if (playing || seekingTo_)
        present();
    // Tested afresh because present may have reached the end, and a loopPointReached handler may
    // have changed the state or dropped the pipeline.
    if (state_ == State::Playing)
        clock_ = clockNow();
}

void VideoSurface::present() {
    const bool waitForDecoder = clockPolicy().waitsForWork();
    const auto giveUpAt = std::chrono::steady_clock::now() + kHeadlessPatience;
    // Read once, so that catching up aims at a fixed time.
    const double now = clockNow();
    FrameQueue& queue = pipeline_->frames();
    VideoFrame picked;
    bool havePicture = false;
    for (;;) {
        // Without skipOnDrop one call shows one picture, however late. With it the loop goes on to
        // the latest picture due: at 1.0 s with 0.90, 0.94, 0.98 and 1.02 queued, it shows 0.98
        // and counts two as dropped.
        if (havePicture && !skipOnDrop)
            break;
        VideoFrame* next = queue.front(serial_);
        if (!next) {
            // Normally an empty queue leaves the old picture up until the next call. When the
            // clock policy waits for work, this waits in short steps until the deadline.
            if (!waitForDecoder || std::chrono::steady_clock::now() > giveUpAt)
                break;
            queue.waitForItem(std::chrono::milliseconds(20));
            continue;
        }
        if (seekingTo_) {
            // The landing picture shows whatever the clock says, paused or
            // not, and the clock carries on from the point sought.
            seekingTo_.reset();
            clockBase_ = clock_;
            clockSince_ = Time::time();
            if (!next->isEnd()) {
                picked = queue.pop();
                havePicture = true;
            }
            break;
        }
        if (next->isEnd()) {
            // The end counts once the last picture has had its full duration. The handlers raised
            // by reachEnd may stop the surface, so the pipeline and queue must not be touched
            // afterwards.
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
    // The number is looked up from the timestamp rather than counted, so it stays right across
    // dropped pictures and seeks.
    shownFrame_ = info_.pictures.at(picked.pts);
    shownEnd_ = picked.pts + picked.duration;
    ++shown_;
    upload(*picked.frame);
}

void VideoSurface::upload(const AVFrame& picture) {
    SDL_Renderer* renderer = Renderer::instance().sdl();
    if (!renderer)
        return;
    // A format other than NV12 is handled as three separate planes; NV12 has two, with both chroma
    // channels interleaved in the second.
    bool nv12 = picture.format == AV_PIX_FMT_NV12;
    Uint32 format = nv12 ? SDL_PIXELFORMAT_NV12 : SDL_PIXELFORMAT_IYUV;
    SDL_Texture* t = texture_->sdl();
    Uint32 current = 0;
    int w = 0, h = 0;
    if (t)
        SDL_QueryTexture(t, &current, nullptr, &w, &h);
    // The SDL texture is reused from picture to picture and made anew when size or format changes.
    // If that fails, the previous one stays in place.
    if (!t || current != format || w != picture.width || h != picture.height) {
        t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, picture.width,
                              picture.height);
        if (!t) {
            logLine(LogLevel::error, "video",
                    std::string("cannot make video texture: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeBest);
        texture_->replace(t, picture.width, picture.height);
    }
    YuvPicture planes;
    planes.format = format;
    planes.width = picture.width;
    planes.height = picture.height;
    planes.conversion = conversionFor(picture);
    for (int i = 0; i < (nv12 ? 2 : 3); ++i) {
        planes.planes[i] = picture.data[i];
        planes.pitch[i] = picture.linesize[i];
    }
    texture_->updateYuv(planes);
}

void VideoSurface::reachEnd() {
    // setState overwrites clock_, so the clock is raised to the last picture's end after it. The
    // event comes last: a handler that calls Play then finds Ended and rewinds to the start.
    setState(State::Ended);
    clock_ = std::max(clock_, shownEnd_);
    loopPointReached.raise();
}

}  // namespace platform
