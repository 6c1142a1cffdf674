#include "player/OndrixVideoPlayer.h"

#include <cmath>

#include "content/FavoritesProvider.h"
#include "content/InAppsFactory.h"
#include "content/Video.h"
#include "content/VideoDownloader.h"
#include "content/VideoProvider.h"
#include "content/VideoValidatorFactory.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/io/Files.h"
#include "platform/media/VideoSurface.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "shell/WindDownTimer.h"
#include "videos/VideosSceneManager.h"

namespace pomtik {

namespace {

constexpr const char* FAVORITES_GROUP = "favorites";
constexpr double HIDE_CONTROLS_DELAY = 4;
constexpr double UNLOCK_STEP_WAIT = 0.01;
constexpr float UNLOCK_STEP = 0.01f;
constexpr float UNLOCK_HOLD = 1;

// The one place the player reads which content group the videos scene shows.
const std::string& contentGroupOnShow() {
    return VideosSceneManager::currentGroup;
}

void click() {
    SoundManager::instance().PlayClickSound();
}

}  // namespace

// --- scene start and set-up ---

void OndrixVideoPlayer::Start() {
    if (contentGroupOnShow() == FAVORITES_GROUP)
        playlist_ = &FavoritesProvider::instance();
    else
        playlist_ = &VideoProvider::instance();
    videoProvider = playlist_;
    // Opened straight from somewhere that never asked for the catalog, the
    // playlist would still be empty: the first request reads and registers it.
    InAppsFactory::GetInappsProvider().collectionsList();
    if (auto* picture = videoRenderer.get())
        sceneSize_ = platform::RectTransform::of(picture->object())->size();
    SetVideoPlayer();
}

void OndrixVideoPlayer::SetVideoPlayer() {
    hidePicture();
    if (auto* holder = playerHolder.get())
        holder->setActive(true);
    InAppsFactory::GetInappsProvider().RefreshList();

    video = videoProvider ? videoProvider->GetVideoToPlay() : nullptr;
    // Nothing chosen yet: the episode shown becomes the current one, so next
    // moves on from it instead of starting it over.
    if (video && playlist_ && !playlist_->currentVideo())
        playlist_->setCurrentVideo(video);
    if (auto* title = episodeText.get())
        title->text = video ? video->name : std::string();

    platform::VideoSurface* surface = videoPlayer.get();
    if (surface) {
        if (!video)
            surface->setUrl(std::string());
        else if (platform::VideoClipPtr clip =
                     VideoValidatorFactory::GetVideoValidator().GetVideoClip(*video))
            surface->setClip(std::move(clip));
        else
            surface->setUrl(VideoDownloader::ResolveVideoPath(video->bundle));
        playsDownload_ = video && !surface->url().empty();
        failed_ = false;
        // However many set-ups run, each end of an episode advances exactly once.
        if (!endOfVideo_.connection.connected())
            endOfVideo_.connection = surface->loopPointReached.connect(
                platform::bindWeak(this, &OndrixVideoPlayer::onEndOfVideo));
    }

    // The new source starts by itself, so the button offers a pause even when
    // the previous episode had been paused.
    if (auto* button = playPauseButton.get(); button && !pauseSprite.empty())
        button->setArt(pauseSprite);

    SoundManager::instance().StopBackgroundMusic();
    ratioPending_ = true;
    SetCanvasRatio();
    animator = playerHolder ? playerHolder->getComponent<platform::Animator>() : nullptr;
    ReestartHideTimer();
    if (surface)
        surface->skipOnDrop = true;
    if (auto* slider = progressSlider.get())
        slider->setValue(0);
}

void OndrixVideoPlayer::SetCanvasRatio() {
    platform::VideoSurface* surface = videoPlayer.get();
    platform::RawImage* picture = videoRenderer.get();
    if (!surface || !picture || surface->width() <= 0 || surface->height() <= 0)
        return;  // the file is not open yet; the first picture applies the rule
    const auto clipWidth = static_cast<float>(surface->width());
    const auto clipHeight = static_cast<float>(surface->height());
    const float videoRatio = clipHeight / clipWidth;
    const float screenRatio = static_cast<float>(platform::Screen::height()) /
                              static_cast<float>(platform::Screen::width());
    platform::RectTransform* rect = platform::RectTransform::of(picture->object());
    platform::Object& object = picture->object();
    const double difference =
        std::abs(static_cast<double>(screenRatio) - static_cast<double>(videoRatio));
    if (screenRatio < videoRatio && difference > 0.01) {
        // Wider screen than picture: full height, bars at the sides.
        const float side = heightMesurement ? heightMesurement->size().y : rect->size().y;
        rect->setSize({side, side});
        object.localScale = {clipWidth / clipHeight, 1};
    } else {
        // Full width, bars above and below.
        if (sceneSize_)
            rect->setSize(*sceneSize_);
        object.localScale = {1, videoRatio};
    }
    ratioPending_ = false;
}

// --- every frame and every fixed step ---

void OndrixVideoPlayer::Update() {
    platform::VideoSurface* surface = videoPlayer.get();
    if (surface && surface->hasFailed())
        onUnplayable();
    if (surface && surface->isPrepared() && surface->frame() >= 1) {
        if (ratioPending_)
            SetCanvasRatio();
        if (auto* picture = videoRenderer.get())
            picture->enabled = true;
    }
    // An episode on screen plays to its end even past the wind-down time (a
    // drag of the slider pauses it without ending it); then the goodnight.
    // The hold is kept all along, so the frame the time runs out finds it.
    if (surface && (surface->isPlaying() || isSliderInteracting) && !hasBack)
        WindDownTimer::instance().HoldGoodnight();
    if (hasBack && !backTaken_) {
        backTaken_ = true;
        Navigator::NavigateBack();
    }
    if (hasPendingVideo) {
        SetVideoPlayer();
        hasPendingVideo = false;
    }
    Navigator::HandleBack(platform::bindWeak(this, &OndrixVideoPlayer::OnBackPressed));
}

void OndrixVideoPlayer::FixedUpdate() {
    platform::VideoSurface* surface = videoPlayer.get();
    platform::Slider* slider = progressSlider.get();
    if (!surface || !slider)
        return;
    // The slider spans the file's own length: pictures over the declared
    // rate fall short of it on a file whose rate varies.
    const double length = surface->length();
    if (isSliderInteracting && surface->isPaused()) {
        const float targetFrame = slider->value() * static_cast<float>(surface->frameCount());
        if (targetFrame <= 1)
            surface->setFrame(2);
        else
            surface->setFrame(surface->pictures().nearest(slider->value() * length));
        return;
    }
    const double position = surface->time() / length;
    // Unknown length gives NaN, which fails the test and leaves the slider be.
    if (std::abs(static_cast<double>(slider->value()) - position) < 0.01)
        slider->setValue(static_cast<float>(position));
}

// --- overlay and lock ---

void OndrixVideoPlayer::setControlsAvailable(bool value) {
    if (isLocked_) {
        fireTrigger(SHOW_LOCK);
        return;
    }
    controlsAvailable_ = value;
    setControlsBool(value);
    if (value)
        startHideTimer();
    else
        stopHideTimer();
}

void OndrixVideoPlayer::setIsLocked(bool value) {
    isLocked_ = value;
    if (!value)
        return;
    setControlsBool(false);
    fireTrigger(SHOW_LOCK);
}

void OndrixVideoPlayer::OnInteraction() {
    setControlsAvailable(!controlsAvailable_);
}

void OndrixVideoPlayer::RegisterInteraction() {
    ++objectsInteratingCount;
}

void OndrixVideoPlayer::UnRegisterInteraction() {
    --objectsInteratingCount;
    ReestartHideTimer();
}

void OndrixVideoPlayer::ReestartHideTimer() {
    stopHideTimer();
    startHideTimer();
}

void OndrixVideoPlayer::startHideTimer() {
    // At most one hide timer runs.
    hideControlsTimer.stop();
    hideControlsTimer = platform::startRoutine(object(), HideControlsTimer());
}

void OndrixVideoPlayer::stopHideTimer() {
    hideControlsTimer.stop();
    hideControlsTimer = {};
}

platform::Routine OndrixVideoPlayer::HideControlsTimer() {
    co_await platform::Wait(HIDE_CONTROLS_DELAY);
    // This timer is over; what follows may start the next one.
    hideControlsTimer = {};
    platform::VideoSurface* surface = videoPlayer.get();
    if (objectsInteratingCount != 0 || !surface || !surface->isPlaying())
        setControlsAvailable(true);
    else
        setControlsAvailable(false);
}

void OndrixVideoPlayer::OnLockPressed() {
    click();
    setIsLocked(true);
}

void OndrixVideoPlayer::OnLockIconPressed(bool pointerDown) {
    if (pointerDown) {
        unlockTimer = platform::startRoutine(object(), TimerCountdow(UNLOCK_HOLD));
        fireTrigger(SHOW_LOCK_TIMER);
        return;
    }
    if (!unlockTimer)
        return;
    if (auto* hold = lockSlider.get()) {
        hold->setValue(0);
        hold->object().setActive(false);
    }
    unlockTimer->stop();
    unlockTimer.reset();
    fireTrigger(HIDE_LOCK);
}

platform::Routine OndrixVideoPlayer::TimerCountdow(float time) {
    // Counted in steps, not in real time: each wait lasts at least a frame,
    // so a hold of 1 is 101 steps (a hundred additions of 0.01 stay below 1).
    float elapsed = 0;
    while (elapsed < time) {
        co_await platform::Wait(UNLOCK_STEP_WAIT);
        elapsed += UNLOCK_STEP;
        if (auto* hold = lockSlider.get())
            hold->setValue(elapsed / time);
    }
    if (!unlockTimer)
        co_return;
    isLocked_ = false;
    if (auto* hold = lockSlider.get())
        hold->setValue(0);
    if (auto* icon = lockIcon.get())
        icon->setActive(false);
    setControlsBool(true);
    ReestartHideTimer();
    fireTrigger(HIDE_LOCK);
}

// --- playback ---

void OndrixVideoPlayer::OnBackPressed() {
    if (isLocked_) {
        fireTrigger(SHOW_LOCK);
        return;
    }
    hidePicture();
    if (auto* holder = playerHolder.get())
        holder->setActive(false);
    hasBack = true;
}

void OndrixVideoPlayer::OnPreviousPressed() {
    click();
    ReestartHideTimer();
    if (videoProvider)
        videoProvider->LoadPrevious();
    changeVideo();
}

void OndrixVideoPlayer::OnNextPressed() {
    click();
    ReestartHideTimer();
    if (videoProvider)
        videoProvider->LoadNext();
    changeVideo();
}

void OndrixVideoPlayer::onEndOfVideo() {
    // A file that ends before its first picture is not a video after all.
    platform::VideoSurface* surface = videoPlayer.get();
    if (surface && surface->shownFrames() == 0) {
        onUnplayable();
        return;
    }
    // The last episode before bed: no next one, the goodnight scene follows.
    if (WindDownTimer::instance().timeUp())
        return;
    OnNextPressed();
}

// An episode counted as on the device that does not play (a damaged or
// empty file) is not on it: the file goes, so the next tap on its tile
// downloads it again, and the videos scene says the download did not work.
// Moving on to the next episode instead would race through a run of broken
// files.
void OndrixVideoPlayer::onUnplayable() {
    if (failed_)
        return;
    failed_ = true;
    if (video && playsDownload_) {
        platform::logLine(platform::LogLevel::warning, "player",
                          "Episode " + video->bundle +
                              " does not play; its file is removed to be downloaded again");
        platform::deleteFile(VideoDownloader::ResolveVideoPath(video->bundle));
        video->isDownloaded = false;
        InAppsFactory::GetInappsProvider().RefreshList();
    }
    VideosSceneManager::serverErrorOnStart = true;
    hidePicture();
    if (auto* holder = playerHolder.get())
        holder->setActive(false);
    hasBack = true;
}

void OndrixVideoPlayer::changeVideo() {
    hidePicture();
    if (auto* holder = playerHolder.get())
        holder->setActive(false);
    // Past the wind-down time no other episode starts, whichever button asked
    // for it: the goodnight scene follows the one that was on.
    if (WindDownTimer::instance().timeUp())
        return;
    hasPendingVideo = true;
}

void OndrixVideoPlayer::OnPlayPausePressed() {
    click();
    platform::VideoSurface* surface = videoPlayer.get();
    if (surface) {
        if (surface->isPaused()) {
            surface->Play();
            if (auto* button = playPauseButton.get())
                button->setArt(pauseSprite);
        } else {
            surface->Pause();
            if (auto* button = playPauseButton.get())
                button->setArt(playSprite);
        }
    }
    ReestartHideTimer();
}

void OndrixVideoPlayer::OnSliderInteraction(bool isInteracting) {
    if (platform::VideoSurface* surface = videoPlayer.get()) {
        if (isInteracting) {
            wasPlaying = surface->isPlaying();
            surface->Pause();
        } else if (wasPlaying) {
            surface->Play();
        }
    }
    isSliderInteracting = isInteracting;
}

void OndrixVideoPlayer::OnProgressBarValueChanged() {}

void OndrixVideoPlayer::OnPlayModePressed() {
    click();
    ReestartHideTimer();
}

void OndrixVideoPlayer::OnAirplayPressed() {
    click();
    ReestartHideTimer();
}

void OndrixVideoPlayer::PlayVideo() {
    if (platform::VideoSurface* surface = videoPlayer.get())
        surface->Play();
}

// --- helpers ---

void OndrixVideoPlayer::hidePicture() {
    if (auto* picture = videoRenderer.get())
        picture->enabled = false;
}

void OndrixVideoPlayer::fireTrigger(const char* name) {
    if (auto* a = animator.get())
        a->SetTrigger(name);
}

void OndrixVideoPlayer::setControlsBool(bool value) {
    if (auto* a = animator.get())
        a->SetBool(CONTROLS_AVAILABLE, value);
}

}  // namespace pomtik
