#pragma once
#include <array>
#include <string>

namespace pomtik {

// The only layer over the preference store. Nothing is cached: every read
// and write goes to the store, and the first read of a key on a fresh
// install writes its default.
class LocalStorageManager {
  public:
    // "pt", "es" or "en"; derived from the device language on first read,
    // and again (and stored) when the stored value is none of the three.
    static std::string appLanguage();
    static void setAppLanguage(const std::string& value);

    static bool backgroundMusicEnabled();
    static void setBackgroundMusicEnabled(bool on);
    static bool soundEffectsEnabled();
    static void setSoundEffectsEnabled(bool on);

    // The stored user record's JSON text; the record type lives with the
    // content layer, which reads and writes it through these. A first read
    // stores an empty record.
    static bool hasUserJson();
    static std::string userJson();
    static void setUserJson(const std::string& json);
    static constexpr const char* EMPTY_USER_JSON =
        R"({"availableColections":[],"favoriteEpisodes":[]})";

    // The wind-down timer's state; absent keys read as off, nothing used and
    // no day, and are not written by reading. A stored value out of its range
    // (minutes not one of WIND_DOWN_CHOICES, seconds outside a day, a day
    // that is no "YYYY-MM-DD") reads the same and is corrected in the store.
    static constexpr std::array<int, 4> WIND_DOWN_CHOICES{0, 15, 30, 60};
    static int windDownMinutes();
    static void setWindDownMinutes(int minutes);
    static int windDownUsedSeconds();
    static void setWindDownUsedSeconds(int seconds);
    static std::string windDownDay();
    static void setWindDownDay(const std::string& day);

    // Whether the intro has played to its end on an earlier start; absent
    // reads as not, and is not written by reading.
    static bool introSeen();
    static void setIntroSeen(bool seen);

    // Whether the family's reading is the voice chosen for a book (by its
    // bundle); absent reads as not, and is not written by reading. Choosing
    // Pomtik's narration again removes the key.
    static bool familyVoiceChosen(const std::string& bundle);
    static void setFamilyVoiceChosen(const std::string& bundle, bool chosen);

    // Reads every preference once, so a fresh install has all four keys
    // from its first start.
    static void writeDefaults();

    // The app code for a system language such as "pt_BR", "es" or "fr_FR".
    static std::string languageFromSystem(const std::string& systemLanguage);
    static bool isKnownLanguage(const std::string& code);

  private:
    static bool readFlag(const char* key);
    static int checkedInt(const char* key, bool (*valid)(int));
    static bool isDay(const std::string& text);
};

}  // namespace pomtik
