/*
 * Reads and writes the app's settings in the preference store, and repairs on reading what it
 * cannot use. Setters store what they are given unchecked, so the getters are where a bad value is
 * caught: an unknown language is chosen anew, a wind-down number becomes 0 and a malformed day is
 * deleted. Some getters also write a default when the key is absent, and `writeDefaults` relies on
 * that.
 */
#include "shell/LocalStorageManager.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/core/Log.h"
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

// "pt_BR" stops at the underscore and gives "pt", which is Portuguese. An empty string, or any
// language other than Spanish and Portuguese, gives English.
std::string LocalStorageManager::languageFromSystem(const std::string& system) {
    // The language part before any region ("pt_BR", "es-419"), in lower case.
    std::string lang;
    for (char c : system) {
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        // The cast to unsigned char is needed because `tolower` is undefined for negative values,
        // which a plain char can hold.
        lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (lang == "es")
        return Constants::Languages::SPANISH;
    if (lang == "pt")
        return Constants::Languages::PORTUGUESE;
    return Constants::Languages::ENGLISH;
}

bool LocalStorageManager::isKnownLanguage(const std::string& code) {
    return code == Constants::Languages::PORTUGUESE || code == Constants::Languages::SPANISH ||
           code == Constants::Languages::ENGLISH;
}

// A stored code the app does not know (another version's, a hand-edited
// store) would leave the scenes that pick content by language empty, so it
// is replaced the way a first start chooses.
std::string LocalStorageManager::appLanguage() {
    // Read before anything is written, to tell a first start, which picks a language silently,
    // from an unknown stored code, which is also logged.
    const bool stored = store().hasKey(Keys::LANGUAGE);
    std::string language = store().getString(Keys::LANGUAGE);
    if (stored && isKnownLanguage(language))
        return language;
    const std::string chosen = languageFromSystem(platform::Device::instance().systemLanguage());
    if (stored)
        platform::logLine(platform::LogLevel::warning, "preferences",
                          "The stored language is not one the app knows; it is now " + chosen);
    store().setString(Keys::LANGUAGE, chosen);
    return chosen;
}

void LocalStorageManager::setAppLanguage(const std::string& value) {
    store().setString(Keys::LANGUAGE, value);
}

// A flag never stored counts as on and is written as 1. Once stored, any value but 1 reads as off.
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
// Reading has a side effect: after this call `hasUserJson` is true even if no user was ever saved,
// so ask that first where the difference matters.
std::string LocalStorageManager::userJson() {
    if (!store().hasKey(Keys::USER_JSON))
        store().setString(Keys::USER_JSON, EMPTY_USER_JSON);
    return store().getString(Keys::USER_JSON);
}
void LocalStorageManager::setUserJson(const std::string& json) {
    store().setString(Keys::USER_JSON, json);
}

// A wind-down value out of its range reads as nothing set, and the store is
// corrected to say so; an absent one is not written.
int LocalStorageManager::checkedInt(const char* key, bool (*valid)(int)) {
    if (!store().hasKey(key))
        return 0;
    constexpr int kNotAnInt = std::numeric_limits<int>::min();
    // The key exists at this point, so the fallback stands for a value that cannot be read as an
    // int. The lowest int serves as that mark and is refused even if it was really stored.
    const int value = store().getInt(key, kNotAnInt);
    if (value != kNotAnInt && valid(value))
        return value;
    platform::logLine(platform::LogLevel::warning, "preferences",
                      std::string("The stored ") + key + " is out of its range; it is now 0");
    store().setInt(key, 0);
    return 0;
}

int LocalStorageManager::windDownMinutes() {
    // `checkedInt` takes a plain function pointer, so this lambda cannot capture anything.
    return checkedInt(Keys::WIND_DOWN_MINUTES, [](int minutes) {
        return std::find(WIND_DOWN_CHOICES.begin(), WIND_DOWN_CHOICES.end(), minutes) !=
               WIND_DOWN_CHOICES.end();
    });
}
void LocalStorageManager::setWindDownMinutes(int minutes) {
    store().setInt(Keys::WIND_DOWN_MINUTES, minutes);
}
int LocalStorageManager::windDownUsedSeconds() {
    // Both ends are allowed: 0 and 86400, a whole day. A stored -5 is logged, overwritten with 0
    // and returned as 0.
    return checkedInt(Keys::WIND_DOWN_USED_SECONDS,
                      [](int seconds) { return seconds >= 0 && seconds <= 24 * 60 * 60; });
}
void LocalStorageManager::setWindDownUsedSeconds(int seconds) {
    store().setInt(Keys::WIND_DOWN_USED_SECONDS, seconds);
}
std::string LocalStorageManager::windDownDay() {
    if (!store().hasKey(Keys::WIND_DOWN_DAY))
        return {};
    // The fallback "?" can never pass `isDay`, so a value that yields it is removed like any other
    // malformed day.
    const std::string day = store().getString(Keys::WIND_DOWN_DAY, "?");
    if (isDay(day))
        return day;
    platform::logLine(platform::LogLevel::warning, "preferences",
                      "The stored wind-down day is not a date; it is removed");
    store().deleteKey(Keys::WIND_DOWN_DAY);
    return {};
}
void LocalStorageManager::setWindDownDay(const std::string& day) {
    store().setString(Keys::WIND_DOWN_DAY, day);
}

// Unlike `readFlag`, an absent key means no here, and reading does not write it.
bool LocalStorageManager::introSeen() {
    return store().getInt(Keys::INTRO_SEEN, 0) == 1;
}
void LocalStorageManager::setIntroSeen(bool seen) {
    store().setInt(Keys::INTRO_SEEN, seen ? 1 : 0);
}

bool LocalStorageManager::familyVoiceChosen(const std::string& bundle) {
    return store().getInt(Keys::FAMILY_VOICE_PREFIX + bundle, 0) == 1;
}
void LocalStorageManager::setFamilyVoiceChosen(const std::string& bundle, bool chosen) {
    const std::string key = Keys::FAMILY_VOICE_PREFIX + bundle;
    // Absent already reads as not chosen, so the key is deleted and the store keeps entries only
    // for books with the family's voice chosen.
    if (chosen)
        store().setInt(key, 1);
    else
        store().deleteKey(key);
}

// "YYYY-MM-DD", as the wind-down timer writes it.
bool LocalStorageManager::isDay(const std::string& text) {
    // Only the shape is checked: ten characters, dashes at indexes 4 and 7, digits elsewhere.
    // "0000-99-99" passes, "2000-1-1" fails on its length.
    if (text.size() != 10)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// The getters are called for what they write, and their results are dropped. The wind-down, intro
// and family voice keys are left out because their getters treat an absent key as not set.
void LocalStorageManager::writeDefaults() {
    appLanguage();
    backgroundMusicEnabled();
    soundEffectsEnabled();
    userJson();
}

}  // namespace pomtik
