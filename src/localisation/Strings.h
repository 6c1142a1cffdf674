#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pomtik {

// The texts of the app's own interface, each in Portuguese, Spanish and English.
// They are compiled in: there is no language file to go missing or out of date.
class Strings {
  public:
    // Scenes record these keys; the numbering only has to hold within one build.
    enum class StringEnum {
        videos,
        library,
        options,
        delete_local_content,
        language,
        background_music,
        sound_effects,
        share,
        rate,
        help_and_support,
        portuguese,
        spanish,
        english,
        current_language,
        cancel,
        ok,
        ops,
        app_name,
        insufficient_storage_text,
        no_connection_text,
        watching_now,
        hold_to_unlock,
        zero,
        one,
        two,
        three,
        four,
        five,
        six,
        seven,
        eight,
        nine,
        parental_text,
        well_done,
        book1,
        book2,
        book3,
        book4,
        book5,
        subtitles,
        voice_over,
        autoplay,
        server_error,
        terms_of_use_title,
        privacy_policy,
        loading,
        adventures,
        songs,
        favorites,
        favorites_tutorial,
        watch_now,
        new_adventures
    };

    // Gives the current language code: the app's language state, unless a test
    // pins a language. Left empty, texts come out in English.
    static std::function<std::string()> languageSource;

    // The text of `key` in the current language, read afresh at every call so a
    // text fetched right after a language change is already in the new language.
    static std::string GetTranslation(StringEnum key);

    // The text of `key` in `language`: "pt" and "es" have their own texts, every
    // other code gets English. A value outside the enumeration gives "".
    static std::string GetTranslation(StringEnum key, std::string_view language);

    // Every key, in declaration order.
    static std::span<const StringEnum> keys();

    // One read-only property per key, in the current language.
    static std::string videos();
    static std::string library();
    static std::string options();
    static std::string delete_local_content();
    static std::string language();
    static std::string background_music();
    static std::string sound_effects();
    static std::string share();
    static std::string rate();
    static std::string help_and_support();
    static std::string portuguese();
    static std::string spanish();
    static std::string english();
    static std::string current_language();
    static std::string cancel();
    static std::string ok();
    static std::string ops();
    static std::string app_name();
    static std::string insufficient_storage_text();
    static std::string no_connection_text();
    static std::string watching_now();
    static std::string hold_to_unlock();
    static std::string zero();
    static std::string one();
    static std::string two();
    static std::string three();
    static std::string four();
    static std::string five();
    static std::string six();
    static std::string seven();
    static std::string eight();
    static std::string nine();
    static std::string parental_text();
    static std::string well_done();
    static std::string book1();
    static std::string book2();
    static std::string book3();
    static std::string book4();
    static std::string book5();
    static std::string subtitles();
    static std::string voice_over();
    static std::string autoplay();
    static std::string server_error();
    static std::string terms_of_use_title();
    static std::string privacy_policy();
    static std::string loading();
    static std::string adventures();
    static std::string songs();
    static std::string favorites();
    static std::string favorites_tutorial();
    static std::string watch_now();
    static std::string new_adventures();
};

}  // namespace pomtik
