/*
 * Drives the bridge's share and quit calls and reads on the Java side what arrived. One JVM is
 * started for the whole suite, ahead of the first boot, because the plugin classes are looked up
 * in it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/device/AndroidJavaClass.h"
#include "shell/AndroidBridge.h"
#include "shell/ProjectManager.h"
#include "shell/ShellTest.h"

namespace pomtik::test {
namespace {

class AndroidBridgeTest : public ShellTest {
  protected:
    static void SetUpTestSuite() { startJvm(); }
};

TEST_F(AndroidBridgeTest, ShareHandsTheLanguageNameAndListingPageToThePlugin) {
    boot();
    platform::AndroidJavaClass plugin("com.ondrix.share.Bridge");
    ASSERT_TRUE(plugin.found());
    for (const char* language : {"es", "pt", "en"}) {
        SCOPED_TRACE(language);
        ProjectManager::setCurrentLanguage(language);
        // Only the difference counts: the Java static keeps its value from one language to the
        // next, so the second pass starts with a call already made.
        const int before = plugin.getStatic<int>("shareCalls");
        AndroidBridge::Share();
        EXPECT_EQ(plugin.getStatic<int>("shareCalls"), before + 1);
        EXPECT_EQ(plugin.getStatic<std::string>("lastLanguage"), language);
        EXPECT_EQ(plugin.getStatic<std::string>("lastAppName"), "Pomtik");
        EXPECT_EQ(plugin.getStatic<std::string>("lastStoreUrl"), POMTIK_LISTING_URL);
    }
}

TEST_F(AndroidBridgeTest, QuitCallsTheQuitPluginsInstance) {
    boot();
    const int before = quitPluginCalls();
    AndroidBridge::Quit();
    EXPECT_EQ(quitPluginCalls(), before + 1);
}

}  // namespace
}  // namespace pomtik::test
