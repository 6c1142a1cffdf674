/*
 * Compares its group with the shared one at start; a press overwrites the shared group and reloads
 * the scene.
 */
#include "videos/ContentTypeButton.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "videos/VideosSceneManager.h"

namespace pomtik {

void ContentTypeButton::Start() {
    if (VideosSceneManager::currentGroup != group)
        return;
    if (auto* selectable = object().getComponent<platform::Selectable>())
        selectable->Select();
    // Makes SwitchType return early, so pressing the group on show neither clicks nor reloads.
    active = false;
    if (auto* image = object().getComponent<platform::Image>())
        image->setArt(activeSprite);
}

void ContentTypeButton::SwitchType() {
    if (!active)
        return;
    SoundManager::instance().PlayClickSound();
    // Written before the reload, because the reloaded buttons read it in Start.
    VideosSceneManager::currentGroup = group;
    Navigator::ReloadScene();
}

}  // namespace pomtik
