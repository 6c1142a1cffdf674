/*
 * Runs the settings dialog and keeps the home scene locked beneath it. Opening sets the animator's
 * flag and takes the navigation lock, Update takes the lock again if something else released it,
 * and closing gives it back. The sound toggles change their look and the stored setting together.
 * Gated presses pass their action to OpenGate, which hangs it on a new parental gate, so the
 * action runs later, or not at all. Callbacks therefore capture references or copies of what they
 * need instead of a bare pointer to the dialog.
 */
#include "home/SettingsDialogManager.h"

#include "content/OndrixConfig.h"
#include "content/OndrixConfigFactory.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "shell/AndroidBridge.h"
#include "shell/Constants.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"

namespace pomtik {

namespace {

void open(const std::string& address) {
    platform::Device::instance().openURL(address);
}

}  // namespace

void SettingsDialogManager::Start() {
    config = OndrixConfigFactory::GetConfigProvider().config();
    if (bgSound)
        bgSound->setIsOnWithoutNotify(LocalStorageManager::backgroundMusicEnabled());
    if (soundEffects)
        soundEffects->setIsOnWithoutNotify(LocalStorageManager::soundEffectsEnabled());
    SoundManager::instance().PlayBackgroundMusic();
    // An animator assigned beforehand is kept; otherwise the one on this object is used.
    if (!dialogAnimator)
        dialogAnimator = object().getComponent<platform::Animator>();
    ShowWindDown();
}

void SettingsDialogManager::Update() {
    // One press closes one layer. The language picker is tested first; the shelf and the wind-down
    // picker need no test here, since OnExitClicked closes them before the dialog.
    Navigator::HandleBack([this] {
        if (isPickerOpen())
            OnExitLanguagePickerClicked();
        else if (isDialogOpen())
            OnExitClicked();
    });
    // Whatever else on the scene clears the lock on the back key (the event
    // dialog does, shown or not), the open dialog keeps the landscape and the
    // home's back key away until it closes itself.
    if (isDialogOpen() && sceneManager && !sceneManager->navigationLocked())
        sceneManager->setNavigationLocked(true);
}

bool SettingsDialogManager::isDialogOpen() const {
    // With an animator its flag is the truth, and it changes as soon as the dialog is told to open
    // or close. The panel's active state is consulted only when there is no animator.
    return dialogAnimator ? dialogAnimator->GetBool(IS_DISPLAYED)
                          : dialogs && dialogs->activeSelf();
}

bool SettingsDialogManager::isPickerOpen() const {
    return languagePicker && languagePicker->activeSelf();
}

bool SettingsDialogManager::isWindDownPickerOpen() const {
    return windDownPicker && windDownPicker->activeSelf();
}

void SettingsDialogManager::DisplayDialog() {
    SoundManager::instance().PlayClickSound();
    // The lock is held during a camera glide and while this dialog is open, so in both cases the
    // press does nothing beyond its click.
    if (sceneManager && sceneManager->navigationLocked())
        return;
    if (dialogAnimator)
        dialogAnimator->SetBool(IS_DISPLAYED, true);
    if (sceneManager)
        sceneManager->setNavigationLocked(true);
}

// Closes the topmost layer only: the shelf, then the language picker, then the wind-down picker,
// and the dialog itself when none of them is open. The early returns keep the navigation lock in
// place while the dialog stays.
void SettingsDialogManager::OnExitClicked() {
    // The shelf of downloads sits over the dialog like the picker does.
    if (localContent && localContent->isOpen()) {
        localContent->OnCloseClicked();
        return;
    }
    if (isPickerOpen()) {
        OnExitLanguagePickerClicked();
        return;
    }
    if (isWindDownPickerOpen()) {
        OnExitWindDownPickerClicked();
        return;
    }
    SoundManager::instance().PlayClickSound();
    // With this flag cleared, Update no longer takes back the lock released below.
    if (dialogAnimator)
        dialogAnimator->SetBool(IS_DISPLAYED, false);
    if (sceneManager)
        sceneManager->setNavigationLocked(false);
    // Destroyed directly rather than through Quit, so neither of the gate's callbacks runs.
    if (parental)
        platform::Object::Destroy(&parental->object());
}

void SettingsDialogManager::OnLanguageClicked() {
    SoundManager::instance().PlayClickSound();
    if (dialogAnimator)
        dialogAnimator->SetBool(DISPLAY_LANG_PICKER, true);
}

void SettingsDialogManager::OnExitLanguagePickerClicked() {
    SoundManager::instance().PlayClickSound();
    if (dialogAnimator)
        dialogAnimator->SetBool(DISPLAY_LANG_PICKER, false);
}

void SettingsDialogManager::OnLanguageChanged(int language) {
    if (language == 2)
        ProjectManager::setCurrentLanguage(Constants::Languages::SPANISH);
    else if (language == 1)
        ProjectManager::setCurrentLanguage(Constants::Languages::PORTUGUESE);
    else if (language == 0)
        ProjectManager::setCurrentLanguage(Constants::Languages::ENGLISH);
    // The picker closes for any number, also one that matches no language.
    OnExitLanguagePickerClicked();
}

void SettingsDialogManager::OnBgSoundToggle() {
    SoundManager::instance().PlayClickSound();
    if (!bgSound)
        return;
    // The handler flips the toggle itself, then stores and acts on the state read back from it, so
    // the look, the setting and the music agree.
    bgSound->setIsOnWithoutNotify(!bgSound->isOn());
    LocalStorageManager::setBackgroundMusicEnabled(bgSound->isOn());
    if (bgSound->isOn())
        SoundManager::instance().PlayBackgroundMusic();
    else
        SoundManager::instance().StopBackgroundMusic();
}

void SettingsDialogManager::OnSoundEffectsToggle() {
    if (soundEffects) {
        soundEffects->setIsOnWithoutNotify(!soundEffects->isOn());
        LocalStorageManager::setSoundEffectsEnabled(soundEffects->isOn());
    }
    // Requested after the new setting is stored, so the click is played under that setting and not
    // the old one.
    SoundManager::instance().PlayClickSound();
}

// Asks the factory for a new gate and gives it the action to run on success. Without a factory, or
// when it returns null, the action is dropped and never run, so nothing gets past for want of a
// gate.
void SettingsDialogManager::OpenGate(std::function<void()> onSuccess) {
    ParentalControlManager* gate = parentalControl ? parentalControl() : nullptr;
    parental = gate;
    if (!gate)
        return;
    gate->onSuccess = std::move(onSuccess);
    // A wrong tap or a closed gate needs no action here: the gate removes itself and the dialog
    // stays as it was.
    gate->onError = [] {};
}

void SettingsDialogManager::OnClearStorageClicked() {
    SoundManager::instance().PlayClickSound();
    // Captures the shelf's reference by value and tests it when the gate is passed, as the shelf
    // may be gone by then.
    OpenGate([shelf = localContent] {
        if (shelf)
            shelf->Open();
    });
}

void SettingsDialogManager::OnShareClicked() {
    SoundManager::instance().PlayClickSound();
    OpenGate([] { AndroidBridge::Share(); });
}

void SettingsDialogManager::OnRateClicked() {
    SoundManager::instance().PlayClickSound();
    // Copying the shared pointer keeps the config alive for as long as the gate holds the
    // callback.
    OpenGate([config = config] {
        if (config)
            open(config->androidStoreURL);
    });
}

void SettingsDialogManager::OnSupportClicked() {
    SoundManager::instance().PlayClickSound();
    OpenGate([] { open(Constants::App::HELP_URL); });
}

void SettingsDialogManager::OnTOUClicked() {
    OpenGate([] { open(Constants::GetTDUUrl()); });
}

void SettingsDialogManager::OnPrivacePoliceClicked() {
    OpenGate([] { open(Constants::GetPrivacyUrl()); });
}

void SettingsDialogManager::GoToNimbetSite() {
    OpenGate([] { open(Constants::App::NIMBET_URL); });
}

void SettingsDialogManager::GoToVelariSite() {
    OpenGate([config = config] {
        if (config)
            open(config->partnerURL);
    });
}

// Zero and negative numbers both mean no limit and give the sign; 30 gives "30 min".
std::string SettingsDialogManager::WindDownText(int minutes) {
    return minutes > 0 ? std::to_string(minutes) + " min" : "\u221E";
}

void SettingsDialogManager::ShowWindDown() {
    const int minutes = WindDownTimer::instance().limitMinutes();
    if (windDownLabel)
        windDownLabel->text = WindDownText(minutes);
    // Toggle i stands for CHOICES[i], so the two arrays must keep the same order. A limit that is
    // not among the choices leaves every toggle off.
    for (size_t i = 0; i < windDownChoices.size(); ++i)
        if (platform::Toggle* choice = windDownChoices[i].get())
            choice->setIsOnWithoutNotify(WindDownTimer::CHOICES[i] == minutes);
}

void SettingsDialogManager::OnWindDownClicked() {
    SoundManager::instance().PlayClickSound();
    // A reference instead of a bare this, because the gate is an object of its own and may outlast
    // the dialog; the callback tests it before use.
    OpenGate([self = platform::Ref<SettingsDialogManager>(this)] {
        if (!self || !self->windDownPicker)
            return;
        // Brought up to date before the picker shows, in case the limit changed since it was last
        // drawn.
        self->ShowWindDown();
        self->windDownPicker->setActive(true);
    });
}

void SettingsDialogManager::OnWindDownChosen(int minutes) {
    // Set first, because ShowWindDown reads the limit back from the timer rather than taking it
    // from this call.
    WindDownTimer::instance().setLimitMinutes(minutes);
    ShowWindDown();
    OnExitWindDownPickerClicked();
}

void SettingsDialogManager::OnExitWindDownPickerClicked() {
    SoundManager::instance().PlayClickSound();
    if (windDownPicker)
        windDownPicker->setActive(false);
}

}  // namespace pomtik
