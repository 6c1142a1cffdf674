#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/media/VideoClip.h"
#include "platform/media/VideoInfo.h"
#include "platform/render/Texture.h"

struct AVFrame;

namespace platform {

class VideoPipeline;

// Plays a video onto a texture that a raw image (or anything else) draws.
// Decoding runs on threads of a VideoPipeline; this component is its main-
// thread half: once per frame, in Update, it reads the playback clock, takes
// the picture due by then and uploads it into the texture (a YUV texture
// updated in place, so holders of texture() always see the current picture).
//
// The clock is the sound heard by the listener when a device plays the
// video's sound track, and otherwise the app's clock. On a simulated clock
// (Time::simulated) Update waits for the decoder, so every frame of the app
// shows exactly the picture due at its time, however slow the machine.
//
// Seeks are asynchronous: frame() and time() report the landing point at
// once, and the picture there is shown as soon as it is decoded, also while
// paused. Asking again for the point already sought costs nothing.
class VideoSurface : public ComponentOf<VideoSurface> {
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

    // Starts playing when a source is set (or the component starts with one).
    bool playOnAwake = true;
    // Skip pictures that are late instead of showing each one late.
    bool skipOnDrop = false;

    // Opens the source in the background; isPrepared() once its facts are known.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    // The source could not be opened or decoded; why is in error().
    bool hasFailed() const { return failed_; }
    const std::string& error() const { return error_; }

    // Prepares first if needed; after the end, plays again from the start.
    void Play();
    void Pause();
    // Stops and closes the source; the next Play() opens it again.
    void Stop();
    bool isPlaying() const { return wantPlay_; }
    bool isPaused() const { return paused_; }

    // The picture shown (or being sought), counting from 0; -1 before the first.
    std::int64_t frame() const;
    void setFrame(std::int64_t frame);
    // Seconds into the clip.
    double time() const;
    void setTime(double seconds);

    // Facts of the clip, 0 until prepared.
    std::int64_t frameCount() const { return info_.frameCount; }
    double frameRate() const { return info_.frameRate; }
    double length() const { return info_.length; }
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
    void setSource(VideoClipPtr clip, std::string url);
    bool hasSource() const { return !path_.empty(); }
    bool pollPrepared();
    void startClock();
    void holdClock();
    double clockNow();
    void seekToFrame(std::int64_t frame, double clockSeconds);
    void present();
    void upload(const AVFrame& picture);
    void reachEnd();
    void attachSound(bool on);

    VideoClipPtr clip_;
    std::string url_;
    std::string path_;
    std::unique_ptr<VideoPipeline> pipeline_;
    TexturePtr texture_;
    VideoInfo info_;

    bool prepared_ = false;
    bool failed_ = false;
    std::string error_;
    bool wantPlay_ = false;
    bool paused_ = false;
    bool running_ = false;  // the clock advances
    bool ended_ = false;
    bool soundAttached_ = false;

    int serial_ = 0;
    bool seeking_ = false;
    std::int64_t seekFrame_ = -1;
    bool seekBeforePrepared_ = false;
    bool seekByFrame_ = false;
    double seekValue_ = 0;

    double clock_ = 0;       // seconds into the clip when last read
    double clockBase_ = 0;   // the app-clock fallback: clip seconds at...
    double clockSince_ = 0;  // ...this app time
    std::int64_t shownFrame_ = -1;
    double shownEnd_ = 0;  // where the shown picture's display interval ends
    std::int64_t shown_ = 0;
    std::int64_t dropped_ = 0;
};

}  // namespace platform
