/*
 * Turns packaged JSON text into a configuration record and adds one secret found outside the
 * package. config() reads the text, ParseConfig copies the known keys, and DeploymentSecret looks
 * in the environment first and then in a settings file. The finished record is kept and shared, so
 * a change to the environment or the settings file after a successful read has no effect on it.
 */
#include "content/LocalOndrixConfigProvider.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "content/OndrixConfigFactory.h"
#include "platform/core/Services.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"

namespace pomtik {
namespace {

using nlohmann::json;

// A missing key or a value of another type leaves the field as it was, so a number under
// "flurryID" keeps the empty default instead of making get throw.
void readString(const json& object, const char* key, std::string& field) {
    if (auto it = object.find(key); it != object.end() && it->is_string())
        field = it->get<std::string>();
}

void readBool(const json& object, const char* key, bool& field) {
    if (auto it = object.find(key); it != object.end() && it->is_boolean())
        field = it->get<bool>();
}

// The deployment's settings live in the app's own folder of the user's
// configuration folder, named as its data folder is.
std::string settingsFilePath() {
    // A variable that is set but empty counts as unset, here and for HOME.
    if (const char* file = std::getenv("POMTIK_SETTINGS_FILE"); file && *file)
        return file;
    const std::string inConfigFolder =
        platform::pathJoin(POMTIK_DATA_FOLDER_NAME, "deployment.json");
    // Only an absolute path is taken; a relative one such as "conf" falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return platform::pathJoin(xdg, inConfigFolder);
    // Without a usable HOME the path starts from the working directory.
    const char* home = std::getenv("HOME");
    return platform::pathJoin(platform::pathJoin(home && *home ? home : ".", ".config"),
                              inConfigFolder);
}

}  // namespace

LocalOndrixConfigProvider& LocalOndrixConfigProvider::instance() {
    return platform::service<LocalOndrixConfigProvider>();
}

IOndrixConfigProvider& OndrixConfigFactory::GetConfigProvider() {
    return LocalOndrixConfigProvider::instance();
}

std::shared_ptr<OndrixConfig> LocalOndrixConfigProvider::config() {
    if (config_)
        return config_;
    const auto text = platform::Resources::readText(ondrixConfigPath);
    // A failed read or parse leaves config_ null, so the next call tries again.
    if (!text)
        return nullptr;
    config_ = ParseConfig(*text);
    if (config_) {
        // Without a deployment secret the field stays empty, since ParseConfig never fills it.
        if (auto secret = DeploymentSecret())
            config_->inLocoMediaAppSecret = std::move(*secret);
    }
    return config_;
}

std::shared_ptr<OndrixConfig> LocalOndrixConfigProvider::ParseConfig(std::string_view text) {
    // The false turns exceptions off: bad JSON comes back as a discarded value, tested below.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return nullptr;
    auto config = std::make_shared<OndrixConfig>();
    readString(object, "moreAppsURLPrefix", config->moreAppsURLPrefix);
    readString(object, "flurryID", config->flurryID);
    readString(object, "adjustAppToken", config->adjustAppToken);
    readString(object, "adjustEventToken", config->adjustEventToken);
    readString(object, "partnerURL", config->partnerURL);
    readBool(object, "hasIntro", config->hasIntro);
    readString(object, "androidStoreURL", config->androidStoreURL);
    readString(object, "iosStoreURL", config->iosStoreURL);
    readString(object, "admobID", config->admobID);
    readString(object, "admobAppID", config->admobAppID);
    readBool(object, "useAdmob", config->useAdmob);
    readString(object, "inLocoMediaAppID", config->inLocoMediaAppID);
    readString(object, "chromecastID", config->chromecastID);
    // Entries that are not strings are skipped and the rest keep their order: ["en", 3, "pt"]
    // gives en, pt.
    if (auto it = object.find("availableLanguages"); it != object.end() && it->is_array()) {
        for (const auto& language : *it) {
            if (language.is_string())
                config->availableLanguages.push_back(language.get<std::string>());
        }
    }
    readString(object, "adColonyAppId", config->adColonyAppId);
    readString(object, "adColonyZoneId", config->iadColonyZoneIdd);
    return config;
}

std::optional<std::string> LocalOndrixConfigProvider::DeploymentSecret() {
    if (const char* value = std::getenv("POMTIK_SECRET_KEY"); value && *value)
        return std::string(value);
    const auto text = platform::readFile(settingsFilePath());
    if (!text)
        return std::nullopt;
    const json settings = json::parse(*text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object())
        return std::nullopt;
    std::string secret;
    readString(settings, "inLocoMediaAppSecret", secret);
    // A member that is absent, not a string or empty ends up here, and all three count as no
    // secret.
    if (secret.empty())
        return std::nullopt;
    return secret;
}

}  // namespace pomtik
