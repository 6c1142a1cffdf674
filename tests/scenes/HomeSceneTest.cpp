// The real home scene, its event dialog in place, as a child presses back
// while the camera glides towards a place.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Automation.h"
#include "home/HomeSceneManager.h"
#include "home/ParentalControlManager.h"
#include "home/SettingsDialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/render/RenderPass.h"
#include "platform/ui/Button.h"
#include "scenes/Scenes.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

// Drives the home scene by tapping objects by name, stepping frames and reading the state back
// from the live objects. One fixture runs for several pairs of language and press count, starting
// a glide and pressing back while it lasts. The other opens dialogs over the home and counts the
// frames that were drawn again. In both, scenes are registered and the language set before the
// home loads.
struct GlideCase {
    const char* language;
    int backPresses;
};

// GoogleTest finds this by argument-dependent lookup, so it sits in the namespace of GlideCase;
// without it a failing case would be shown as raw bytes. GlideCase{"pt", 2} prints as "pt, back
// pressed 2 times".
void PrintTo(const GlideCase& c, std::ostream* os) {
    *os << c.language << ", back pressed " << c.backPresses << " times";
}

class HomeSceneGlideTest : public ::testing::TestWithParam<GlideCase> {
  public:
    HomeSceneGlideTest() { registerScenes(); }

