/*
 * Turns taps on the home scene into camera animator triggers, one at a time: the first tap locks
 * navigation, and later ones only click until the lock is released. On start it may open the event
 * dialog, which takes the same lock, and it refreshes the catalog.
 */
#include "home/HomeSceneManager.h"

#include "content/InAppsFactory.h"
#include "home/EventInterface.h"
#include "platform/anim/Animator.h"
#include "platform/core/Services.h"
#include "platform/ui/Button.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"

namespace pomtik {

bool HomeSceneManager::hasShownEvent = false;
static const platform::ResetStep eventNotShown([] { HomeSceneManager::hasShownEvent = false; });

void HomeSceneManager::setNavigationLocked(bool value) {
    for (auto& element : clickableElements)
        if (element)
            element->isEnabled = !value;
    for (auto& button : interfaceButtons)
        if (button)
            button->interactable = !value;
    navigationLocked_ = value;
}

void HomeSceneManager::NavigateVideos() {
    NavigateWithCamera(TRIGGER_VIDEO);
}

void HomeSceneManager::NavigateLibrary() {
    NavigateWithCamera(TRIGGER_LIBRARY);
}

void HomeSceneManager::NavigateHideSeekGame() {
    NavigateWithCamera(TRIGGER_BEE_GAME);
}

void HomeSceneManager::NavigatePuzzleGame() {
    NavigateWithCamera(TRIGGER_PUZZLE);
}

void HomeSceneManager::NavigateWithCamera(const char* trigger) {
    SoundManager::instance().PlayClickSound();
    if (navigationLocked_)
        return;
    setNavigationLocked(true);
    if (cameraAnimator)
        cameraAnimator->SetTrigger(trigger);
}

void HomeSceneManager::Start() {
    // The flag is static, so coming back to this scene does not show the dialog again. It is set
    // only when all three conditions hold, so a start in another language leaves the chance open.
    if (!hasShownEvent && ProjectManager::currentLanguage() == "pt" && EventInterface::instance) {
        hasShownEvent = true;
        EventInterface::instance->DisplayDialog();
    }
    InAppsFactory::GetInappsProvider().RefreshList();
}

void HomeSceneManager::Update() {
    // While locked, the back key is left to others, such as the event dialog's own Update.
    if (!navigationLocked_)
        Navigator::HandleBack(&Navigator::NavigateBack);
}

}  // namespace pomtik
