#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "home/HomeSceneManager.h"
#include "home/LocalContentShelfManager.h"
#include "home/ParentalControlManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "shell/WindDownTimer.h"

namespace platform {
class Animator;
class Object;
class Text;
class Toggle;
}  // namespace platform

namespace pomtik {

class OndrixConfig;

// The settings dialog over the home scene: the language, music and effects,
// and, each behind a fresh parental gate, the outside pages and the shelf of
// downloads. While it is open the home scene's navigation stays locked.
class SettingsDialogManager : public platform::ComponentOf<SettingsDialogManager> {
  public:
    static constexpr const char* IS_DISPLAYED = "IsDisplayed";
    static constexpr const char* DISPLAY_LANG_PICKER = "DisplayLangPicker";

    // Active while the picker is open.
    platform::Ref<platform::Object> languagePicker;
    // Active while the dialog is open.
    platform::Ref<platform::Object> dialogs;
    platform::Ref<HomeSceneManager> sceneManager;
    platform::Ref<platform::Toggle> bgSound;
    platform::Ref<platform::Toggle> soundEffects;
    // Builds a fresh gate, hidden behind nothing, for each gated press.
    std::function<ParentalControlManager*()> parentalControl;
    platform::Ref<platform::Animator> dialogAnimator;
    std::shared_ptr<OndrixConfig> config;
    // The gate opened last; it may have closed since.
    platform::Ref<ParentalControlManager> parental;
    // Where the parent frees the device's space, opened past the gate.
    platform::Ref<LocalContentShelfManager> localContent;
    // The wind-down timer: the button shows the choice; past the gate the
    // picker offers every choice, the one in force switched on.
    platform::Ref<platform::Text> windDownLabel;
    platform::Ref<platform::Object> windDownPicker;
    std::array<platform::Ref<platform::Toggle>, WindDownTimer::CHOICES.size()> windDownChoices{};

    void Start() override;
    void Update() override;

    void DisplayDialog();
    void OnExitClicked();
    void OnLanguageClicked();
    void OnExitLanguagePickerClicked();
    // 0 English, 1 Portuguese, 2 Spanish; any other number changes nothing.
    void OnLanguageChanged(int language);
    void OnBgSoundToggle();
    void OnSoundEffectsToggle();
    void OnClearStorageClicked();
    void OnShareClicked();
    void OnRateClicked();
    void OnSupportClicked();
    void OnTOUClicked();
    void OnPrivacePoliceClicked();
    void GoToNimbetSite();
    void GoToVelariSite();
    void OnWindDownClicked();
    // One of WindDownTimer::CHOICES; starts a new period and closes the picker.
    void OnWindDownChosen(int minutes);
    void OnExitWindDownPickerClicked();

    // What the button and the picker say for a choice: "15 min", or the sign
    // for no limit.
    static std::string WindDownText(int minutes);

    bool isDialogOpen() const;
    bool isPickerOpen() const;
    bool isWindDownPickerOpen() const;

  private:
    void OpenGate(std::function<void()> onSuccess);
    void ShowWindDown();
};

}  // namespace pomtik
