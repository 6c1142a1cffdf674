/*
 * Checks how the stored preferences start out, are read back, get corrected and are announced on
 * change. A test usually calls boot with a device language, puts values in through the raw store
 * or through LocalStorageManager and ProjectManager, then reads them on the other side, so both
 * views have to agree. Each boot drops the services and builds a new harness, which lets a loop
 * treat every table row as a new process. Values must therefore be stored after boot, and before
 * the first read where the language is concerned, because that is kept in memory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/device/Device.h"
#include "platform/io/PreferenceStore.h"
#include "shell/Constants.h"
#include "shell/LocalStorageManager.h"
#include "shell/ProjectManager.h"
#include "shell/ShellTest.h"
#include "shell/SplashSceneManager.h"

namespace pomtik::test {
namespace {

// Looks the store up at every call instead of keeping a reference, because boot and resetServices
// replace the services in the middle of a test.
platform::PreferenceStore& store() {
    return platform::PreferenceStore::instance();
}

Harness::Options deviceIn(const std::string& language) {
    Harness::Options o;
    o.systemLanguage = language;
    return o;
}

// Has no SetUp that boots, so a test that touches the store or the language has to call boot
// itself, with the device language it needs.
class PreferencesTest : public ShellTest {};

TEST_F(PreferencesTest, FirstStartWritesAllFourKeysWithTheirDefaults) {
    boot(deviceIn("es"));
    // The registered scene looks in builders when it loads, so the entry may be set after boot but
    // has to be there before open.
    builders[Navigator::SPLASH_SCENE] = [](platform::Scene&) {
        platform::Object::create("Splash")->addComponent<SplashSceneManager>();
    };
    // Proves that booting alone writes none of the keys, so the values found below come from
    // opening the splash scene.
    for (const char* key : {"language", "bg_music", "sound_effects", "user_json"})
        ASSERT_FALSE(store().hasKey(key)) << key;

    open(Navigator::SPLASH_SCENE);

    EXPECT_EQ(store().getString("language"), "es");
    // The fallback of -1 is neither on nor off, so a missing key fails here instead of passing for
    // a flag.
    EXPECT_EQ(store().getInt("bg_music", -1), 1);
    EXPECT_EQ(store().getInt("sound_effects", -1), 1);
    EXPECT_EQ(store().getString("user_json"),
              R"({"availableColections":[],"favoriteEpisodes":[]})");
    EXPECT_EQ(platform::Device::instance().sleepTimeout(), platform::Device::NeverSleep);
    EXPECT_TRUE(LocalStorageManager::backgroundMusicEnabled());
    EXPECT_TRUE(LocalStorageManager::soundEffectsEnabled());
}

TEST_F(PreferencesTest, LanguageOfAFreshInstallComesFromTheDevice) {
    struct Case {
        const char* device;
        const char* stored;
    };
    // Only the part before the underscore decides: "pt_BR" and "pt_PT" both give "pt". Languages
    // other than es, pt and en, and an empty one, end up as "en".
    const Case cases[] = {
        {"es", "es"},    {"es_MX", "es"}, {"pt_BR", "pt"}, {"pt", "pt"},
        {"pt_PT", "pt"}, {"en_US", "en"}, {"fr", "en"},    {"fr_FR", "en"},
        {"zh_CN", "en"}, {"", "en"},      {"xx", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("device language \"") + c.device + "\"");
        boot(deviceIn(c.device));
        // The language is read before the store is checked, since the key is still absent right
        // after boot and this read is what fills it in.
        EXPECT_EQ(ProjectManager::currentLanguage(), c.stored);
        EXPECT_EQ(store().getString("language"), c.stored);
    }
}

TEST_F(PreferencesTest, AStoredLanguageWinsOverTheDevice) {
    // The device says pt and the choice below is es, which is neither the device's language nor
    // the "en" fallback, so finding es after the restart shows it came from the store.
    boot(deviceIn("pt_BR"));
    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(store().getString("language"), "es");
    // A restart: nothing in memory, the same preferences.
    platform::resetServices();
    // resetServices dropped the open store, so the same file has to be opened again before
    // anything reads from it. Calling boot here would build a new harness instead.
    platform::PreferenceStore::open(harness->prefsPath());
    EXPECT_EQ(ProjectManager::currentLanguage(), "es");
    EXPECT_EQ(LocalStorageManager::appLanguage(), "es");
}

// A stored value the app cannot use (another version's, a hand-edited store)
// reads as a first start would give it, and the store is corrected; a value
// in range is read as it stands and left alone.
TEST_F(PreferencesTest, StoredValuesOutOfTheirRangeReadAsAFreshStartAndAreCorrected) {
    using Store = platform::PreferenceStore;
    struct Case {
        const char* what;
        std::function<void(Store&)> stored;
        std::function<std::string()> read;
        std::string reads;
        // What the store holds afterwards, as the test reads it back.
        std::function<std::string(Store&)> holds;
        std::string held;
    };
    // Tells a removed key, "(absent)", from one that is there but yields no text, "(not text)".
    auto text = [](const char* key) {
        return [key](Store& s) {
            return s.hasKey(key) ? s.getString(key, "(not text)") : std::string("(absent)");
        };
    };
    // No row expects -999, so a missing number cannot pass for a corrected one.
    auto number = [](const char* key) {
        return [key](Store& s) { return std::to_string(s.getInt(key, -999)); };
    };
    auto language = [] { return LocalStorageManager::appLanguage(); };
    auto minutes = [] { return std::to_string(LocalStorageManager::windDownMinutes()); };
    auto used = [] { return std::to_string(LocalStorageManager::windDownUsedSeconds()); };
    auto day = [] { return LocalStorageManager::windDownDay(); };
    // An unusable language becomes the device's es, unusable minutes or seconds become 0, and an
    // unusable day is removed and reads as empty. For example, 86401 is one second more than a
    // day's 86400, so it turns into 0, while 900 stays. Language codes are case-sensitive, so "PT"
    // is refused. Minutes that were never set read as 0 without the key being written.
    const Case cases[] = {
        {"language 7", [](Store& s) { s.setInt("language", 7); }, language, "es", text("language"),
         "es"},
        {"language xx", [](Store& s) { s.setString("language", "xx"); }, language, "es",
         text("language"), "es"},
        {"language fr", [](Store& s) { s.setString("language", "fr"); }, language, "es",
         text("language"), "es"},
        {"language empty", [](Store& s) { s.setString("language", ""); }, language, "es",
         text("language"), "es"},
        {"language PT", [](Store& s) { s.setString("language", "PT"); }, language, "es",
         text("language"), "es"},
        {"language pt", [](Store& s) { s.setString("language", "pt"); }, language, "pt",
         text("language"), "pt"},
        {"minutes 7", [](Store& s) { s.setInt("wind_down_minutes", 7); }, minutes, "0",
         number("wind_down_minutes"), "0"},
        {"minutes as text", [](Store& s) { s.setString("wind_down_minutes", "15"); }, minutes, "0",
         number("wind_down_minutes"), "0"},
        {"minutes 30", [](Store& s) { s.setInt("wind_down_minutes", 30); }, minutes, "30",
         number("wind_down_minutes"), "30"},
        {"minutes absent", [](Store&) {}, minutes, "0", text("wind_down_minutes"), "(absent)"},
        {"seconds -5", [](Store& s) { s.setInt("wind_down_used_seconds", -5); }, used, "0",
         number("wind_down_used_seconds"), "0"},
        {"seconds past a day", [](Store& s) { s.setInt("wind_down_used_seconds", 86401); }, used,
         "0", number("wind_down_used_seconds"), "0"},
        {"seconds 900", [](Store& s) { s.setInt("wind_down_used_seconds", 900); }, used, "900",
         number("wind_down_used_seconds"), "900"},
        {"day as words", [](Store& s) { s.setString("wind_down_day", "yesterday"); }, day, "",
         text("wind_down_day"), "(absent)"},
        {"day as a number", [](Store& s) { s.setInt("wind_down_day", 20261230); }, day, "",
         text("wind_down_day"), "(absent)"},
        {"day 2026-12-30", [](Store& s) { s.setString("wind_down_day", "2026-12-30"); }, day,
         "2026-12-30", text("wind_down_day"), "2026-12-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(deviceIn("es_ES"));
        c.stored(store());
        EXPECT_EQ(c.read(), c.reads);
        // Checked after the read, because reading is what corrects the store.
        EXPECT_EQ(c.holds(store()), c.held);
        EXPECT_EQ(c.read(), c.reads) << "a second read agrees";
    }
}

TEST_F(PreferencesTest, AFlagIsOnOnlyWhenItsStoredIntIsOne) {
    struct Case {
        int stored;
        bool on;
    };
    // Only exactly 1 means on; 2 and -1 count as off, although both are nonzero.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        boot();
        store().setInt("bg_music", c.stored);
        store().setInt("sound_effects", c.stored);
        EXPECT_EQ(LocalStorageManager::backgroundMusicEnabled(), c.on);
        EXPECT_EQ(LocalStorageManager::soundEffectsEnabled(), c.on);
        // Unlike the language and the wind-down values, an odd flag is left in the store as it
        // was.
        EXPECT_EQ(store().getInt("bg_music"), c.stored) << "a read rewrote the stored value";
    }
    boot();
    store().setString("bg_music", "1");  // not an int at all
    EXPECT_FALSE(LocalStorageManager::backgroundMusicEnabled());
}

TEST_F(PreferencesTest, WritingAFlagStoresOneOrZero) {
    boot();
    LocalStorageManager::setBackgroundMusicEnabled(false);
    LocalStorageManager::setSoundEffectsEnabled(true);
    EXPECT_EQ(store().getInt("bg_music", -1), 0);
    EXPECT_EQ(store().getInt("sound_effects", -1), 1);
    LocalStorageManager::setBackgroundMusicEnabled(true);
    EXPECT_EQ(store().getInt("bg_music", -1), 1);
}

TEST_F(PreferencesTest, AStoredUserRecordIsReadAsItStands) {
    boot();
    const std::string record = R"({"availableColections":["c1"],"favoriteEpisodes":["e7"]})";
    LocalStorageManager::setUserJson(record);
    EXPECT_EQ(LocalStorageManager::userJson(), record);
    EXPECT_EQ(store().getString("user_json"), record);
}

TEST_F(PreferencesTest, TheLanguageIsReadOncePerProcess) {
    boot(deviceIn("pt_BR"));
    EXPECT_EQ(ProjectManager::currentLanguage(), "pt");
    // Were the store consulted again, the next read would give "en".
    store().setString("language", "en");  // behind the language state's back
    EXPECT_EQ(ProjectManager::currentLanguage(), "pt");
}

TEST_F(PreferencesTest, ALanguageChangeIsStoredAndAnnouncedBeforeTheSetterReturns) {
    boot(deviceIn("en_GB"));
    std::vector<std::string> seen;
    auto& event = ProjectManager::LanguageChangedEvent();
    // One listener reads the language in memory and the other the stored one, so the entries in
    // seen show that both were already updated when the listeners ran, and in which order they
    // were called.
    const int first =
        event.add([&] { seen.push_back("first:" + ProjectManager::currentLanguage()); });
    const int second =
        event.add([&] { seen.push_back("second:" + store().getString("language")); });

    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(seen, (std::vector<std::string>{"first:es", "second:es"}));

    event.remove(first);
    ProjectManager::setCurrentLanguage("pt");
    EXPECT_EQ(seen, (std::vector<std::string>{"first:es", "second:es", "second:pt"}));
    // Both listeners hold the local seen by reference, so they must be off the event before the
    // test returns.
    event.remove(second);
    ProjectManager::setCurrentLanguage("en");
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(store().getString("language"), "en");
}

TEST_F(PreferencesTest, OutsidePagesFollowTheLanguage) {
    struct Case {
        const char* language;
        const char* terms;
        const char* privacy;
    };
    // The "fr" row shows that a language without pages of its own gets the English ones.
    const Case cases[] = {
        {"pt", "/pomtik/pt-br/tdu/", "/privacidade/"},
        {"es", "/pomtik/es/tdu/", "/privacidad"},
        {"en", "/pomtik/en/tdu/", "/privacy"},
        {"fr", "/pomtik/en/tdu/", "/privacy"},
    };
    boot();
    std::string site = Constants::App::NIMBET_URL;
    ASSERT_FALSE(site.empty());
    ASSERT_EQ(site.back(), '/');
    // The paths in the table begin with a slash, so the one ending the site address is dropped to
    // avoid a double one. The asserts above come first because back and pop_back need a non-empty
    // string.
    site.pop_back();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ProjectManager::setCurrentLanguage(c.language);
        EXPECT_EQ(Constants::GetTDUUrl(), site + c.terms);
        EXPECT_EQ(Constants::GetPrivacyUrl(), site + c.privacy);
    }
    const std::string help = Constants::App::HELP_URL;
    // "/suporte/" is nine characters long, hence the 9.
    EXPECT_EQ(help.substr(help.size() - 9), "/suporte/");
    EXPECT_TRUE(platform::isWebAddress(help));
    EXPECT_TRUE(platform::isWebAddress(site));
}

TEST_F(PreferencesTest, TheAppsNameAndListingPage) {
    EXPECT_EQ(ProjectManager::appName, "Pomtik");
    EXPECT_EQ(ProjectManager::androidStoreUrl, POMTIK_LISTING_URL);
}

}  // namespace
}  // namespace pomtik::test