    static std::string active() { return platform::SceneManager::instance().activeSceneName(); }
    static bool quit() { return platform::Device::instance().quitRequested(); }
    // A missing object is recorded as a failure but does not end the test, because ASSERT macros
    // need a void function; the caller gets null.
    static platform::Object* find(const std::string& name) {
        platform::Object* o = Automation::findObject(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    static bool eventShown() {
        platform::Object* o = find("EventDialog");
        return o && o->getComponent<platform::Animator>()->GetBool("IsDisplayed");
    }
    static bool settingsOpen() {
        platform::Object* o = find("SettingsDialog");
        auto* dialog = o ? o->getComponent<SettingsDialogManager>() : nullptr;
        return dialog && dialog->dialogAnimator->GetBool(SettingsDialogManager::IS_DISPLAYED);
    }

    test::Harness harness;
};

TEST_P(HomeSceneGlideTest, BackDuringTheGlideNeitherQuitsNorUnlocksAndTheGlideArrives) {
    const GlideCase& c = GetParam();
    ProjectManager::setCurrentLanguage(c.language);
    platform::SceneManager::instance().LoadScene("HomeScene");
    harness.frames(2);
    ASSERT_EQ(active(), "HomeScene");
    auto* manager = find("HomeSceneManager")->getComponent<HomeSceneManager>();
    if (std::string(c.language) == "pt") {
        // The first home of the run announces the new episodes; back closes it.
        harness.seconds(0.5);
        ASSERT_TRUE(eventShown());
        platform::Input::pressBack();
        harness.seconds(0.5);
        ASSERT_FALSE(eventShown());
        ASSERT_FALSE(manager->navigationLocked());
        ASSERT_FALSE(quit());
    }
    // In es and en this shows that no dialog opened by itself, so the back presses below meet the
    // glide and not an open dialog.
    ASSERT_FALSE(eventShown());

    ASSERT_TRUE(harness.tap("Library"));
    ASSERT_TRUE(manager->navigationLocked());
    // Two or three presses, three frames apart, so the later ones meet whatever an earlier one
    // left behind; the lock must outlast these 6 or 9 frames.
    for (int press = 0; press < c.backPresses; ++press) {
        platform::Input::pressBack();
        harness.frames(3);
        SCOPED_TRACE("after back press " + std::to_string(press + 1));
        EXPECT_FALSE(quit());
        EXPECT_TRUE(manager->navigationLocked());
        EXPECT_FALSE(eventShown());
    }
    // The arrows and the settings button stay off for the rest of the glide.
    for (const auto& button : manager->interfaceButtons)
        EXPECT_FALSE(button->interactable) << button->object().name;
    const float cameraX = find("Main Camera")->worldPosition().x;
    // A tap answers true here even though the buttons are not interactable, so its result says
    // nothing of an effect; the closed settings and the falling x do.
    ASSERT_TRUE(harness.tap("RightArrow"));
    ASSERT_TRUE(harness.tap("SettingsButton"));
    harness.frames(2);
    EXPECT_FALSE(settingsOpen());
    EXPECT_LT(find("Main Camera")->worldPosition().x, cameraX) << "still gliding left";

    harness.seconds(1.5);
    EXPECT_EQ(active(), "LibraryScene");
    EXPECT_FALSE(quit());
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeSceneGlideTest,
                         ::testing::Values(GlideCase{"pt", 2}, GlideCase{"pt", 3},
                                           GlideCase{"es", 2}, GlideCase{"es", 3},
                                           GlideCase{"en", 2}, GlideCase{"en", 3}));

// The home with one of its dialogs open over it. Once the dialog has popped
// in, nothing on screen changes, so frame after frame nothing is drawn.
class HomeUnderADialogTest : public ::testing::Test {
  public:
    HomeUnderADialogTest() {
        registerScenes();
        ProjectManager::setCurrentLanguage("en");
        platform::SceneManager::instance().LoadScene("HomeScene");
        harness.frames(2);
    }
    // The frames of `n` that drew anything again.
    int framesDrawn(int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) {
            harness.frames(1);
            // This tells of the latest redraw alone, hence the single steps. A frame counts once
            // however much it drew: two items in one frame and one area in another make 2.
            const auto& redraw = platform::RenderPass::lastRedraw();
            drawn += redraw.drawn > 0 || redraw.areas > 0;
        }
        return drawn;
    }
    // The cloud's animator serves as the home's clock: its stateTime grows while the home runs and
    // stands still under a dialog. It is looked up on each call because the tests load the scene
    // anew.
    static platform::Animator* cloud() {
        platform::Object* o = Automation::findObject("Cloud1");
        return o ? o->getComponent<platform::Animator>() : nullptr;
    }
    static SettingsDialogManager* settings() {
        platform::Object* o = Automation::findObject("SettingsDialog");
        return o ? o->getComponent<SettingsDialogManager>() : nullptr;
    }
    // Taps the right digits of the gate showing.
    static void passTheGate() {
        ParentalControlManager* gate = settings()->parental.get();
        ASSERT_NE(gate, nullptr);
        for (int digit : gate->code)
            gate->OnNumberClicked(digit);
    }

    test::Harness harness;
};

TEST_F(HomeUnderADialogTest, UnderEachDialogNothingIsDrawnFrameAfterFrame) {
    struct Case {
        const char* dialog;
        std::vector<const char*> taps;
        bool gate;  // the last tap opens a gate, passed to reach the dialog
    };
    // The gate and the wind-down picker share the same taps; the flag alone decides whether the
    // digits are entered, and so which of the two is left showing.
    const Case cases[] = {
        {"settings", {"SettingsButton"}, false},
        {"language picker", {"SettingsButton", "LanguageButton"}, false},
        {"parental gate", {"SettingsButton", "WindDownButton"}, false},
        {"wind-down picker", {"SettingsButton", "WindDownButton"}, true},
        {"storage shelf", {"SettingsButton", "DeleteContentButton"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        platform::SceneManager::instance().LoadScene("HomeScene");
        harness.frames(2);
        harness.seconds(1);
        // Guards the zero below: a home that never moved would draw nothing with or without a
        // dialog.
        ASSERT_GT(framesDrawn(60), 30) << "the home moves on its own";
        for (const char* name : c.taps) {
            ASSERT_TRUE(harness.tap(name)) << name;
            harness.seconds(0.5);
        }
        if (c.gate)
            passTheGate();
        harness.seconds(1);
        ASSERT_NE(cloud(), nullptr);
        const double stood = cloud()->stateTime();
        EXPECT_EQ(framesDrawn(300), 0);
        // Nothing drawn could also mean a home running on unseen; the unchanged time shows that it
        // stands still.
        EXPECT_DOUBLE_EQ(cloud()->stateTime(), stood);
    }
}

TEST_F(HomeUnderADialogTest, ClosedTheHomeGoesOnFromWhereItStood) {
    harness.seconds(1);
    ASSERT_TRUE(harness.tap("SettingsButton"));
    harness.seconds(1);
    ASSERT_TRUE(settings()->isDialogOpen());
    const double stood = cloud()->stateTime();
    harness.seconds(5);
    ASSERT_TRUE(harness.tap("SettingsCloseButton"));
    ASSERT_FALSE(settings()->isDialogOpen());
    // The dialog pops out over a fifth of a second, the home still beneath it.
    harness.seconds(1);
    // Of the second just run, 0.2 goes to the pop-out and 0.8 to the home. If the cloud stood at
    // 1.2, the 5 seconds under the dialog add nothing and about 2.0 is expected.
    EXPECT_NEAR(cloud()->stateTime(), stood + 0.8, 0.05);
    EXPECT_GT(framesDrawn(60), 30) << "the home moves again";
}

}  // namespace
}  // namespace pomtik
