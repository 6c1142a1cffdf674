/*
 * Tests the facts the game asks of its device: language, platform, free space, network, web links,
 * quitting and screen sleep. A Device takes its answers from the system unless the DeviceSettings
 * it is built or configured with override them, so the tests compare both routes. Settings can be
 * parsed from the command line, and headless ones make a Device record what it would do without
 * touching the real desktop. Environment variables and SDL's video state belong to the whole
 * process, so they are put back afterwards.
 */
#include "platform/device/Device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/LogLines.h"

namespace platform {
namespace {

using pomtik::test::LogLines;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // A null `value` removes the variable for the test. Only the name's pointer is kept, so it
    // must outlive this object, as the literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, since the pointer from getenv may no longer be valid once the
        // variable is changed.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was unset before is removed again, not left behind as an empty one.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DeviceSettingsTest, ReadsDeviceOptionsFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        // How many arguments the option took up, its value included. 0 means that nothing was
        // consumed, and the error text then tells a bad value from an option that belongs to
        // someone else.
        std::size_t used;
        bool error;
    };
    const Case cases[] = {
        {{"--system-language", "pt_BR"}, 2, false},
        {{"--free-mb", "50"}, 2, false},
        {{"--free-mb", "0"}, 2, false},
        {{"--offline"}, 1, false},
        {{"--headless"}, 1, false},
        {{"--data-dir", "/tmp/x"}, 0, false},  // not a device option
        {{"--free-mb", "-3"}, 0, true},
        {{"--free-mb", "12MB"}, 0, true},
        {{"--free-mb"}, 0, true},
        {{"--system-language", ""}, 0, true},
    };
    for (const auto& c : cases) {
        DeviceSettings settings;
        std::string error;
        EXPECT_EQ(consumeDeviceArgument(c.args, 0, settings, error), c.used) << c.args[0];
        EXPECT_EQ(!error.empty(), c.error) << c.args[0] << " " << error;
    }

    std::vector<std::string> line{"pomtik", "--offline", "--free-mb", "99", "--system-language",
                                  "es",     "--headless"};
    DeviceSettings settings;
    std::string error;
    // Skips the program name and advances by what was used: i goes 1, 2, 4, 6 and ends at 7.
    for (std::size_t i = 1; i < line.size();) {
        std::size_t used = consumeDeviceArgument(line, i, settings, error);
        // Stops the test at an argument that isn't consumed; adding 0 to i would loop forever.
        ASSERT_GT(used, 0u) << line[i] << " " << error;
        i += used;
    }
    EXPECT_TRUE(settings.offline);
    EXPECT_TRUE(settings.headless);
    EXPECT_EQ(settings.freeMB, 99);
    EXPECT_EQ(settings.systemLanguage, "es");
}

TEST(DeviceTest, SystemLanguageComesFromTheLocaleUnlessOverridden) {
    // By locale convention LANGUAGE and LC_ALL rank above LANG, so both are cleared to keep the
    // machine's own setup from deciding the result.
    ScopedEnv noFallbacks("LANGUAGE", nullptr);
    ScopedEnv noAll("LC_ALL", nullptr);
    struct Case {
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt_BR"},
        {"es_ES@euro", "es_ES"},
        {"en", "en"},
    };
    for (const auto& c : cases) {
        // Restored at the end of each pass. The encoding after the dot and the modifier after the
        // @ are expected to be dropped.
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Device().systemLanguage(), c.expected) << c.lang;
    }

    ScopedEnv lang("LANG", "pt_BR.UTF-8");
    DeviceSettings settings;
    settings.systemLanguage = "es";
    EXPECT_EQ(Device(settings).systemLanguage(), "es");
}

TEST(DeviceTest, DesktopLinuxIsTheLinuxPlayer) {
#if defined(__linux__) && !defined(__ANDROID__)
    // Android compilers define __linux__ as well, so the condition has to rule Android out
    // separately.
    EXPECT_EQ(Device().platform(), RuntimePlatform::LinuxPlayer);
#else
    GTEST_SKIP() << "desktop Linux only";
#endif
}

TEST(DeviceTest, FreeSpaceIsMeasuredOnTheDataFoldersFileSystem) {
    auto folder = std::filesystem::temp_directory_path();
    DeviceSettings settings;
    settings.dataFolder = folder;
    std::int64_t existing = Device(settings).freeMegabytes();
    EXPECT_GT(existing, 0);

    // A data folder not made yet is on its parent's file system, not out of space.
    settings.dataFolder = folder / "pomtik-device-test-not-made" / "deeper";
    // Free space can change between the two measurements, so they may differ by up to 64 MB.
    EXPECT_NEAR(static_cast<double>(Device(settings).freeMegabytes()),
                static_cast<double>(existing), 64.0);

    settings.freeMB = 42;
    EXPECT_EQ(Device(settings).freeMegabytes(), 42);
    // Zero is a real override meaning a full disk, distinct from leaving the value unset.
    settings.freeMB = 0;
    EXPECT_EQ(Device(settings).freeMegabytes(), 0);
}

