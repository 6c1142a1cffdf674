/*
 * Runs the library screen: it starts the music and opens the barrier, sends the back key home, and
 * closes the barrier before moving to another scene. Start registers the component in the static
 * _instance and OnDestroy clears it, which is how instance() finds the running one.
 */
#include "books/LibrarySceneManager.h"

#include <utility>

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {
namespace {

constexpr double kBreakSeconds = 1;

}  // namespace

platform::Ref<LibrarySceneManager> LibrarySceneManager::_instance;

LibrarySceneManager& LibrarySceneManager::instance() {
    // A component created here has no panels or barrier assigned, so the Display methods do
    // nothing on it and OpenBookScene only waits and navigates.
    if (!_instance || _instance->object().destroyed())
        _instance =
            platform::Object::create("LibrarySceneManager")->addComponent<LibrarySceneManager>();
    return *_instance;
}

void LibrarySceneManager::Start() {
    _instance = this;
    SoundManager::instance().PlayBackgroundMusic();
    if (barrierAnimator)
        barrierAnimator->SetTrigger("Open");
}

void LibrarySceneManager::OnDestroy() {
    // Another library may have registered itself since; without this check its registration would
    // be lost.
    if (_instance.get() == this)
        _instance.reset();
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

// Taken by value because the routine goes on after the wait, when the caller's string may be gone.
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
