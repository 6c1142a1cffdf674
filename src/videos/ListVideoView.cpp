/*
 * Drives one episode tile: its picture, its taps and its download. Init binds the tile to a video
 * and shows the thumbnail with the controls that fit its state. A tap waits briefly: alone it
 * leads to PlayVideo, which opens a downloaded episode or starts a transfer, while a second tap
 * toggles the favourite. The downloader reports through callbacks that hold a Ref to the tile, and
 * a new tile for the same episode can take over a running transfer by binding its own.
 */
#include "videos/ListVideoView.h"

#include <cmath>

#include "content/FavoritesProvider.h"
#include "content/IVideoImageProvider.h"
#include "content/InAppsFactory.h"
#include "content/UserManager.h"
#include "content/VideoDownloader.h"
#include "content/VideoFactory.h"
#include "content/VideoProvider.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"
#include "videos/VideosSceneManager.h"

namespace pomtik {

namespace {

constexpr const char* kFavoritesGroup = "favorites";

// A provider set on the tile wins; null falls back to the shared one.
IInAppsProvider& catalogOf(IInAppsProvider* provider) {
    return provider ? *provider : InAppsFactory::GetInappsProvider();
}

void setShown(const platform::Ref<platform::Object>& object, bool shown) {
    if (object)
        object->setActive(shown);
}

void setShown(const platform::Ref<platform::Slider>& bar, bool shown) {
    if (bar)
        bar->object().setActive(shown);
}

}  // namespace

ListVideoView::ListVideoView() : imageProvider(&VideoFactory::GetImageProvider()) {
    addTraits(kPointerTarget);
}

// Runs again on the same tile when its download finishes. A null video leaves the tile's name and
// picture as they were and makes it ignore taps.
void ListVideoView::Init(std::shared_ptr<Video> shown) {
    video = std::move(shown);
    if (!video)
        return;
    // Named after its episode, so a tile can be told apart from outside.
    object().name = "Episode_" + video->bundle;
    if (text)
        text->text = video->name;
    ShowThumbnail();

    // Asked before isDownloaded, because a queued episode needs its bar visible and the code below
    // hides it.
    if (FollowQueuedDownload())
        return;
    if (video->isDownloaded) {
        setShown(favoriteImage, video->isFavorite);
        setShown(download, false);
    } else {
        setShown(download, true);
    }
    setShown(downloadProgress, false);
}

// Returns true when the episode is already queued, after pointing the transfer's callbacks at this
// tile. Init uses it to pick up a transfer begun by an earlier tile, PlayVideo to avoid starting a
// second one.
bool ListVideoView::FollowQueuedDownload() {
    VideoDownloader& downloader = VideoDownloader::instance();
    if (!downloader.IsInDownloadQueue(video->bundle))
        return false;
    setShown(download, false);
    setShown(downloadProgress, true);
    Callbacks callbacks = MakeCallbacks();
    downloader.RebindView(ArchiveAddress().value_or(""), video->bundle,
                          std::move(callbacks.onProgress), std::move(callbacks.onFinish),
                          std::move(callbacks.onError), std::move(callbacks.onCancel));
    return true;
}

// The picture's size on screen in whole pixels, so 199.6 by 112.4 gives 200 by 112. Without a
// picture or a rectangle, or when a side rounds to zero, it is the default Size, which stands for
// the picture's own size.
IVideoImageProvider::Size ListVideoView::ThumbnailSize() const {
    const platform::RawImage* picture = image.get();
    const platform::RectTransform* rect =
        picture ? platform::RectTransform::of(picture->object()) : nullptr;
    if (!rect)
        return {};
    const platform::Rect shown = rect->screenRect();
    const IVideoImageProvider::Size size{static_cast<int>(std::lround(shown.w)),
                                         static_cast<int>(std::lround(shown.h))};
    return size.width > 0 && size.height > 0 ? size : IVideoImageProvider::Size{};
}

void ListVideoView::ShowThumbnail() {
    platform::RawImage* picture = image.get();
    if (!picture || !imageProvider)
        return;
    const std::string asset = video->asset;
    const IVideoImageProvider::Size size = ThumbnailSize();
    // Under a clock that waits for work the picture is fetched within this call, with no later
    // callback.
    if (clockPolicy().waitsForWork()) {
        ShowPicture(imageProvider->ProvideTexture(asset, size));
        return;
    }
    if (auto ready = imageProvider->ReadyTexture(asset, size)) {
        ShowPicture(std::move(ready));
        return;
    }
    // Decoded on the picture worker, so a shelf scrolling in does not stall
    // the frame; the tile shows its picture from the frame it comes in, and
    // meanwhile the picture at its own size when that is decoded already.
    picture->texture.reset();
    if (auto meanwhile = imageProvider->ReadyTexture(asset, {}))
        ShowPicture(std::move(meanwhile));
    platform::Ref<ListVideoView> self = this;
    imageProvider->ProvideTextureLater(asset, size, [self, asset](platform::TexturePtr texture) {
        // A tile scrolled away since, or showing another episode, lets it go.
        if (ListVideoView* tile = self.get(); tile && tile->video && tile->video->asset == asset)
            tile->ShowPicture(std::move(texture));
    });
}

void ListVideoView::ShowPicture(platform::TexturePtr texture) {
    platform::RawImage* picture = image.get();
    if (!picture)
        return;
    picture->texture = std::move(texture);
    // Back to the whole picture first, or the crop of the previous texture would remain on the
    // early returns below.
    picture->uvRect = {0, 0, 1, 1};
    // Cut the picture to the frame's shape instead of squeezing it, unless
    // it was made in that shape.
    const platform::RectTransform* rect = platform::RectTransform::of(picture->object());
    if (!picture->texture || !rect || picture->texture->height() <= 0)
        return;
    const IVideoImageProvider::Size size = ThumbnailSize();
    if (picture->texture->width() == size.width && picture->texture->height() == size.height)
        return;
    const platform::Vec2 frame = rect->size();
    const float textureAspect =
        static_cast<float>(picture->texture->width()) / picture->texture->height();
    // A frame without height takes the texture's own shape, which avoids a division by zero and
    // cuts nothing.
    const float frameAspect = frame.y > 0 ? frame.x / frame.y : textureAspect;
    // The picture is wider than the frame, so the sides are cut equally. A 1600 by 900 picture in
    // a square frame gives w = 0.5625 and starts at 0.21875.
    if (frameAspect < textureAspect) {
        const float w = frameAspect / textureAspect;
        picture->uvRect = {(1 - w) / 2, 0, w, 1};
    } else {
        // The picture is taller in shape, so top and bottom are cut: a square picture in a 2:1
        // frame gives h = 0.5, starting at 0.25.
        const float h = textureAspect / frameAspect;
        picture->uvRect = {0, (1 - h) / 2, 1, h};
    }
}

void ListVideoView::OnPointerClick(const platform::PointerEventData&) {
    if (!video)
        return;
    if (VideosSceneManager* scene = VideosSceneManager::instance.get();
        scene && scene->navigationLocked())
        return;
    // The first tap only opens the waiting time; what it does is settled in WaitForSecondClick. A
    // tap while firstClick is still set counts as the second.
    if (!firstClick) {
        firstClick = true;
        secondClick = false;
        platform::startRoutine(object(), WaitForSecondClick());
        return;
    }
    ToggleFavorite();
}

platform::Routine ListVideoView::WaitForSecondClick() {
    co_await platform::Wait(DOUBLE_CLICK_TIMEOUT);
    // secondClick is set only when ToggleFavorite changed something. Two taps on an episode that
    // is neither downloaded nor a favourite leave it false, so PlayVideo still runs, once.
    if (!secondClick)
        PlayVideo();
    firstClick = false;
    secondClick = false;
}

// Adds a downloaded episode to the favourites or removes one that is there. The tile's video and
// the user's record are changed together, so the mark and the stored list agree.
void ListVideoView::ToggleFavorite() {
    User& user = *UserManager::instance().user;
    if (!video->isFavorite && video->isDownloaded) {
        firstClick = false;
        // Keeps the waiting routine from playing the episode as well.
        secondClick = true;
        setShown(favoriteImage, true);
        video->isFavorite = true;
        user.AddToFavorites(video->id);
    } else if (video->isFavorite) {
        firstClick = false;
        secondClick = true;
        setShown(favoriteImage, false);
        video->isFavorite = false;
        user.RemoveFromFavorites(video->id);
        // The favourites view shows copies; the catalog's own videos must
        // not come back as favourites in the other views.
        if (VideosSceneManager::currentGroup == kFavoritesGroup) {
            const std::string language = ProjectManager::currentLanguage();
            if (auto collections = catalogOf(inAppsProvider).collectionsList())
                for (const auto& collection : *collections)
                    if (collection && collection->language == language)
                        for (const auto& other : collection->items)
                            if (other && other->id == video->id)
                                other->isFavorite = false;
        }
    }
    // Otherwise the episode is not on the device: the waiting tap downloads it.
}

// The checks run from cheapest outcome to a new transfer: play what is on the device, follow what
// is queued, then make sure of space and an address. The tile changes to its progress bar only
// after all of them have passed.
void ListVideoView::PlayVideo() {
    if (!video)
        return;
    SoundManager::instance().PlayClickSound();
    if (video->isDownloaded) {
        // The current video goes to the provider of the group on show, and before the scene change
        // is asked for.
        if (VideosSceneManager::currentGroup == kFavoritesGroup)
            FavoritesProvider::instance().setCurrentVideo(video);
        else
            VideoProvider::instance().setCurrentVideo(video);
        Navigator::Navigate(Navigator::Scenes::VIDEO_PLAYER_SCENE);
        return;
    }
    // A child taps again while the bar fills: one episode, one transfer.
    if (FollowQueuedDownload())
        return;
    if (platform::Device::instance().freeMegabytes() < MIN_FREE_MEGABYTES) {
        if (VideosSceneManager* scene = VideosSceneManager::instance.get())
            scene->DisplayStorageError();
        return;
    }
    const std::optional<std::string> address = ArchiveAddress();
    if (!address) {
        // Nowhere to fetch it from: the same as a server that cannot deliver it.
        OnError();
        return;
    }
    setShown(download, false);
    setShown(downloadProgress, true);
    Callbacks callbacks = MakeCallbacks();
    VideoDownloader::instance().StartDownload(
        *address, video->bundle, std::move(callbacks.onProgress), std::move(callbacks.onFinish),
        std::move(callbacks.onError), std::move(callbacks.onCancel));
}

// Builds the address from the video's bundle and its collection's urlPrefix. When the video's link
// to its collection is empty or expired, the catalog is searched for the original with the same id
// and that collection's prefix is used. No match gives nullopt.
std::optional<std::string> ListVideoView::ArchiveAddress() const {
    if (auto collection = video->collection.lock())
        return VideoDownloader::ResolveZipPath(video->bundle, collection->urlPrefix);
    if (auto collections = catalogOf(inAppsProvider).collectionsList())
        for (const auto& collection : *collections)
            if (collection)
                for (const auto& original : collection->items)
                    if (original && original->id == video->id)
                        return VideoDownloader::ResolveZipPath(video->bundle,
                                                               collection->urlPrefix);
    return std::nullopt;
}

// The callbacks can be called after the tile is gone, so each looks it up through the Ref first.
// Progress, errors and cancels are then dropped, but a finished download is not.
ListVideoView::Callbacks ListVideoView::MakeCallbacks() {
    platform::Ref<ListVideoView> self = this;
    Callbacks callbacks;
    callbacks.onProgress = [self](float progress) {
        if (ListVideoView* tile = self.get())
            tile->OnProgress(progress);
    };
    // Holds the video itself, so the episode is still marked as downloaded when no tile is left.
    // The provider is a plain pointer and has to outlive the transfer unless it is null.
    callbacks.onFinish = [self, shown = video, provider = inAppsProvider] {
        if (ListVideoView* tile = self.get())
            tile->OnVideoFinishDownloading();
        else
            MarkDownloaded(*shown, provider);
    };
    callbacks.onError = [self] {
        if (ListVideoView* tile = self.get())
            tile->OnError();
    };
    callbacks.onCancel = [self] {
        if (ListVideoView* tile = self.get())
            tile->OnCancel();
    };
    return callbacks;
}

void ListVideoView::MarkDownloaded(Video& downloaded, IInAppsProvider* provider) {
    // Set before the refresh, which works from the updated video.
    downloaded.isDownloaded = true;
    // Validation runs again and the playlist is rebuilt, so the episode joins it.
    catalogOf(provider).RefreshList();
}

void ListVideoView::OnProgress(float progress) {
    if (downloadProgress)
        downloadProgress->setValueWithoutNotify(progress);
}

void ListVideoView::OnVideoFinishDownloading() {
    // Done before the bar is looked at, so a tile without one still records the download.
    MarkDownloaded(*video, inAppsProvider);
    if (!downloadProgress)
        return;
    // Now takes the downloaded branch, which hides the download control and shows the favourite
    // mark if it applies.
    Init(video);
    // If the bundle still counts as queued at this moment, Init has shown the bar again, so it is
    // hidden here in any case.
    setShown(downloadProgress, false);
}

// Uses the bar without a check; callers make sure it is set.
void ListVideoView::ShowIdle() {
    downloadProgress->setValueWithoutNotify(0);
    setShown(download, true);
    setShown(downloadProgress, false);
}

// Serves failed transfers and also PlayVideo when no address is found. The tile returns to idle
// first, so the episode can be tried again even if no scene is there to show a message.
void ListVideoView::OnError() {
    if (!downloadProgress)
        return;
    ShowIdle();
    VideosSceneManager* scene = VideosSceneManager::instance.get();
    if (!scene)
        return;
    // A storage failure is named first, since it says nothing about the network. Otherwise a
    // reachable network points to the server, and an unreachable one to the connection.
    if (VideoDownloader::instance().lastFailure == platform::DownloadFailure::Storage)
        scene->DisplayStorageError();
    else if (platform::Device::instance().internetReachability() !=
             platform::NetworkReachability::NotReachable)
        scene->DisplayServerError();
    else
        scene->DisplayConnectionError();
}

// Back to idle without a message, unlike an error.
void ListVideoView::OnCancel() {
    if (downloadProgress)
        ShowIdle();
}

}  // namespace pomtik
