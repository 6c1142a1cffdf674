#pragma once
#include <string>

namespace pomtik {

// Preference keys, language codes and the addresses of outside pages. The
// hosts are build settings; the paths are fixed.
class Constants {
  public:
    struct Languages {
        static constexpr const char* PORTUGUESE = "pt";
        static constexpr const char* SPANISH = "es";
        static constexpr const char* ENGLISH = "en";
    };
    struct Preferences {
        static constexpr const char* LANGUAGE = "language";
        static constexpr const char* BG_MUSIC = "bg_music";
        static constexpr const char* SOUND_EFFECTS = "sound_effects";
        static constexpr const char* USER_JSON = "user_json";
        // The wind-down timer: the parent's choice in minutes (0 is off), the
        // whole seconds of it used, and the local day they were used on.
        static constexpr const char* WIND_DOWN_MINUTES = "wind_down_minutes";
        static constexpr const char* WIND_DOWN_USED_SECONDS = "wind_down_used_seconds";
        static constexpr const char* WIND_DOWN_DAY = "wind_down_day";
        // 1 once the intro has played to its end: later starts may cut it short.
        static constexpr const char* INTRO_SEEN = "intro_seen";
        // Followed by a book's bundle: 1 while the family's reading is the
        // voice chosen for that book.
        static constexpr const char* FAMILY_VOICE_PREFIX = "family_voice_";
    };
    struct App {
        static const std::string HELP_URL;
        static const std::string NIMBET_URL;
        static const std::string PRIVACE_POLICY_URL_PT;
        static const std::string PRIVACE_POLICY_URL_ES;
        static const std::string PRIVACE_POLICY_URL_EN;
        static const std::string TDU_URL_PT;
        static const std::string TDU_URL_ES;
        static const std::string TDU_URL_EN;
    };

    // The terms-of-use and privacy pages for the current language.
    static std::string GetTDUUrl();
    static std::string GetPrivacyUrl();
};

}  // namespace pomtik
