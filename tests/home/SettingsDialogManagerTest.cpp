/*
 * Tests the settings dialog on a home scene built by hand: opening and closing, the language
 * picker, the two sound switches and the pages behind a parental gate. build() wires the objects
 * and opens the scene; the tests then call the dialog's handlers and look at its animator bools,
 * the saved settings, the click sound and the opened addresses. The picker's panel changes when
 * settle() copies the bool to it, so that call comes before asking whether the picker is open.
 * boot() has to precede build(), and a second build() replaces the home and dialog pointers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/OndrixConfig.h"
#include "home/EventDialogManager.h"
#include "home/EventInterface.h"
#include "home/HomeSceneManager.h"
#include "home/HomeTest.h"
#include "home/ParentalControlManager.h"
#include "home/SettingsDialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "shell/Constants.h"
#include "shell/LocalStorageManager.h"

namespace pomtik::test {
namespace {

using platform::Object;
using S = Navigator::Scenes;
using D = SettingsDialogManager;

// A home with an event dialog and the settings dialog; the picker panel
// follows the dialog's bool as the scene's animation does, and each gate is
// a bare one the test can answer.
class SettingsDialogManagerTest : public HomeTest {
  protected:
    // The builder is stored first and run by open(), which then runs two frames, so the fields are
    // wired before those frames. The last clicked() drops any sound made on the way.
    void build() {
        builders[S::HOME_SCENE] = [this](platform::Scene&) {
            home = Object::create("Home")->addComponent<HomeSceneManager>();
            Object::create("Events")->addComponent<EventInterface>();
            Object* events = Object::create("EventDialog");
            auto* eventDialog = events->addComponent<EventDialogManager>();
            eventDialog->homeSceneManager = home;
            eventDialog->dialogAnimator = events->addComponent<platform::Animator>();

            Object* host = Object::create("Settings");
            dialog = host->addComponent<SettingsDialogManager>();
            dialog->sceneManager = home;
            dialog->dialogs = Object::create("Dialog", host);
            dialog->languagePicker = Object::create("Picker", host);
            dialog->languagePicker->setActive(false);
            dialog->bgSound = Object::create("Music", host)->addComponent<platform::Toggle>();
            dialog->soundEffects =
                Object::create("Effects", host)->addComponent<platform::Toggle>();
            dialog->parentalControl = [this, host = platform::Ref<Object>(host)] {
                Object* gate = Object::create("Gate", host.get());
                ++gatesMade;
                return gate->addComponent<ParentalControlManager>();
            };
            // The animator here has no clips; the picker's panel follows its bool.
            host->addComponent<platform::Animator>();

            // The home starts the background sound as it opens, so the SoundManager must know it
            // by then. The click clip can serve as music because the tests look at nothing but
            // whether it plays.
            Object* sounds = Object::create("Music");
            music = sounds->addComponent<platform::AudioSource>();
            music->clip = platform::AudioClip::load("Audio/click");
            SoundManager::instance().backgroundSound = music;
        };
        open(S::HOME_SCENE);
        clicked();
    }
    // What the scene's animation does with the picker's bool.
    void settle() {
        // The frame lets the dialog act on input first; the panel then takes the bool it left.
        harness->frames(1);
        dialog->languagePicker->setActive(dialog->dialogAnimator->GetBool(D::DISPLAY_LANG_PICKER));
    }
    void back() {
        platform::Input::pressBack();
        harness->frames(1);
        settle();
    }
    bool shown() const { return dialog->dialogAnimator->GetBool(D::IS_DISPLAYED); }
    ParentalControlManager* lastGate() const { return dialog->parental.get(); }
    // A wrong answer is two right digits and a wrong third, made with % 9 + 1: 3 gives 4 and 9
    // gives 1, so it differs but stays a digit. Callers run a frame between the press and this
    // call, and the frame at the end lets the answered gate go away.
    void answer(ParentalControlManager* gate, bool right) {
        for (int i = 0; i < 3; ++i)
            gate->OnNumberClicked(right || i < 2 ? gate->code[i] : gate->code[i] % 9 + 1);
        harness->frames(1);
    }
    const std::vector<std::string>& opened() { return platform::Device::instance().openedURLs(); }

    HomeSceneManager* home = nullptr;
    SettingsDialogManager* dialog = nullptr;
    platform::AudioSource* music = nullptr;
    int gatesMade = 0;
};

TEST_F(SettingsDialogManagerTest, OpensOverAnUnlockedHomeOnlyAndKeepsItLockedUntilClosed) {
    boot();
    build();
    home->NavigateVideos();  // a glide under way
    clicked();
    dialog->DisplayDialog();
    EXPECT_TRUE(clicked()) << "a press on a locked home still clicks";
    EXPECT_FALSE(shown());

    // A new boot and build give an unlocked home again, free of the glide started above.
    boot();
    build();
    dialog->DisplayDialog();
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(shown());
    EXPECT_TRUE(home->navigationLocked());
    dialog->OnExitClicked();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(shown());
    EXPECT_FALSE(home->navigationLocked());
}

TEST_F(SettingsDialogManagerTest, OneBackPressClosesThePickerTheNextTheDialogAndNeitherQuits) {
    boot();
    build();
    dialog->DisplayDialog();
    dialog->OnLanguageClicked();
    settle();
    ASSERT_TRUE(dialog->isPickerOpen());
    clicked();

    // The event dialog on the same scene clears the lock on every back key;
    // the open settings dialog still keeps the home's back key away.
    back();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(dialog->isPickerOpen());
    EXPECT_TRUE(shown());
    EXPECT_TRUE(home->navigationLocked());

    // The picker used up the first press, so the home stayed locked; this one closes the dialog
    // and unlocks it. A press that also reached the home would show up as a quit request.
    back();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(home->navigationLocked());
    EXPECT_FALSE(platform::Device::instance().quitRequested());

    // The close button likewise closes the picker first.
    dialog->DisplayDialog();
    dialog->OnLanguageClicked();
    settle();
    dialog->OnExitClicked();
    settle();
    EXPECT_FALSE(dialog->isPickerOpen());
    EXPECT_TRUE(shown());
}

TEST_F(SettingsDialogManagerTest, ALanguageChoiceSavesItAndClosesThePickerWithAClick) {
    struct Case {
        int number;
        const char* language;
    };
    // 2 is es, 1 is pt and 0 is en; 7 and -1 come after 0 and leave en in place. The running
    // language and the saved one must both agree.
    const Case cases[] = {{2, "es"}, {1, "pt"}, {0, "en"}, {7, "en"}, {-1, "en"}};
    boot();
    build();
    dialog->DisplayDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        dialog->OnLanguageClicked();
        settle();
        clicked();
        dialog->OnLanguageChanged(c.number);
        EXPECT_EQ(ProjectManager::currentLanguage(), c.language);
        EXPECT_EQ(LocalStorageManager::appLanguage(), c.language);
        EXPECT_TRUE(clicked());
        settle();
        EXPECT_FALSE(dialog->isPickerOpen());
    }
}

// The handlers are called directly and flip the toggles themselves. The click obeys the effects
// setting at the moment it is asked for, which makes its place in each handler visible: turning
// effects off is silent, turning them on clicks.
TEST_F(SettingsDialogManagerTest, TheMusicSwitchClicksFirstAndTheEffectsSwitchLast) {
    boot();
    build();
    ASSERT_TRUE(dialog->bgSound->isOn());
    ASSERT_TRUE(dialog->soundEffects->isOn());
    EXPECT_TRUE(music->isPlaying()) << "home starts the music again";

    dialog->OnBgSoundToggle();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(dialog->bgSound->isOn());
    EXPECT_FALSE(LocalStorageManager::backgroundMusicEnabled());
    EXPECT_FALSE(music->isPlaying());

    dialog->OnSoundEffectsToggle();
    EXPECT_FALSE(clicked()) << "turned off before the click";
    EXPECT_FALSE(LocalStorageManager::soundEffectsEnabled());

    dialog->OnBgSoundToggle();
    EXPECT_FALSE(clicked()) << "effects are off";
    EXPECT_TRUE(LocalStorageManager::backgroundMusicEnabled());
    EXPECT_TRUE(music->isPlaying());

    dialog->OnSoundEffectsToggle();
    EXPECT_TRUE(clicked()) << "turned on before the click";
    EXPECT_TRUE(LocalStorageManager::soundEffectsEnabled());

    // A new home shows what was saved.
    LocalStorageManager::setBackgroundMusicEnabled(false);
    // The setting was saved without touching the old dialog, so the new switches must take their
    // state from storage.
    build();
    EXPECT_FALSE(dialog->bgSound->isOn());
    EXPECT_TRUE(dialog->soundEffects->isOn());
}

TEST_F(SettingsDialogManagerTest, EachGatedPressMakesANewGateAndOnlyARightAnswerOpensThePage) {
    struct Case {
        const char* name;
        void (D::*press)();
        std::string page;
        bool clicks;
    };
    boot();
    build();
    dialog->DisplayDialog();
    // Set before the presses because the terms and privacy pages are expected at their Spanish
    // addresses.
    ProjectManager::setCurrentLanguage("es");
    // The rate and partner pages fall back to an empty text when there is no config, so the table
    // can be built before the check that stops the test.
    const Case cases[] = {
        {"rate", &D::OnRateClicked, dialog->config ? dialog->config->androidStoreURL : "", true},
        {"support", &D::OnSupportClicked, Constants::App::HELP_URL, true},
        {"terms", &D::OnTOUClicked, Constants::App::TDU_URL_ES, false},
        {"privacy", &D::OnPrivacePoliceClicked, Constants::App::PRIVACE_POLICY_URL_ES, false},
        {"maker", &D::GoToNimbetSite, Constants::App::NIMBET_URL, false},
        {"partner", &D::GoToVelariSite, dialog->config ? dialog->config->partnerURL : "", false},
    };
    ASSERT_TRUE(dialog->config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Configuring the device again with its own settings empties the list of opened addresses;
        // otherwise the second case would find 2 where it expects 1.
        platform::Device::instance().configure(platform::Device::instance().settings());
        clicked();
        // Through std::invoke: GCC 12's vptr check misreads `(dialog->*c.press)()`.
        std::invoke(c.press, dialog);
        EXPECT_EQ(clicked(), c.clicks);
        ParentalControlManager* first = lastGate();
        ASSERT_TRUE(first);
        harness->frames(1);
        answer(first, false);
        EXPECT_TRUE(opened().empty()) << "a wrong digit opens nothing";
        EXPECT_FALSE(dialog->parental) << "the gate is gone";
        EXPECT_TRUE(shown()) << "the dialog stays";

        // Two presses with no answer between them make two gates, and the dialog's reference moves
        // to the newer one. Answering that one opens a single page.
        int before = gatesMade;
        std::invoke(c.press, dialog);
        ParentalControlManager* second = lastGate();
        std::invoke(c.press, dialog);
        EXPECT_EQ(gatesMade, before + 2);
        EXPECT_NE(second, lastGate());
        harness->frames(1);
        answer(lastGate(), true);
        ASSERT_EQ(opened().size(), 1u);
        EXPECT_EQ(opened()[0], c.page);
        second->Quit();
        harness->frames(1);
    }
}

TEST_F(SettingsDialogManagerTest, ClosingTheDialogRemovesAGateStillShowing) {
    boot();
    build();
    dialog->DisplayDialog();
    dialog->OnShareClicked();
    harness->frames(1);
    // Held apart from the dialog, so the test sees the gate itself go and not merely the dialog's
    // reference being cleared.
    platform::Ref<ParentalControlManager> gate = lastGate();
    ASSERT_TRUE(gate);
    dialog->OnExitClicked();
    harness->frames(1);
    EXPECT_FALSE(gate);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace pomtik::test
