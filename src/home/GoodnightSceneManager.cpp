/*
 * Swaps the day's music for the lullaby and keeps the scene until a parental gate reports success.
 * OnParentClicked builds the gate and connects it to OnGatePassed, which starts a new period and
 * goes home. The parental reference shows whether a gate is open.
 */
#include "home/GoodnightSceneManager.h"

#include "platform/core/Bind.h"
#include "platform/media/AudioSource.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "shell/WindDownTimer.h"

namespace pomtik {

void GoodnightSceneManager::Start() {
    // The day's music gives way to the lullaby.
    SoundManager::instance().StopBackgroundMusic();
    if (lullaby && LocalStorageManager::backgroundMusicEnabled())
        lullaby->Play();
}

void GoodnightSceneManager::Update() {
    // The back key only closes a gate a child opened by chance.
    Navigator::HandleBack([this] {
        if (ParentalControlManager* gate = parental.get())
            gate->Quit();
    });
}

void GoodnightSceneManager::OnParentClicked() {
    SoundManager::instance().PlayClickSound();
    if (parental || !parentalControl)
        return;
    ParentalControlManager* gate = parentalControl();
    // Stored even when null, which leaves no gate on record, so the next press tries again.
    parental = gate;
    if (!gate)
        return;
    gate->onSuccess = platform::bindWeak(this, &GoodnightSceneManager::OnGatePassed);
    // An error from the gate changes nothing in this scene.
    gate->onError = [] {};
}

void GoodnightSceneManager::OnGatePassed() {
    if (lullaby)
        lullaby->Stop();
    // Started before leaving, so the new period is set when home is requested.
    WindDownTimer::instance().StartNewPeriod();
    Navigator::NavigateWithTransition(Navigator::Scenes::HOME_SCENE);
}

}  // namespace pomtik
