/*
 * Drives a library tile through its three looks: download icon, progress bar, or neither. Start
 * builds the book from the tile's index and the current language, then Init picks the look from
 * the download queue first and the disk second. A tap opens the book, joins a transfer already
 * queued or starts a new one, and the downloader reports back through the callbacks set in
 * requestCallbacks. The transfer can outlive the tile, so those callbacks hold it weakly, and a
 * new tile for the same bundle binds itself again in Init.
 */
#include "books/BookElement.h"

#include "books/BookDownloader.h"
#include "books/BookProvider.h"
#include "books/BookSceneManager.h"
#include "books/LibrarySceneManager.h"
#include "content/InAppsFactory.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "shell/Constants.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"

namespace pomtik {
namespace {

struct Story {
    const char* prefix;
    int pages;
};

// Tile index to story; any index past the table is the last story.
constexpr Story kStories[] = {
    {"os3porquinhos", 17},     {"achapeuzinhovermelho", 20}, {"agalinharuiva", 18},
    {"acigarraeaformiga", 15}, {"opatinhofeio", 18},
};
// Also the index of the last story, the one every index from 4 upwards falls back to.
constexpr unsigned kListedStories = 4;

// A negative index turns into a huge unsigned number, so it takes the fallback as well: -1 becomes
// 4294967295, which is not below 4, and gives kStories[4], just as 4 or 9 does.
const Story& storyOf(int index) {
    const auto asUnsigned = static_cast<unsigned>(index);
    return kStories[asUnsigned < kListedStories ? asUnsigned : kListedStories];
}

// Any language other than Portuguese and Spanish gets the English books. The code ends the bundle
// name, so it also decides which folder and archive the tile stands for.
std::string languageCode() {
    const std::string language = ProjectManager::currentLanguage();
    if (language == Constants::Languages::PORTUGUESE)
        return Constants::Languages::PORTUGUESE;
    if (language == Constants::Languages::SPANISH)
        return Constants::Languages::SPANISH;
    return Constants::Languages::ENGLISH;
}

}  // namespace

std::string BookElement::GetBookBundle() const {
    return storyOf(bookIndex).prefix + languageCode();
}

int BookElement::GetBookPageCount() const {
    return storyOf(bookIndex).pages;
}

void BookElement::Start() {
    book = std::make_shared<Book>(GetBookBundle(), GetBookPageCount());
    Init();
}

// Needs `book` to be set. The queue is asked before the disk, so a bundle on its way shows its bar
// whatever its folder holds at that moment.
void BookElement::Init() {
    BookDownloader& downloader = BookDownloader::instance();
    if (downloader.IsInDownloadQueue(book->bundle)) {
        setShown(download, false);
        setProgressShown(true);
        requestCallbacks(book->bundle, true);
        return;
    }
    setShown(download, !book->isDownloaded());
    setProgressShown(false);
}

void BookElement::OnBookClicked() {
    SoundManager::instance().PlayClickSound();
    if (book->isDownloaded()) {
        // Both are set before the scene is opened; BookProvider loads its pages from its own
        // `book`.
        BookSceneManager::currentBook = book;
        BookProvider::book = book;
        LibrarySceneManager::instance().OpenBookScene(Navigator::Scenes::BOOK_SCENE);
        return;
    }
    // A child taps again while the bar fills: one book, one transfer.
    if (BookDownloader::instance().IsInDownloadQueue(book->bundle)) {
        Init();
        return;
    }
    // Checked before the tile changes, so a refused tap leaves the download icon in place to be
    // tapped again.
    if (platform::Device::instance().freeMegabytes() < MINIMUM_FREE_MB) {
        LibrarySceneManager::instance().DisplayStorageError();
        return;
    }
    setShown(download, false);
    setProgressShown(true);
    requestCallbacks(book->bundle, false);
}

void BookElement::requestCallbacks(const std::string& bundle, bool rebind) {
    BookDownloader& downloader = BookDownloader::instance();
    auto onProgress = platform::bindWeak(this, &BookElement::OnProgress);
    // The catalog is refreshed even when the tile is gone by then.
    platform::Ref<BookElement> self = this;
    // Holds a weak reference rather than using bindWeak, because part of its work must run without
    // the tile.
    auto onFinish = [self] {
        InAppsFactory::GetInappsProvider().RefreshList();
        if (self)
            self->OnBookFinishDownloading();
    };
    auto onError = platform::bindWeak(this, &BookElement::OnError);
    auto onCancel = platform::bindWeak(this, &BookElement::OnCancel);
    const std::string url = BookDownloader::ResolveZipPath(bundle);
    if (rebind)
        downloader.RebindView(url, bundle, onProgress, onFinish, onError, onCancel);
    else
        downloader.StartDownload(url, bundle, onProgress, onFinish, onError, onCancel);
}

void BookElement::OnProgress(float progress) {
    if (downloadProgress)
        downloadProgress->setValueWithoutNotify(progress);
}

void BookElement::OnBookFinishDownloading() {
    if (!downloadProgress)
        return;
    // Looks at queue and disk afresh: a whole book loses the icon, and a bundle queued again is
    // bound to this tile once more.
    Init();
    // A second request of the same bundle keeps the bar for its own fetch.
    if (!BookDownloader::instance().IsInDownloadQueue(book->bundle))
        setProgressShown(false);
}

void BookElement::OnError() {
    if (!downloadProgress)
        return;
    downloadProgress->setValueWithoutNotify(0);
    setShown(download, true);
    setProgressShown(false);
    // A full disk is told first, as the recorded failure settles it. Otherwise the network
    // decides: when it is reachable the server gets the blame, and when not, the connection does.
    if (BookDownloader::instance().lastFailure == platform::DownloadFailure::Storage)
        LibrarySceneManager::instance().DisplayStorageError();
    else if (platform::Device::instance().internetReachability() !=
             platform::NetworkReachability::NotReachable)
        LibrarySceneManager::instance().DisplayServerError();
    else
        LibrarySceneManager::instance().DisplayConnectionError();
}

void BookElement::OnCancel() {
    if (!downloadProgress)
        return;
    downloadProgress->setValueWithoutNotify(0);
    setShown(download, true);
    setProgressShown(false);
}

void BookElement::setShown(const platform::Ref<platform::Object>& part, bool shown) {
    if (part)
        part->setActive(shown);
}

void BookElement::setProgressShown(bool shown) {
    if (downloadProgress)
        downloadProgress->object().setActive(shown);
}

}  // namespace pomtik
