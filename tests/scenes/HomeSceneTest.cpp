// The real home scene, its event dialog in place, as a child presses back
// while the camera glides towards a place.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Automation.h"
#include "home/HomeSceneManager.h"
#include "home/SettingsDialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "scenes/Scenes.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

struct GlideCase {
    const char* language;
    int backPresses;
};

void PrintTo(const GlideCase& c, std::ostream* os) {
    *os << c.language << ", back pressed " << c.backPresses << " times";
}

class HomeSceneGlideTest : public ::testing::TestWithParam<GlideCase> {
  public:
    HomeSceneGlideTest() { registerScenes(); }

    static std::string active() { return platform::SceneManager::instance().activeSceneName(); }
    static bool quit() { return platform::Device::instance().quitRequested(); }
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
    ASSERT_FALSE(eventShown());

    ASSERT_TRUE(harness.tap("Library"));
    ASSERT_TRUE(manager->navigationLocked());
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

}  // namespace
}  // namespace pomtik
