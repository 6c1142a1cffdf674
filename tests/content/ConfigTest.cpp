/*
 * Checks how the configuration record is read from a JSON file, kept after the first good read and
 * completed with a secret from the environment or a deployment settings file. The fixture gives
 * each test its own resource folder and provider, and a settings path where no file exists yet. A
 * provider keeps its first good record, so files and variables must be in place before config() is
 * called, and a test that needs another reading makes another provider.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "content/LocalOndrixConfigProvider.h"
#include "content/OndrixConfigFactory.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "support/Harness.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

// Two entries are there to be ignored: the packaged "inLocoMediaAppSecret", and
// "iadColonyZoneIdd", which is spelled like the field although the field is filled from
// "adColonyZoneId".
constexpr const char* kConfig = R"({
  "moreAppsURLPrefix": "http://h/apps/", "flurryID": "fl", "adjustAppToken": "aat",
  "adjustEventToken": "aet", "partnerURL": "https://partner.example/", "hasIntro": true,
  "androidStoreURL": "https://store.example/pomtik", "iosStoreURL": "ios", "admobID": "ad",
  "admobAppID": "adapp", "useAdmob": true, "inLocoMediaAppID": "ilm",
  "inLocoMediaAppSecret": "packaged-secret", "chromecastID": "cc",
  "availableLanguages": ["pt", "es", "en"], "adColonyAppId": "aca",
  "adColonyZoneId": "zone", "iadColonyZoneIdd": "wrong-key", "unknown": {"a": [1]}
})";

// Keeps the deployment settings of the machine that runs the tests out of them.
class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Resources::setRoot(resources.str());
        ASSERT_TRUE(platform::createDirectory(resources.file("ExternalAssets")));
        provider.ondrixConfigPath = "ExternalAssets/test_config";
        unsetenv("POMTIK_SECRET_KEY");
        // Names a file that does not exist until a test writes it, so by default no settings are
        // found. The last argument makes setenv replace a value that is already there.
        setenv("POMTIK_SETTINGS_FILE", settings.file("deployment.json").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("POMTIK_SECRET_KEY");
        unsetenv("POMTIK_SETTINGS_FILE");
    }
    void writeConfig(const std::string& text) {
        ASSERT_TRUE(platform::writeFile(resources.file("ExternalAssets/test_config.json"), text));
    }

    test::Harness harness;
    test::TempDir resources;
    test::TempDir settings;
    LocalOndrixConfigProvider provider;
};

TEST_F(ConfigTest, EveryKeyFillsItsFieldAndTheZoneIdComesFromItsOwnKey) {
    writeConfig(kConfig);
    const auto config = provider.config();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->moreAppsURLPrefix, "http://h/apps/");
    EXPECT_EQ(config->flurryID, "fl");
    EXPECT_EQ(config->adjustAppToken, "aat");
    EXPECT_EQ(config->adjustEventToken, "aet");
    EXPECT_EQ(config->partnerURL, "https://partner.example/");
    EXPECT_TRUE(config->hasIntro);
    EXPECT_EQ(config->androidStoreURL, "https://store.example/pomtik");
    EXPECT_EQ(config->iosStoreURL, "ios");
    EXPECT_EQ(config->admobID, "ad");
    EXPECT_EQ(config->admobAppID, "adapp");
    EXPECT_TRUE(config->useAdmob);
    EXPECT_EQ(config->inLocoMediaAppID, "ilm");
    EXPECT_EQ(config->chromecastID, "cc");
    EXPECT_EQ(config->availableLanguages, (std::vector<std::string>{"pt", "es", "en"}));
    EXPECT_EQ(config->adColonyAppId, "aca");
    // The value "wrong-key" here would mean that the parser had used the key spelled like the
    // field.
    EXPECT_EQ(config->iadColonyZoneIdd, "zone");
    EXPECT_EQ(config->inLocoMediaAppSecret, "") << "a packaged secret is never taken";
}

TEST_F(ConfigTest, MissingKeysLeaveFieldsEmptyAndOtherTopLevelsGiveNone) {
    // A value of the wrong type counts as a missing key and leaves the field empty. This is more
    // lenient than the catalog parser, which refuses the whole text in such a case.
    const auto config = LocalOndrixConfigProvider::ParseConfig(R"({"partnerURL": 5})");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->partnerURL, "");
    EXPECT_EQ(config->androidStoreURL, "");
    EXPECT_FALSE(config->hasIntro);
    EXPECT_FALSE(config->useAdmob);
    EXPECT_TRUE(config->availableLanguages.empty());
    // An empty text, an array, a plain string and an object cut short: only a complete JSON object
    // gives a record.
    for (const char* text : {"", "[]", "\"x\"", "{\"partnerURL\": "})
        EXPECT_FALSE(LocalOndrixConfigProvider::ParseConfig(text)) << text;
}

TEST_F(ConfigTest, TheRecordIsReadOnceAndAFailedReadIsTriedAgain) {
    // Neither the missing file nor the array that follows may be remembered as the answer,
    // otherwise the good file written third would never be read.
    EXPECT_FALSE(provider.config()) << "no file yet";
    writeConfig("[1, 2]");
    EXPECT_FALSE(provider.config());
    writeConfig(kConfig);
    const auto first = provider.config();
    ASSERT_TRUE(first);
    writeConfig(R"({"partnerURL": "https://changed.example/"})");
    const auto second = provider.config();
    // The same pointer comes back, so the record was not parsed again and the changed file goes
    // unnoticed.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->partnerURL, "https://partner.example/");
}

TEST_F(ConfigTest, TheSecretComesFromTheDeploymentAndIsNeverLogged) {
    writeConfig(kConfig);
    ASSERT_TRUE(platform::writeFile(settings.file("deployment.json"),
                                    R"({"inLocoMediaAppSecret": "from-settings-file"})"));
    // Starts before both readings so that the log of each is searched.
    test::LogLines capture;
    {
        // A provider of its own, because the fixture's provider has to make its first reading
        // later, once the environment variable is set.
        LocalOndrixConfigProvider fromFile;
        fromFile.ondrixConfigPath = provider.ondrixConfigPath;
        EXPECT_EQ(fromFile.config()->inLocoMediaAppSecret, "from-settings-file");
    }
    setenv("POMTIK_SECRET_KEY", "from-environment", 1);
    EXPECT_EQ(provider.config()->inLocoMediaAppSecret, "from-environment")
        << "the environment wins over the settings file";
    const std::string log = capture.text();
    // Both secrets start with "from-", so one search finds either of them.
    EXPECT_EQ(log.find("from-"), std::string::npos) << log;
}

// Sets an environment variable (or clears it, for none) while it lives.
class EnvironmentValue {
  public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before the variable changes, because the text
        // getenv points to may be overwritten by setenv or unsetenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty old_ means the variable was not set at all, and it is then removed instead of being
    // set to an empty text. Objects for the same variable must end in the reverse order of their
    // creation, which nested scopes ensure.
    ~EnvironmentValue() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name has to outlive the object; the callers here pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(ConfigTest, WithoutASettingsFileNamedTheDeploymentsSettingsSitInTheAppsConfigFolder) {
    writeConfig(kConfig);
    const std::string inFolder = std::string(POMTIK_DATA_FOLDER_NAME) + "/deployment.json";
    // Makes a new provider on every call, since one provider would keep the secret from its first
    // reading and hide the later changes of the environment.
    const auto secretRead = [&] {
        LocalOndrixConfigProvider fresh;
        fresh.ondrixConfigPath = provider.ondrixConfigPath;
        return fresh.config()->inLocoMediaAppSecret;
    };
    // Takes away the path that SetUp gave, since a named settings file would keep the folder
    // search from being used.
    EnvironmentValue noFile("POMTIK_SETTINGS_FILE", nullptr);
    test::TempDir config;
    test::TempDir home;
    ASSERT_TRUE(platform::createDirectory(config.file(POMTIK_DATA_FOLDER_NAME)));
    ASSERT_TRUE(platform::writeFile(config.file(inFolder), R"({"inLocoMediaAppSecret": "xdg"})"));
    // The folder name is a literal that the compiler joins to ".config/", and both levels have to
    // be created here.
    ASSERT_TRUE(platform::createDirectory(home.file(".config/" POMTIK_DATA_FOLDER_NAME)));
    ASSERT_TRUE(platform::writeFile(home.file(".config/" + inFolder),
                                    R"({"inLocoMediaAppSecret": "home"})"));
    // Holds for the rest of the test, so both files can be found while XDG_CONFIG_HOME is set, and
    // "xdg" shows that this variable goes before HOME.
    EnvironmentValue homeFolder("HOME", home.str().c_str());
    {
        EnvironmentValue xdg("XDG_CONFIG_HOME", config.str().c_str());
        EXPECT_EQ(secretRead(), "xdg");
    }
    {
        EnvironmentValue relative("XDG_CONFIG_HOME", "relative/folder");
        EXPECT_EQ(secretRead(), "home") << "a relative configuration folder is not used";
    }
    // With the variable absent, the search uses ".config" under HOME, the same as for a relative
    // value.
    EnvironmentValue noXdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(secretRead(), "home");
}

TEST_F(ConfigTest, ThePackagedConfigurationHasBothAddressesAndNoSecret) {
    const auto text =
        platform::readFile(test::buildAssetsFolder() + "/ExternalAssets/ondrix_config.json");
    ASSERT_TRUE(text);
    // Searches the raw text, because config() drops a packaged secret and so could not show that
    // one is there.
    EXPECT_EQ(text->find("inLocoMediaAppSecret"), std::string::npos);
    // Replaces the temporary root from SetUp. The provider below keeps its own default path, so
    // this also checks that the path leads to the packaged file.
    platform::Resources::setRoot(test::buildAssetsFolder());
    LocalOndrixConfigProvider packaged;
    const auto config = packaged.config();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->partnerURL.starts_with("http"));
    EXPECT_TRUE(config->androidStoreURL.starts_with("http"));
    EXPECT_EQ(&OndrixConfigFactory::GetConfigProvider(),
              static_cast<IOndrixConfigProvider*>(&LocalOndrixConfigProvider::instance()));
}

}  // namespace
}  // namespace pomtik
