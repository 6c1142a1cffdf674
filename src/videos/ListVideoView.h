#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "content/Download.h"
#include "content/IVideoImageProvider.h"
#include "content/Video.h"
#include "platform/core/ClockPolicy.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/render/Texture.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class RawImage;
class Slider;
class Text;
}  // namespace platform

namespace pomtik {

class IInAppsProvider;

// The tile of one episode. A single tap plays it, or downloads it while it is
// not on the device; a second tap within DOUBLE_CLICK_TIMEOUT toggles the
// favourite instead. A download outlives the tile: the downloader keeps the
// callbacks, and a tile made later for the same episode takes them over.
class ListVideoView : public platform::ComponentOf<ListVideoView>,
                      public platform::IPointerClickHandler {
  public:
    static constexpr float DOUBLE_CLICK_TIMEOUT = 0.4f;
    // Less free space than this, in whole megabytes, and no download starts.
    static constexpr std::int64_t MIN_FREE_MEGABYTES = 100;

    // --- set by the scene ---
    platform::Ref<platform::Text> text;
    platform::Ref<platform::RawImage> image;
    platform::Ref<platform::Object> download;
    platform::Ref<platform::Object> favoriteImage;
    platform::Ref<platform::Slider> downloadProgress;

    IVideoImageProvider* imageProvider;
    // The catalog refreshed after a download; the app's own when empty.
    IInAppsProvider* inAppsProvider = nullptr;
    // A catalog video, or in the favourites view a copy of one.
    std::shared_ptr<Video> video;
    bool firstClick = false;
    bool secondClick = false;

    ListVideoView();

    // Whether a thumbnail not decoded yet is waited for or shown once it
    // comes: the app's clock's policy unless handed another.
    void setClockPolicy(const platform::ClockPolicy& policy) { clockPolicy_ = &policy; }
    const platform::ClockPolicy& clockPolicy() const {
        return clockPolicy_ ? *clockPolicy_ : platform::ClockPolicy::app();
    }

    void Init(std::shared_ptr<Video> video);
    void OnPointerClick(const platform::PointerEventData& eventData) override;
    // The pixels its thumbnail takes on screen; 0 x 0 while it has no place.
    IVideoImageProvider::Size ThumbnailSize() const;
    void PlayVideo();

    void OnProgress(float progress);
    void OnVideoFinishDownloading();
    void OnError();
    void OnCancel();

  private:
    platform::Routine WaitForSecondClick();
    void ToggleFavorite();
    void ShowThumbnail();
    void ShowPicture(platform::TexturePtr texture);
    // Where the episode's archive is fetched from; a favourites copy has no
    // collection and borrows the prefix of the catalog video with its id.
    std::optional<std::string> ArchiveAddress() const;
    // The callbacks handed to the downloader: they reach this tile while it
    // exists, and a finished download still counts once it is gone.
    struct Callbacks {
        ProgressCallback onProgress;
        DownloadCallback onFinish, onError, onCancel;
    };
    Callbacks MakeCallbacks();
    // When the episode is already on its way: shows the bar and takes the
    // request's reports over, instead of asking for the episode again.
    bool FollowQueuedDownload();
    static void MarkDownloaded(Video& video, IInAppsProvider* provider);
    void ShowIdle();

    const platform::ClockPolicy* clockPolicy_ = nullptr;
};

}  // namespace pomtik
