/*
 * Checks which scene a navigation ends in: the phone or tablet variant of the name asked for, the
 * scene that back leads to, and the reload of the current one. Each case boots a device with a
 * given screen, opens a scene, navigates and runs one frame, since the load happens at the end of
 * the frame. No loading overlay is made here, so transitions load just as directly. Quitting is
 * seen in two places, the device's request flag and the Java plugin's call count, which is why the
 * suite starts the JVM first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/device/Device.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "shell/IntroSceneManager.h"
#include "shell/Navigator.h"
#include "shell/ShellTest.h"
#include "shell/SoundManager.h"

namespace pomtik::test {
namespace {

using S = Navigator::Scenes;

class NavigatorTest : public ShellTest {
  protected:
    static void SetUpTestSuite() { startJvm(); }

    // The shared sounds on an object that outlives the scenes, with a click.
    platform::AudioSource* addClick() {
        platform::Object* host = platform::Object::create("Sounds");
        auto* manager = host->addComponent<SoundManager>();
        auto* click = host->addComponent<platform::AudioSource>();
        click->clip = platform::AudioClip::load("Audio/click");
        // The manager has to know its click before a navigation can play it; the frame after this
        // lets both components start.
        manager->clickSound = click;
        harness->frames(1);
        return click;
    }
};

TEST_F(NavigatorTest, PhoneVariantOnlyBelowTheTabletRatio) {
    struct Case {
        int width, height;
        const char* asked;
        const char* loaded;
    };
    // Only the plain home and videos names are switched, and only to the phone variant. A name
    // with the suffix stays as it is on a tablet too, so 1280x800 still loads VIDEOS_SCENE_SMART
    // when asked for it.
    const Case cases[] = {
        {1280, 720, S::HOME_SCENE, S::HOME_SCENE_SMART},  // 9/16
        {1280, 720, S::VIDEOS_SCENE, S::VIDEOS_SCENE_SMART},
        {1024, 768, S::HOME_SCENE, S::HOME_SCENE},  // 3/4
        {1024, 768, S::VIDEOS_SCENE, S::VIDEOS_SCENE},
        {1280, 800, S::HOME_SCENE, S::HOME_SCENE},  // 10/16
        {1280, 800, S::VIDEOS_SCENE, S::VIDEOS_SCENE},
        {1000, 580, S::HOME_SCENE, S::HOME_SCENE},  // exactly 0.58
        {1000, 580, S::VIDEOS_SCENE, S::VIDEOS_SCENE},
        {1000, 579, S::HOME_SCENE, S::HOME_SCENE_SMART},
        // Names that already carry the suffix, and scenes without a variant.
        {1280, 720, S::HOME_SCENE_SMART, S::HOME_SCENE_SMART},
        {1280, 800, S::VIDEOS_SCENE_SMART, S::VIDEOS_SCENE_SMART},
        {1280, 720, S::LIBRARY_SCENE, S::LIBRARY_SCENE},
        {1280, 800, S::LIBRARY_SCENE, S::LIBRARY_SCENE},
    };
    for (const Case& c : cases) {
        boot(screen(c.width, c.height));
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.asked);
        // The 0.58 ratio in whole numbers, so the edge has no rounding: 580 * 100 = 58000 equals
        // 1000 * 58 and is a tablet, 579 gives 57900 and is not.
        EXPECT_EQ(Navigator::IsTablet(), c.height * 100 >= c.width * 58);
        // A starting scene that none of the cases asks for, so the first check cannot pass without
        // a load.
        open(Navigator::SPLASH_SCENE);
        Navigator::Navigate(c.asked);
        harness->frames(1);
        EXPECT_EQ(active(), c.loaded);
        // Without an overlay a transition is a plain load, with the same rule.
        Navigator::NavigateWithTransition(c.asked);
        harness->frames(1);
        EXPECT_EQ(active(), c.loaded);
    }
}

// Its own test because the ratio has no value here, and the whole-number form used above would
// give 0 >= 0, a tablet.
TEST_F(NavigatorTest, AScreenWithoutSizeCountsAsAPhone) {
    boot(screen(0, 0));
    EXPECT_FALSE(Navigator::IsTablet());
    EXPECT_EQ(Navigator::SceneVariant(S::HOME_SCENE), S::HOME_SCENE_SMART);
}

TEST_F(NavigatorTest, BackTableWithTheClickInEveryScene) {
    constexpr const char* kQuit = "(quit)";
    struct Case {
        bool onPhone;
        const char* from;
        const char* to;  // kQuit, or the scene back leads to
    };
    // The variant of the target follows the screen, not the scene being left: from
    // VIDEOS_SCENE_SMART a tablet still goes to HOME_SCENE. The splash and goodnight scenes lead
    // to themselves, so back neither quits nor moves there.
    const Case cases[] = {
        {false, S::INTRO_SCENE, kQuit},
        {false, S::HOME_SCENE, kQuit},
        {true, S::HOME_SCENE_SMART, kQuit},
        {false, S::VIDEOS_SCENE, S::HOME_SCENE},
        {true, S::VIDEOS_SCENE_SMART, S::HOME_SCENE_SMART},
        {false, S::VIDEOS_SCENE_SMART, S::HOME_SCENE},
        {false, S::LIBRARY_SCENE, S::HOME_SCENE},
        {true, S::LIBRARY_SCENE, S::HOME_SCENE_SMART},
        {false, S::HIDE_SEEK_GAME_SCENE, S::HOME_SCENE},
        {true, S::PUZZLE_SELECTOR_SCENE, S::HOME_SCENE_SMART},
        {false, S::PUZZLE_SCENE, S::PUZZLE_SELECTOR_SCENE},
        {true, S::BOOK_SCENE, S::LIBRARY_SCENE},
        {false, S::VIDEO_PLAYER_SCENE, S::VIDEOS_SCENE},
        {true, S::VIDEO_PLAYER_SCENE, S::VIDEOS_SCENE_SMART},
        {false, Navigator::SPLASH_SCENE, Navigator::SPLASH_SCENE},
        {false, S::GOODNIGHT_SCENE, S::GOODNIGHT_SCENE},
        {true, S::GOODNIGHT_SCENE, S::GOODNIGHT_SCENE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.onPhone ? " on a phone" : " on a tablet"));
        boot(c.onPhone ? phone() : tablet());
        open(c.from);
        // Made anew in each case, after its boot and with the starting scene already open.
        platform::AudioSource* click = addClick();
        const int quitsBefore = quitPluginCalls();

        Navigator::NavigateBack();
        // Asked before any frame runs: the click starts within the call itself, also where back
        // quits or stays put.
        EXPECT_TRUE(click->isPlaying());
        harness->frames(1);

        // Compared as strings; comparing the two `const char*` would compare addresses.
        const bool quits = std::string(c.to) == kQuit;
        EXPECT_EQ(platform::Device::instance().quitRequested(), quits);
        EXPECT_EQ(quitPluginCalls(), quitsBefore + (quits ? 1 : 0));
        // A quit is only a request, so the scene it came from is still active.
        EXPECT_EQ(active(), quits ? c.from : c.to);
    }
}

TEST_F(NavigatorTest, BackFromThePlayerOnAPhoneThenHomeWithTheTransition) {
    boot(phone());
    open(S::VIDEO_PLAYER_SCENE);
    Navigator::NavigateBack();
    harness->frames(1);
    EXPECT_EQ(active(), S::VIDEOS_SCENE_SMART);
    Navigator::NavigateBack();
    harness->frames(1);
    EXPECT_EQ(active(), S::HOME_SCENE_SMART);
    EXPECT_FALSE(platform::Device::instance().quitRequested());
}

TEST_F(NavigatorTest, TheBackKeyCallsTheActionOnceInTheFrameItWentDown) {
    boot();
    int calls = 0;
    auto onBack = [&calls] { ++calls; };
    Navigator::HandleBack(onBack);
    EXPECT_EQ(calls, 0);
    // The press lasts for one frame. HandleBack sees it when called before the next frame, and
    // after that frame the same call finds nothing to do.
    platform::Input::pressBack();
    Navigator::HandleBack(onBack);
    EXPECT_EQ(calls, 1);
    harness->frames(1);
    Navigator::HandleBack(onBack);
    EXPECT_EQ(calls, 1);
}

TEST_F(NavigatorTest, TheBackKeyQuitsDuringTheIntro) {
    boot();
    builders[S::INTRO_SCENE] = [](platform::Scene&) {
        platform::Object::create("Intro")->addComponent<IntroSceneManager>();
    };
    open(S::INTRO_SCENE);
    // The controller gets a frame without the key first, which shows that the quit below comes
    // from the press.
    harness->frames(1);
    EXPECT_FALSE(platform::Device::instance().quitRequested());
    const int quitsBefore = quitPluginCalls();
    platform::Input::pressBack();
    harness->frames(1);
    EXPECT_TRUE(platform::Device::instance().quitRequested());
    EXPECT_EQ(quitPluginCalls(), quitsBefore + 1);
}

TEST_F(NavigatorTest, ReloadKeepsTheNameItWasLoadedUnder) {
    boot(tablet());
    open(S::VIDEOS_SCENE_SMART);
    std::vector<std::string> starts;
    // Set after the scene was opened, so it records the reload alone: one entry, with the suffix
    // kept although this is a tablet.
    builders[S::VIDEOS_SCENE_SMART] = [&starts](platform::Scene& s) { starts.push_back(s.name); };
    Navigator::ReloadScene();
    harness->frames(1);
    EXPECT_EQ(active(), S::VIDEOS_SCENE_SMART);
    EXPECT_EQ(starts, std::vector<std::string>{S::VIDEOS_SCENE_SMART});
}

}  // namespace
}  // namespace pomtik::test
