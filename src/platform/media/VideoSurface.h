#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/ClockPolicy.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/media/VideoClip.h"
#include "platform/media/VideoInfo.h"
#include "platform/render/Texture.h"

struct AVFrame;

namespace platform {

class VideoPipeline;

// What a copy of a video surface takes with it: its source and settings,
// never the playback.
struct VideoSurfaceSettings {
    // Starts playing when a source is set (or the component starts with one).
    bool playOnAwake = true;
    // Skip pictures that are late instead of showing each one late.
    bool skipOnDrop = false;

    // Whether a frame waits for the decoder and whether the sound track is
    // played: the app's clock's policy unless handed another.
    void setClockPolicy(const ClockPolicy& policy) { clockPolicy_ = &policy; }
    const ClockPolicy& clockPolicy() const {
        return clockPolicy_ ? *clockPolicy_ : ClockPolicy::app();
    }

  protected:
    const ClockPolicy* clockPolicy_ = nullptr;
    VideoClipPtr clip_;
    std::string url_;
    std::string path_;
};

// Plays a video onto a texture that a raw image (or anything else) draws.
// Decoding runs on threads of a VideoPipeline; this component is its main-
// thread half: once per frame, in Update, it reads the playback clock, takes
// the picture due by then and uploads it into the texture (a YUV texture
// updated in place, so holders of texture() always see the current picture).
//
// The clock is the sound heard by the listener when a device plays the
// video's sound track, and otherwise the app's clock. Where the clock's
// policy waits for work (a simulated clock, ClockPolicy) Update waits for the
// decoder, so every frame of the app shows exactly the picture due at its
// time, however slow the machine.
//
// Seeks are asynchronous: frame() and time() report the landing point at
// once, and the picture there is shown as soon as it is decoded, also while
// paused. Asking again for the point already sought costs nothing. Pictures
// are found by their presentation times, so files whose frame rate varies
// seek and end where their pictures are.
class VideoSurface : public ComponentOf<VideoSurface>, public VideoSurfaceSettings {
  public:
    VideoSurface();
    // A copy takes the source and settings, not the playback.
    VideoSurface(const VideoSurface& other);
    VideoSurface& operator=(const VideoSurface&) = delete;
    ~VideoSurface() override;

    // --- source: a packaged clip or a file; setting one stops the current ---
    void setClip(VideoClipPtr clip);
    void setUrl(const std::string& path);
    const VideoClipPtr& clip() const { return clip_; }
    const std::string& url() const { return url_; }

    // Opens the source in the background; isPrepared() once its facts are known.
    void Prepare();
    bool isPrepared() const;
    // The source could not be opened or decoded; why is in error().
    bool hasFailed() const { return state_ == State::Failed; }
    const std::string& error() const { return error_; }

    // Prepares first if needed; after the end, plays again from the start.
    void Play();
    void Pause();
    // Stops and closes the source; the next Play() opens it again.
    void Stop();
    bool isPlaying() const { return state_ == State::Playing || state_ == State::OpeningToPlay; }
    bool isPaused() const { return state_ == State::Paused || state_ == State::OpeningToPause; }

    // The picture shown (or being sought), counting from 0; -1 before the first.
    std::int64_t frame() const;
    void setFrame(std::int64_t frame);
    // Seconds into the clip.
    double time() const;
    void setTime(double seconds);

    // Facts of the clip, 0 until prepared.
    std::int64_t frameCount() const { return info_.frameCount(); }
    // The rate the file declares; pictures of a variable-rate file keep
    // their own times whatever it says.
    double frameRate() const { return info_.frameRate; }
    // Until the last picture has been shown for its whole duration.
    double length() const { return info_.length(); }
    // When each picture is shown; empty until prepared.
    const PictureTimes& pictures() const { return info_.pictures; }
    int width() const { return info_.width; }
    int height() const { return info_.height; }

    // Raised once each time playback reaches the end of the clip.
    Event<> loopPointReached;

    // Never empty; it has no SDL texture until the first picture is shown.
    const TexturePtr& texture() const { return texture_; }

    // Pictures shown and pictures skipped as late, since the source was set.
    std::int64_t shownFrames() const { return shown_; }
    std::int64_t droppedFrames() const { return dropped_; }

    void Start() override;
    void Update() override;
    // Deactivation stops playback; reactivation starts it again from the
    // start when the surface plays on awake.
    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

  private:
    enum class State {
        Stopped,         // no source open
        Failed,          // the source could not be opened or decoded
        Opening,         // being opened, nothing asked of it yet
        OpeningToPlay,   // being opened, to play once open
        OpeningToPause,  // being opened, to stay paused once open
        Ready,           // open, neither playing nor paused
        Playing,         // open, the clock advances
        Paused,
        Ended,  // played to its end
    };
    // A seek asked for before the source was open.
    struct PendingSeek {
        bool byFrame = false;
        double to = 0;
    };

    void setState(State next);
    void setSource(VideoClipPtr clip, std::string url);
    bool hasSource() const { return !path_.empty(); }
    bool pollPrepared();
    double clockNow();
    void seekTo(std::int64_t frame, double clockSeconds, double landing);
    void present();
    void upload(const AVFrame& picture);
    void reachEnd();
    void attachSound(bool on);

    std::unique_ptr<VideoPipeline> pipeline_;
    TexturePtr texture_;
    VideoInfo info_;
    std::string error_;
    State state_ = State::Stopped;

    int serial_ = 0;
    std::optional<std::int64_t> seekingTo_;  // the picture a seek in flight lands on
    std::optional<PendingSeek> pendingSeek_;

    double clock_ = 0;       // seconds into the clip when last read
    double clockBase_ = 0;   // the app-clock fallback: clip seconds at...
    double clockSince_ = 0;  // ...this app time
    std::int64_t shownFrame_ = -1;
    double shownEnd_ = 0;  // where the shown picture's display interval ends
    std::int64_t shown_ = 0;
    std::int64_t dropped_ = 0;
};

}  // namespace platform
