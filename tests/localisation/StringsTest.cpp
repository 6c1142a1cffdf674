#include "localisation/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pomtik {
namespace {

using StringEnum = Strings::StringEnum;

// Each test may point the language source elsewhere; put the shell's default back.
class StringsTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = Strings::languageSource; }
    void TearDown() override { Strings::languageSource = saved_; }

    void useLanguage(const std::string& code) {
        Strings::languageSource = [code] { return code; };
    }

  private:
    std::function<std::string()> saved_;
};

struct ExactText {
    StringEnum key;
    const char* language;
    const char* text;
};

TEST_F(StringsTest, TextsAreExactLetterForLetter) {
    const std::vector<ExactText> cases = {
        {StringEnum::videos, "pt", "Vídeos"},
        {StringEnum::videos, "es", "Videos"},
        {StringEnum::options, "pt", "Opções"},
        {StringEnum::options, "en", "Settings"},
        {StringEnum::background_music, "pt", "Música de Fundo"},
        {StringEnum::background_music, "es", "Música de fondo"},
        {StringEnum::share, "es", "Enviar a un amigo"},
        {StringEnum::spanish, "es", "Español"},
        {StringEnum::english, "pt", "Inglês"},
        {StringEnum::current_language, "pt", "Português"},
        {StringEnum::current_language, "es", "Español"},
        {StringEnum::current_language, "en", "English"},
        {StringEnum::no_connection_text, "es", "Verifica tu conexión y vuelve a intentarlo"},
        {StringEnum::hold_to_unlock, "es", "Mantén el cŕrculo presionado para destrabar"},
        {StringEnum::parental_text, "pt", "Para continuar, toque nos números:"},
        {StringEnum::three, "pt", "três"},
        {StringEnum::well_done, "pt", "Muito Bem\nAmiguinho!"},
        {StringEnum::well_done, "es", "¡Muy bien!"},
        {StringEnum::book3, "es", "La Gallina Dorada"},
        {StringEnum::book4, "es", "La Cigarra e la Hormiga"},
        {StringEnum::voice_over, "pt", "Narração"},
        {StringEnum::server_error, "pt",
         "Não foi possível realizar o download. Tente novamente mais tarde."},
        {StringEnum::privacy_policy, "es", "Politica de Privacidad"},
        {StringEnum::terms_of_use_title, "es", "Términos de uso"},
        {StringEnum::favorites_tutorial, "pt", "Toque duas vezes em\num vídeo para favoritar"},
        {StringEnum::favorites_tutorial, "en", "Double-click a video to bookmark"},
        {StringEnum::new_adventures, "es", "Nuevas aventuras de Pomtik y sus amigos"},
        {StringEnum::delete_local_content, "pt", "Deletar Conteúdo Local"},
        {StringEnum::delete_local_content, "es", "Borrar contenido"},
        {StringEnum::delete_local_content, "en", "Delete local content"},
    };
    for (const ExactText& c : cases) {
        EXPECT_EQ(Strings::GetTranslation(c.key, c.language), c.text)
            << "key " << static_cast<int>(c.key) << " in " << c.language;
    }
}

TEST_F(StringsTest, EveryCodeOtherThanPtAndEsGivesEnglish) {
    for (const char* code : {"fr", "", "de", "PT", "Es", "pt-BR", "es_ES", "en"}) {
        for (StringEnum key : Strings::keys()) {
            EXPECT_EQ(Strings::GetTranslation(key, code), Strings::GetTranslation(key, "en"))
                << "code \"" << code << "\", key " << static_cast<int>(key);
        }
    }
    EXPECT_EQ(Strings::GetTranslation(StringEnum::library, "fr"), "Library");
}

TEST_F(StringsTest, EveryKeyHasTextInEveryLanguage) {
    for (StringEnum key : Strings::keys()) {
        for (const char* code : {"pt", "es", "en"}) {
            EXPECT_FALSE(Strings::GetTranslation(key, code).empty())
                << "key " << static_cast<int>(key) << " in " << code;
        }
    }
}

TEST_F(StringsTest, KeysListEveryMemberOnceInDeclarationOrder) {
    const auto keys = Strings::keys();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), StringEnum::videos);
    EXPECT_EQ(keys.back(), StringEnum::new_adventures);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(keys[i]), i);
    }
}

TEST_F(StringsTest, SameTextInAllLanguagesWhereTheTableSaysSo) {
    for (StringEnum key :
         {StringEnum::ok, StringEnum::ops, StringEnum::app_name, StringEnum::autoplay}) {
        EXPECT_EQ(Strings::GetTranslation(key, "pt"), Strings::GetTranslation(key, "en"));
        EXPECT_EQ(Strings::GetTranslation(key, "es"), Strings::GetTranslation(key, "en"));
    }
    EXPECT_EQ(Strings::GetTranslation(StringEnum::app_name, "es"), "Pomtik");
}

