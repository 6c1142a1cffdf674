/*
 * Shows and hides an announcement through one animator flag, and holds the navigation lock of the
 * scene manager it finds while the announcement is up. DisplayDialog takes the lock and OnClose
 * gives it back, so every way of hiding the dialog has to go through OnClose.
 */
#include "home/EventDialogManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {

using Scenes = Navigator::Scenes;

void EventDialogManager::Start() {
    SetSceneManager();
}

void EventDialogManager::Update() {
    Navigator::HandleBack([this] {
        if (isDisplayed_)
            OnClose();
        else
            SoundManager::instance().PlayClickSound();
    });
}

// With none of the three set, sceneManager keeps what it had; if that is null, the dialog shows
// without locking anything.
void EventDialogManager::SetSceneManager() {
    if (homeSceneManager)
        sceneManager = homeSceneManager;
    else if (videosSceneManager)
        sceneManager = videosSceneManager;
    else if (LibrarySceneManager)
        sceneManager = LibrarySceneManager;
}

void EventDialogManager::DisplayDialog() {
    // Looked up again because another component's Start can call this before this object's own
    // Start has run.
    SetSceneManager();
    if (sceneManager) {
        const std::string& scene = platform::SceneManager::instance().activeSceneName();
        bool home = scene == Scenes::HOME_SCENE || scene == Scenes::HOME_SCENE_SMART;
        // A camera transition or the settings dialog is under way on home.
        if (sceneManager->navigationLocked() && home)
            return;
        sceneManager->setNavigationLocked(true);
    }
    SoundManager::instance().PlayClickSound();
    isDisplayed_ = true;
    if (dialogAnimator)
        dialogAnimator->SetBool(IS_DISPLAYED, true);
}

void EventDialogManager::OnClose() {
    SoundManager::instance().PlayClickSound();
    isDisplayed_ = false;
    if (dialogAnimator)
        dialogAnimator->SetBool(IS_DISPLAYED, false);
    if (sceneManager)
        sceneManager->setNavigationLocked(false);
}

void EventDialogManager::EventAction() {
    Navigator::Navigate(Scenes::VIDEOS_SCENE);
}

}  // namespace pomtik