TEST(DeviceTest, ReachabilityIsOneOfTheKnownValuesAndOfflineWins) {
    // The true answer depends on the machine running the test, so only its being one of the three
    // values is checked.
    NetworkReachability real = Device().internetReachability();
    EXPECT_TRUE(real == NetworkReachability::NotReachable ||
                real == NetworkReachability::ReachableViaCarrierDataNetwork ||
                real == NetworkReachability::ReachableViaLocalAreaNetwork);

    DeviceSettings settings;
    settings.offline = true;
    EXPECT_EQ(Device(settings).internetReachability(), NetworkReachability::NotReachable);
}

TEST(DeviceTest, OpensOnlyWebAddresses) {
    struct Case {
        const char* address;
        bool opens;
    };
    // To be opened, an address needs the http or https scheme in either letter case, the two
    // slashes and a host. A port alone isn't a host, and a leading space isn't trimmed.
    const Case cases[] = {
        {"http://example.org/help", true},
        {"https://www.example.org/privacy?lang=pt#top", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"http://127.0.0.1:8765/pomtik", true},
        {"https://user@example.org/", true},
        {"http://[::1]:8080/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"market://details?id=org.example", false},
        {"mailto:help@example.org", false},
        {"ftp://example.org/file", false},
        {"http:/example.org", false},
        {"https://", false},
        {"http://:80/", false},
        {" http://example.org", false},
        {"", false},
    };
    DeviceSettings settings;
    // Accepted addresses are then recorded in openedURLs, and no browser is started by the test.
    settings.headless = true;
    Device device(settings);
    for (const auto& c : cases) {
        // The device is shared by all cases and its list keeps growing, so the comparison is with
        // the size before this address.
        std::size_t before = device.openedURLs().size();
        LogLines capture;
        bool opened = device.openURL(c.address);
        const std::string log = capture.text();
        EXPECT_EQ(opened, c.opens) << c.address;
        if (c.opens) {
            ASSERT_EQ(device.openedURLs().size(), before + 1) << c.address;
            EXPECT_EQ(device.openedURLs().back(), c.address);
            // A headless run says what it would have shown.
            EXPECT_EQ(log, std::string("OpenURL recorded: ") + c.address + "\n");
        } else {
            // A refusal leaves the list alone and logs a single line.
            EXPECT_EQ(device.openedURLs().size(), before) << c.address;
            EXPECT_EQ(capture.lines().size(), 1u) << c.address;
            EXPECT_NE(log.find("OpenURL refused"), std::string::npos) << log;
        }
    }
}

TEST(DeviceTest, ConfiguringStartsAfreshWithTheNewFacts) {
    DeviceSettings settings;
    settings.headless = true;
    Device device(settings);
    device.openURL("https://example.org");
    device.requestQuit();
    ASSERT_TRUE(device.quitRequested());

    settings.freeMB = 7;
    // Clears what the earlier use left behind, the quit request and the recorded addresses,
    // besides taking the new settings.
    device.configure(settings);
    EXPECT_FALSE(device.quitRequested());
    EXPECT_TRUE(device.openedURLs().empty());
    EXPECT_EQ(device.freeMegabytes(), 7);
}

TEST(DeviceTest, NeverSleepKeepsTheScreenOnUntilTheSystemDecidesAgain) {
    // The hint has to be set before the video subsystem starts, since the driver is chosen at that
    // point.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // no window is needed, only SDL's video state
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Device device;
    device.setSleepTimeout(Device::NeverSleep);
    EXPECT_EQ(device.sleepTimeout(), Device::NeverSleep);
    // SDL's screen saver switch is where the timeout takes effect: off for NeverSleep, back on for
    // SystemSetting.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    device.setSleepTimeout(Device::SystemSetting);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    // A headless run leaves the real screen alone.
    DeviceSettings settings;
    settings.headless = true;
    Device headless(settings);
    headless.setSleepTimeout(Device::NeverSleep);
    // The value is still remembered, so callers read back what they set, while SDL's switch stays
    // as the previous device left it.
    EXPECT_EQ(headless.sleepTimeout(), Device::NeverSleep);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace platform