TEST_F(StringsTest, ValueOutsideTheEnumerationGivesEmptyText) {
    const auto past = static_cast<StringEnum>(Strings::keys().size());
    EXPECT_EQ(Strings::GetTranslation(past, "pt"), "");
    EXPECT_EQ(Strings::GetTranslation(static_cast<StringEnum>(-1), "en"), "");
}

TEST_F(StringsTest, FollowsTheLanguageSourceAtEveryCall) {
    std::string language = "pt";
    Strings::languageSource = [&language] { return language; };
    EXPECT_EQ(Strings::GetTranslation(StringEnum::subtitles), "Legendas");
    language = "es";
    EXPECT_EQ(Strings::GetTranslation(StringEnum::subtitles), "Subtítulos");
    language = "fr";
    EXPECT_EQ(Strings::GetTranslation(StringEnum::subtitles), "Subtitles");
}

TEST_F(StringsTest, WithoutALanguageSourceTextsAreEnglish) {
    EXPECT_EQ(Strings::GetTranslation(StringEnum::songs), "Songs");  // the default source
    Strings::languageSource = nullptr;
    EXPECT_EQ(Strings::GetTranslation(StringEnum::songs), "Songs");
}

TEST_F(StringsTest, EachPropertyGivesItsOwnKeyInTheCurrentLanguage) {
    using Property = std::string (*)();
    const std::vector<std::pair<Property, StringEnum>> properties = {
        {&Strings::videos, StringEnum::videos},
        {&Strings::library, StringEnum::library},
        {&Strings::options, StringEnum::options},
        {&Strings::delete_local_content, StringEnum::delete_local_content},
        {&Strings::language, StringEnum::language},
        {&Strings::background_music, StringEnum::background_music},
        {&Strings::sound_effects, StringEnum::sound_effects},
        {&Strings::share, StringEnum::share},
        {&Strings::rate, StringEnum::rate},
        {&Strings::help_and_support, StringEnum::help_and_support},
        {&Strings::portuguese, StringEnum::portuguese},
        {&Strings::spanish, StringEnum::spanish},
        {&Strings::english, StringEnum::english},
        {&Strings::current_language, StringEnum::current_language},
        {&Strings::cancel, StringEnum::cancel},
        {&Strings::ok, StringEnum::ok},
        {&Strings::ops, StringEnum::ops},
        {&Strings::app_name, StringEnum::app_name},
        {&Strings::insufficient_storage_text, StringEnum::insufficient_storage_text},
        {&Strings::no_connection_text, StringEnum::no_connection_text},
        {&Strings::watching_now, StringEnum::watching_now},
        {&Strings::hold_to_unlock, StringEnum::hold_to_unlock},
        {&Strings::zero, StringEnum::zero},
        {&Strings::one, StringEnum::one},
        {&Strings::two, StringEnum::two},
        {&Strings::three, StringEnum::three},
        {&Strings::four, StringEnum::four},
        {&Strings::five, StringEnum::five},
        {&Strings::six, StringEnum::six},
        {&Strings::seven, StringEnum::seven},
        {&Strings::eight, StringEnum::eight},
        {&Strings::nine, StringEnum::nine},
        {&Strings::parental_text, StringEnum::parental_text},
        {&Strings::well_done, StringEnum::well_done},
        {&Strings::book1, StringEnum::book1},
        {&Strings::book2, StringEnum::book2},
        {&Strings::book3, StringEnum::book3},
        {&Strings::book4, StringEnum::book4},
        {&Strings::book5, StringEnum::book5},
        {&Strings::subtitles, StringEnum::subtitles},
        {&Strings::voice_over, StringEnum::voice_over},
        {&Strings::autoplay, StringEnum::autoplay},
        {&Strings::server_error, StringEnum::server_error},
        {&Strings::terms_of_use_title, StringEnum::terms_of_use_title},
        {&Strings::privacy_policy, StringEnum::privacy_policy},
        {&Strings::loading, StringEnum::loading},
        {&Strings::adventures, StringEnum::adventures},
        {&Strings::songs, StringEnum::songs},
        {&Strings::favorites, StringEnum::favorites},
        {&Strings::favorites_tutorial, StringEnum::favorites_tutorial},
        {&Strings::watch_now, StringEnum::watch_now},
        {&Strings::new_adventures, StringEnum::new_adventures},
    };
    EXPECT_EQ(properties.size(), Strings::keys().size());
    for (const char* code : {"pt", "es", "en"}) {
        useLanguage(code);
        for (const auto& [property, key] : properties) {
            EXPECT_EQ(property(), Strings::GetTranslation(key, code))
                << "key " << static_cast<int>(key) << " in " << code;
        }
    }
    useLanguage("pt");
    EXPECT_EQ(Strings::watching_now(), "Você está assistindo:");
    EXPECT_EQ(Strings::eight(), "oito");
}

}  // namespace
}  // namespace pomtik
