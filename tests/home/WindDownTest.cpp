// The wind-down timer as the home subsystem offers it: its choice in the
// settings dialog past the gate, and the goodnight scene only the gate leaves.
#include <gtest/gtest.h>

#include "home/GoodnightSceneManager.h"
#include "home/HomeTest.h"
#include "home/ParentalControlManager.h"
#include "home/SettingsDialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "shell/WindDownTimer.h"

namespace pomtik::test {
namespace {

using platform::Object;
using S = Navigator::Scenes;

// Builds on HomeTest with a timer of a fixed day and gates the test can answer. Scenes are wired
// by hand in each test's builder, before open loads them.
class WindDownTest : public HomeTest {
  protected:
    void start() {
        boot();
        // Set after boot, which resets the services. With a fixed date a run across midnight
        // cannot look like a new day to the timer.
        timer().today = [] { return std::string("2026-12-24"); };
    }
    static WindDownTimer& timer() { return WindDownTimer::instance(); }

    // Gates as bare objects the test answers.
    std::function<ParentalControlManager*()> gates(Object* host) {
        // The factory is kept and called later, when a gate is asked for, so it holds the host
        // through a Ref and not the bare pointer.
        return [this, host = platform::Ref<Object>(host)] {
            ++gatesMade;
            return Object::create("Gate", host.get())->addComponent<ParentalControlManager>();
        };
    }
    // Reads the gate's own code and types it back. A wrong answer differs in the last digit alone:
    // d % 9 + 1 turns 4 into 5 and 9 into 1, so it is a digit from 1 to 9 that is never d itself.
    void answer(ParentalControlManager* gate, bool right) {
        harness->frames(1);  // the gate draws its digits as it starts
        gate->OnNumberClicked(gate->code[0]);
        gate->OnNumberClicked(gate->code[1]);
        gate->OnNumberClicked(right ? gate->code[2] : gate->code[2] % 9 + 1);
        harness->frames(1);
    }
    // The second frame gives a scene change set off by the press time to happen, so a test can
    // tell that none did.
    void back() {
        platform::Input::pressBack();
        harness->frames(2);
    }

    int gatesMade = 0;
};

TEST_F(WindDownTest, TheDialogOffersTheChoicesOnlyPastTheGateAndShowsTheOneInForce) {
    start();
    SettingsDialogManager* dialog = nullptr;
    builders[S::HOME_SCENE] = [&](platform::Scene&) {
        Object* host = Object::create("Settings");
        dialog = host->addComponent<SettingsDialogManager>();
        dialog->dialogs = Object::create("Dialog", host);
        dialog->languagePicker = Object::create("Picker", host);
        dialog->languagePicker->setActive(false);
        dialog->windDownPicker = Object::create("WindDownPicker", host);
        // Starts hidden, so that finding it open later is the gate's doing.
        dialog->windDownPicker->setActive(false);
        dialog->windDownLabel = Object::create("Label", host)->addComponent<platform::Text>();
        for (auto& choice : dialog->windDownChoices)
            choice = Object::create("Choice", host)->addComponent<platform::Toggle>();
        dialog->parentalControl = gates(host);
        host->addComponent<platform::Animator>();
    };
    // Set before the scene is opened, so the label and the toggle must be read from the timer.
    // Index 3 of the choices is the one for 60 minutes.
    timer().setLimitMinutes(60);
    open(S::HOME_SCENE);
    dialog->DisplayDialog();
    EXPECT_EQ(dialog->windDownLabel->text, "60 min");
    EXPECT_TRUE(dialog->windDownChoices[3]->isOn());

    clicked();
    dialog->OnWindDownClicked();
    EXPECT_TRUE(clicked());
    ASSERT_EQ(gatesMade, 1);
    answer(dialog->parental.get(), false);
    EXPECT_FALSE(dialog->isWindDownPickerOpen()) << "a wrong digit opens nothing";

    dialog->OnWindDownClicked();
    ASSERT_EQ(gatesMade, 2) << "a fresh gate for each press";
    answer(dialog->parental.get(), true);
    ASSERT_TRUE(dialog->isWindDownPickerOpen());

    // One back press closes the choices, the dialog stays.
    back();
    EXPECT_FALSE(dialog->isWindDownPickerOpen());
    EXPECT_TRUE(dialog->isDialogOpen());

    struct Case {
        int minutes;
        const char* label;
    };
    // Zero stands for no limit and shows as the infinity sign.
    const Case cases[] = {{15, "15 min"}, {30, "30 min"}, {0, "\u221E"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        dialog->OnWindDownClicked();
        answer(dialog->parental.get(), true);
        // Puts 120 seconds on the clock before choosing, so that zero used afterwards proves a
        // reset.
        timer().Count(120, S::HOME_SCENE);
        dialog->OnWindDownChosen(c.minutes);
        EXPECT_FALSE(dialog->isWindDownPickerOpen());
        EXPECT_EQ(timer().limitMinutes(), c.minutes);
        EXPECT_EQ(timer().usedSeconds(), 0) << "a new choice starts a new period";
        EXPECT_EQ(dialog->windDownLabel->text, c.label);
        for (size_t i = 0; i < WindDownTimer::CHOICES.size(); ++i)
            EXPECT_EQ(dialog->windDownChoices[i]->isOn(), WindDownTimer::CHOICES[i] == c.minutes);
    }
}

TEST_F(WindDownTest, OnlyTheGatesRightAnswerLeavesTheGoodnightAndItGivesANewPeriod) {
    start();
    GoodnightSceneManager* goodnight = nullptr;
    builders[S::GOODNIGHT_SCENE] = [&](platform::Scene&) {
        Object* host = Object::create("Goodnight");
        goodnight = host->addComponent<GoodnightSceneManager>();
        goodnight->parentalControl = gates(host);
    };
    timer().setLimitMinutes(15);
    // 15 * 60 = 900 seconds use up the whole limit, so time is up before the scene opens.
    timer().Count(15 * 60, S::HOME_SCENE);
    open(S::GOODNIGHT_SCENE);

    back();
    EXPECT_EQ(active(), S::GOODNIGHT_SCENE);
    EXPECT_FALSE(platform::Device::instance().quitRequested());

    goodnight->OnParentClicked();
    goodnight->OnParentClicked();
    EXPECT_EQ(gatesMade, 1) << "one gate at a time";
    back();
    EXPECT_FALSE(goodnight->isGateOpen()) << "back closes a gate opened by chance";
    EXPECT_EQ(active(), S::GOODNIGHT_SCENE);

    goodnight->OnParentClicked();
    answer(goodnight->parental.get(), false);
    // Extra frames leave room for a scene change, so staying put means the wrong answer asked for
    // none.
    harness->frames(2);
    EXPECT_EQ(active(), S::GOODNIGHT_SCENE);
    EXPECT_TRUE(timer().timeUp());

    goodnight->OnParentClicked();
    answer(goodnight->parental.get(), true);
    harness->frames(2);
    EXPECT_EQ(active(), S::HOME_SCENE);
    EXPECT_FALSE(timer().timeUp());
    EXPECT_EQ(timer().limitMinutes(), 15) << "the parent's choice stays";
}

}  // namespace
}  // namespace pomtik::test
