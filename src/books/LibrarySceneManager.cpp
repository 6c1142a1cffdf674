/*
 * Runs the library scene: it clears out incomplete books and starts the music on opening, and
 * leaves through the navigator. A book opens in steps: the barrier is told to close, a routine
 * waits, then the navigator changes scene. One live reference, set in Start() and cleared in
 * OnDestroy(), lets other code reach the manager through instance().
 */
#include "books/LibrarySceneManager.h"

#include <utility>

#include "books/Book.h"
#include "books/BookDownloader.h"
#include "books/BookSubtitles.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {
namespace {

constexpr double kBreakSeconds = 1;

}  // namespace

LibrarySceneManager& LibrarySceneManager::instance() {
    auto& live = platform::live<LibrarySceneManager>();
    // A manager created here has no barrier or panels set, which is why those are checked before
    // use.
    if (!live || live->object().destroyed())
        live = platform::Object::create("LibrarySceneManager")->addComponent<LibrarySceneManager>();
    return *live;
}

void LibrarySceneManager::Start() {
    platform::live<LibrarySceneManager>() = this;
    RemoveIncompleteBooks();
    SoundManager::instance().PlayBackgroundMusic();
    if (barrierAnimator)
        barrierAnimator->SetTrigger("Open");
}

// Once as the library opens, not per frame: a book being fetched or unpacked
// is its download's to finish.
void LibrarySceneManager::RemoveIncompleteBooks() {
    BookDownloader& downloader = BookDownloader::instance();
    // Goes by the subtitle table, so only books listed there are considered.
    for (const auto& [bundle, pages] : BookSubtitles::subtitles())
        if (!downloader.IsInDownloadQueue(bundle))
            Book::RemoveIfIncomplete(bundle);
}

void LibrarySceneManager::OnDestroy() {
    // Cleared only while it still points here, so a newer manager that has already registered
    // stays reachable.
    if (auto& live = platform::live<LibrarySceneManager>(); live.get() == this)
        live.reset();
}

void LibrarySceneManager::Update() {
    Navigator::HandleBack([this] { NavigateHome(); });
}

void LibrarySceneManager::NavigateHome() {
    Navigator::NavigateBack();
}

void LibrarySceneManager::OpenBookScene(const std::string& scene) {
    if (barrierAnimator)
        barrierAnimator->SetTrigger("Close");
    platform::startRoutine(object(), StartSceneAfterBreak(scene));
}

// The scene name is taken by value because the routine resumes after its caller has returned, when
// a reference could be dangling.
platform::Routine LibrarySceneManager::StartSceneAfterBreak(std::string scene) {
    co_await platform::Wait(kBreakSeconds);
    Navigator::Navigate(scene);
}

void LibrarySceneManager::DisplayConnectionError() {
    show(connectionError);
}

void LibrarySceneManager::DisplayServerError() {
    show(serverError);
}

void LibrarySceneManager::DisplayStorageError() {
    show(storageError);
}

void LibrarySceneManager::show(const platform::Ref<platform::Object>& panel) {
    if (panel)
        panel->setActive(true);
}

}  // namespace pomtik
