#include "shell/LocalStorageManager.h"

#include <cctype>

#include "platform/device/Device.h"
#include "platform/io/PreferenceStore.h"
#include "shell/Constants.h"

namespace pomtik {

using Keys = Constants::Preferences;

namespace {
platform::PreferenceStore& store() {
    return platform::PreferenceStore::instance();
}
}  // namespace

std::string LocalStorageManager::languageFromSystem(const std::string& system) {
    // The language part before any region ("pt_BR", "es-419"), in lower case.
    std::string lang;
    for (char c : system) {
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (lang == "es")
        return Constants::Languages::SPANISH;
    if (lang == "pt")
        return Constants::Languages::PORTUGUESE;
    return Constants::Languages::ENGLISH;
}

std::string LocalStorageManager::appLanguage() {
    if (!store().hasKey(Keys::LANGUAGE))
        store().setString(Keys::LANGUAGE,
                          languageFromSystem(platform::Device::instance().systemLanguage()));
    return store().getString(Keys::LANGUAGE);
}

void LocalStorageManager::setAppLanguage(const std::string& value) {
    store().setString(Keys::LANGUAGE, value);
}

bool LocalStorageManager::readFlag(const char* key) {
    if (!store().hasKey(key))
        store().setInt(key, 1);
    return store().getInt(key) == 1;
}

bool LocalStorageManager::backgroundMusicEnabled() {
    return readFlag(Keys::BG_MUSIC);
}
void LocalStorageManager::setBackgroundMusicEnabled(bool on) {
    store().setInt(Keys::BG_MUSIC, on ? 1 : 0);
}
bool LocalStorageManager::soundEffectsEnabled() {
    return readFlag(Keys::SOUND_EFFECTS);
}
void LocalStorageManager::setSoundEffectsEnabled(bool on) {
    store().setInt(Keys::SOUND_EFFECTS, on ? 1 : 0);
}

bool LocalStorageManager::hasUserJson() {
    return store().hasKey(Keys::USER_JSON);
}
std::string LocalStorageManager::userJson() {
    if (!store().hasKey(Keys::USER_JSON))
        store().setString(Keys::USER_JSON, EMPTY_USER_JSON);
    return store().getString(Keys::USER_JSON);
}
void LocalStorageManager::setUserJson(const std::string& json) {
    store().setString(Keys::USER_JSON, json);
}

int LocalStorageManager::windDownMinutes() {
    return store().getInt(Keys::WIND_DOWN_MINUTES, 0);
}
void LocalStorageManager::setWindDownMinutes(int minutes) {
    store().setInt(Keys::WIND_DOWN_MINUTES, minutes);
}
int LocalStorageManager::windDownUsedSeconds() {
    return store().getInt(Keys::WIND_DOWN_USED_SECONDS, 0);
}
void LocalStorageManager::setWindDownUsedSeconds(int seconds) {
    store().setInt(Keys::WIND_DOWN_USED_SECONDS, seconds);
}
std::string LocalStorageManager::windDownDay() {
    return store().getString(Keys::WIND_DOWN_DAY);
}
void LocalStorageManager::setWindDownDay(const std::string& day) {
    store().setString(Keys::WIND_DOWN_DAY, day);
}

bool LocalStorageManager::introSeen() {
    return store().getInt(Keys::INTRO_SEEN, 0) == 1;
}
void LocalStorageManager::setIntroSeen(bool seen) {
    store().setInt(Keys::INTRO_SEEN, seen ? 1 : 0);
}

void LocalStorageManager::writeDefaults() {
    appLanguage();
    backgroundMusicEnabled();
    soundEffectsEnabled();
    userJson();
}

}  // namespace pomtik
