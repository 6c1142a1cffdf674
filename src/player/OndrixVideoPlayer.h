#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Animator;
class Image;
class Object;
class RawImage;
class RectTransform;
class Slider;
class Text;
class VideoSurface;
}  // namespace platform

namespace pomtik {

class IVideoProvider;
class Playlist;
class Video;

// The full-screen player: shows the playlist's current episode under an
// overlay of controls, walks the playlist on previous, next and at the end
// of each episode, and keeps a child lock that hides the overlay and holds
// back until the lock icon is held through a counted hold.
//
// The scene hands it its parts; it never looks them up. Its timed routines
// run on its own object, which must not be below `playerHolder`: changing
// episode deactivates the holder, and the hide timer must outlive that.
class OndrixVideoPlayer : public platform::ComponentOf<OndrixVideoPlayer> {
  public:
    static constexpr const char* CONTROLS_AVAILABLE = "ControlsAvailable";
    static constexpr const char* SHOW_LOCK = "ShowLock";
    static constexpr const char* HIDE_LOCK = "HideLock";
    static constexpr const char* SHOW_LOCK_TIMER = "ShowTimer";

    // --- parts set by the scene ---
    platform::Ref<platform::VideoSurface> videoPlayer;
    platform::Ref<platform::RawImage> videoRenderer;
    platform::Ref<platform::Text> episodeText;
    platform::Ref<platform::Slider> progressSlider;
    platform::Ref<platform::Image> playPauseButton;
    std::string pauseSprite;  // art on the play/pause button while playing
    std::string playSprite;   // ...and while paused
    platform::Ref<platform::Object> lockIcon;
    platform::Ref<platform::Slider> lockSlider;
    platform::Ref<platform::Object> playerHolder;
    platform::Ref<platform::RectTransform> heightMesurement;
    platform::Ref<platform::Object> backButton;
    platform::Ref<platform::Object> airplayButton;
    platform::Ref<platform::Object> playModeButton;
    platform::Ref<platform::Object> lockButton;
    platform::Ref<platform::Object> previousButton;
    platform::Ref<platform::Object> nextButton;

    // --- one viewing ---
    std::shared_ptr<Video> video;
    IVideoProvider* videoProvider = nullptr;
    platform::Ref<platform::Animator> animator;
    std::int32_t objectsInteratingCount = 0;
    platform::RoutineHandle hideControlsTimer;
    // Stays set after a completed hold; only a release clears it.
    std::optional<platform::RoutineHandle> unlockTimer;
    bool hasBack = false;
    bool hasPendingVideo = false;
    bool wasPlaying = false;
    bool isSliderInteracting = false;

    bool controlsAvailable() const { return controlsAvailable_; }
    void setControlsAvailable(bool value);
    bool isLocked() const { return isLocked_; }
    void setIsLocked(bool value);

    // --- handlers the scene binds ---
    void OnBackPressed();
    void OnPreviousPressed();
    void OnNextPressed();
    void OnPlayPausePressed();
    void OnSliderInteraction(bool isInteracting);
    void OnProgressBarValueChanged();
    void OnInteraction();
    void RegisterInteraction();
    void UnRegisterInteraction();
    void OnLockPressed();
    void OnLockIconPressed(bool pointerDown);
    void OnPlayModePressed();
    void OnAirplayPressed();
    void PlayVideo();

    void SetVideoPlayer();
    void SetCanvasRatio();
    void ReestartHideTimer();
    platform::Routine TimerCountdow(float time);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    // The way back is taken once; `hasBack` stays set so the leaving player
    // no longer holds the goodnight back.
    bool backTaken_ = false;
    platform::Routine HideControlsTimer();
    void startHideTimer();
    void stopHideTimer();
    void hidePicture();
    void changeVideo();
    void onEndOfVideo();
    void onUnplayable();
    void fireTrigger(const char* name);
    void setControlsBool(bool value);

    bool controlsAvailable_ = true;
    bool isLocked_ = false;
    Playlist* playlist_ = nullptr;
    // The picture's shape is known only once the surface has opened the file,
    // so the ratio rule runs again when the first picture of a source shows.
    bool ratioPending_ = false;
    // The picture's size as the scene laid it out: the full-width shape,
    // which an episode that took the full-height shape must not leave behind.
    std::optional<platform::Vec2> sceneSize_;
    // A copied player starts unconnected: it must never cut the original's link.
    struct EndOfVideoLink {
        EndOfVideoLink() = default;
        EndOfVideoLink(const EndOfVideoLink&) {}
        EndOfVideoLink& operator=(const EndOfVideoLink&) = delete;
        platform::Connection connection;
    };
    EndOfVideoLink endOfVideo_;
    // Whether the source is a downloaded file (not a packaged clip), and
    // whether it has been found not to play.
    bool playsDownload_ = false;
    bool failed_ = false;
};

}  // namespace pomtik
