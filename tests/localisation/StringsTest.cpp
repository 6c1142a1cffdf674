/*
 * Checks the app's texts in Portuguese, Spanish and English against a table of expected strings. A
 * text can be looked up in two ways, and the tests cover both: with a language code passed in, or
 * with the code that Strings::languageSource returns at the time of the call. That source is
 * static state shared by all lookups without a code, so a test that depends on a language sets it,
 * or the app's language, before it reads. Where a test compares two lookups with each other, the
 * exact wording rests on the table test and on a few literals.
 */
#include "localisation/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

using StringEnum = Strings::StringEnum;

// Each test may pin the language source; the next one starts with the app's.
class StringsTest : public ::testing::Test {
  protected:
    // The lambda holds its own copy of the code. Callers pass literals such as "pt", which become
    // a temporary string that is gone once this call returns, while the source is asked later, at
    // each lookup.
    void useLanguage(const std::string& code) {
        Strings::languageSource = [code] { return code; };
    }
};

// One key with its expected texts. The rows below fill the fields by position, and the three texts
// have the same type, so reordering pt, es and en here would still compile and would compare each
// language with the wrong column.
struct Row {
    StringEnum key;
    const char* pt;
    const char* es;
    const char* en;
};

// The whole table, letter for letter; "\n" is a line break inside the text.
const Row kTable[] = {
    // clang-format off
        {StringEnum::videos, "Vídeos", "Videos", "Videos"},
        {StringEnum::library, "Biblioteca", "Biblioteca", "Library"},
        {StringEnum::options, "Opções", "Opciones", "Settings"},
        {StringEnum::delete_local_content, "Deletar Conteúdo Local", "Borrar contenido", "Delete local content"},
        {StringEnum::language, "Idioma", "Idioma", "Language"},
        {StringEnum::background_music, "Música de Fundo", "Música de fondo", "Background Music"},
        {StringEnum::sound_effects, "Efeitos Sonoros", "Efectos de sonido", "Sound Effects"},
        {StringEnum::share, "Compartilhar", "Enviar a un amigo", "Share"},
        {StringEnum::rate, "Avaliar", "Calificar el app", "Rate"},
        {StringEnum::help_and_support, "Ajuda e Suporte", "Ayuda y soporte", "Help and Support"},
        {StringEnum::portuguese, "Português", "Portugués", "Portuguese"},
        {StringEnum::spanish, "Espanhol", "Español", "Spanish"},
        {StringEnum::english, "Inglês", "Inglés", "English"},
        {StringEnum::current_language, "Português", "Español", "English"},
        {StringEnum::cancel, "Cancelar", "Cancelar", "Cancel"},
        {StringEnum::ok, "Ok", "Ok", "Ok"},
        {StringEnum::ops, "Ops...", "Ops...", "Ops..."},
        {StringEnum::app_name, "Pomtik", "Pomtik", "Pomtik"},
        {StringEnum::insufficient_storage_text, "Falha no download. Armazenamento insuficiente.", "Error en la descarga. No hay suficiente espacio.", "Download failed. Not enough space."},
        {StringEnum::no_connection_text, "Verifique sua conexão e tente novamente", "Verifica tu conexión y vuelve a intentarlo", "Verify your connection and try again"},
        {StringEnum::watching_now, "Você está assistindo:", "Estás viendo:", "Watching now:"},
        {StringEnum::hold_to_unlock, "Mantenha o botão pressionado para destravar", "Mantén el cŕrculo presionado para destrabar", "Keep pressed to unlock"},
        {StringEnum::zero, "zero", "cero", "zero"},
        {StringEnum::one, "um", "uno", "one"},
        {StringEnum::two, "dois", "dos", "two"},
        {StringEnum::three, "três", "tres", "three"},
        {StringEnum::four, "quatro", "cuatro", "four"},
        {StringEnum::five, "cinco", "cinco", "five"},
        {StringEnum::six, "seis", "seis", "six"},
        {StringEnum::seven, "sete", "siete", "seven"},
        {StringEnum::eight, "oito", "ocho", "eight"},
        {StringEnum::nine, "nove", "nueve", "nine"},
        {StringEnum::parental_text, "Para continuar, toque nos números:", "Para continuar, pulse los números", "To proceed, tap the following numbers"},
        {StringEnum::well_done, "Muito Bem\nAmiguinho!", "¡Muy bien!", "Well Done!"},
        {StringEnum::book1, "Os 3 Porquinhos", "Los 3 Cerditos", "The 3 Little Pigs"},
        {StringEnum::book2, "Chapeuzinho Vermelho", "Caperucita Roja", "Little Red Riding Hood"},
        {StringEnum::book3, "A Galinha Ruiva", "La Gallina Dorada", "The Ginger Hen"},
        {StringEnum::book4, "A Cigarra e a Formiga", "La Cigarra e la Hormiga", "The Grasshopper and the Ant"},
        {StringEnum::book5, "O Patinho Feio", "El Patito Feo", "The Ugly Duckling"},
        {StringEnum::subtitles, "Legendas", "Subtítulos", "Subtitles"},
        {StringEnum::voice_over, "Narração", "Narración", "Voice-over"},
        {StringEnum::autoplay, "Auto-Play", "Auto-Play", "Auto-Play"},
        {StringEnum::server_error, "Não foi possível realizar o download. Tente novamente mais tarde.", "No se puede descargar. Intenta nuevamente más tarde.", "Unable to download. Try again later."},
        {StringEnum::terms_of_use_title, "Termos de uso", "Términos de uso", "Terms of use"},
        {StringEnum::privacy_policy, "Política de Privacidade", "Politica de Privacidad", "Privacy Policy"},
        {StringEnum::loading, "Carregando...", "Cargando...", "Loading..."},
        {StringEnum::adventures, "Aventuras", "Aventuras", "Adventures"},
        {StringEnum::songs, "Músicas", "Canciones", "Songs"},
        {StringEnum::favorites, "Favoritos", "Favoritos", "Favorites"},
        {StringEnum::favorites_tutorial, "Toque duas vezes em\num vídeo para favoritar", "Haga doble clic en\nun video para marcar", "Double-click a video to bookmark"},
        {StringEnum::watch_now, "Assista agora", "Ver ahora", "Watch now"},
        {StringEnum::new_adventures, "Novas aventuras de Pomtik e sua turma", "Nuevas aventuras de Pomtik y sus amigos", "New adventures of Pomtik and his friends"},
    // clang-format on
};

// Looks up the table's rows with explicit codes, so the language source plays no part. The
// comparison is by characters, so accents, punctuation and line breaks count as much as letters.
TEST_F(StringsTest, EveryKeyInEveryLanguageIsExactLetterForLetter) {
    // A key added to the enumeration needs a row in the table as well. The assertion stops the
    // test when the counts differ, before a partial table can pass for a complete one.
    ASSERT_EQ(std::size(kTable), Strings::keys().size());
    for (const Row& row : kTable) {
        // The number printed on failure is the key's place in declaration order, counting from
        // videos at 0.
        EXPECT_EQ(Strings::GetTranslation(row.key, "pt"), row.pt) << static_cast<int>(row.key);
        EXPECT_EQ(Strings::GetTranslation(row.key, "es"), row.es) << static_cast<int>(row.key);
        EXPECT_EQ(Strings::GetTranslation(row.key, "en"), row.en) << static_cast<int>(row.key);
        // Codes without a column fall back to the English text. For library, "fr" must give
        // "Library", not an empty text and not the text of the current language.
        for (const char* other : {"fr", "zh", ""}) {
            EXPECT_EQ(Strings::GetTranslation(row.key, other), row.en) << static_cast<int>(row.key);
        }
    }
}

// Codes are matched exactly: capitals ("PT", "Es") and region suffixes ("pt-BR", "es_ES") count as
// unknown and give English. A device locale therefore has to be cut down to "pt" or "es" before it
// gets here; TextsFollowTheAppsLanguageState shows that a device set to "pt_BR" does end up with
// Portuguese.
TEST_F(StringsTest, EveryCodeOtherThanPtAndEsGivesEnglish) {
    for (const char* code : {"fr", "", "de", "PT", "Es", "pt-BR", "es_ES", "en"}) {
        for (StringEnum key : Strings::keys()) {
            EXPECT_EQ(Strings::GetTranslation(key, code), Strings::GetTranslation(key, "en"))
                << "code \"" << code << "\", key " << static_cast<int>(key);
        }
    }
    // The loop compares two results of the same function and would pass if both were wrong in the
    // same way. This literal ties the fallback to real English wording.
    EXPECT_EQ(Strings::GetTranslation(StringEnum::library, "fr"), "Library");
}

// Walks keys() instead of the table, so it covers a new key even before the key has a row. An
// empty text is also what a value outside the enumeration gives, so an empty result here would
// mean a key the lookup does not know.
TEST_F(StringsTest, EveryKeyHasTextInEveryLanguage) {
    for (StringEnum key : Strings::keys()) {
        for (const char* code : {"pt", "es", "en"}) {
            EXPECT_FALSE(Strings::GetTranslation(key, code).empty())
                << "key " << static_cast<int>(key) << " in " << code;
        }
    }
}

// First member, last member and value equal to index together show that the values run from 0
// without gaps or repeats. ValueOutsideTheEnumerationGivesEmptyText depends on this when it takes
// the size as the first value past the end. Adding a member before videos or after new_adventures
// means changing the two ends named here.
TEST_F(StringsTest, KeysListEveryMemberOnceInDeclarationOrder) {
    const auto keys = Strings::keys();
    // Has to stop the test, because front() and back() on an empty list are undefined.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), StringEnum::videos);
    EXPECT_EQ(keys.back(), StringEnum::new_adventures);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(keys[i]), i);
    }
}

// These keys are meant to read alike everywhere, so a translation slipped into one language fails
// here.
TEST_F(StringsTest, SameTextInAllLanguagesWhereTheTableSaysSo) {
    for (StringEnum key :
         {StringEnum::ok, StringEnum::ops, StringEnum::app_name, StringEnum::autoplay}) {
        EXPECT_EQ(Strings::GetTranslation(key, "pt"), Strings::GetTranslation(key, "en"));
        EXPECT_EQ(Strings::GetTranslation(key, "es"), Strings::GetTranslation(key, "en"));
    }
    // The loop shows that the languages agree with each other; this shows what they agree on.
    EXPECT_EQ(Strings::GetTranslation(StringEnum::app_name, "es"), "Pomtik");
}

// The English fallback is for unknown codes, not for unknown keys: a value that names no key gives
// an empty text in whatever language is asked for. With n keys the valid values are 0 to n - 1, so
// n is the nearest one outside, and -1 names no key either.
TEST_F(StringsTest, ValueOutsideTheEnumerationGivesEmptyText) {
    const auto past = static_cast<StringEnum>(Strings::keys().size());
    EXPECT_EQ(Strings::GetTranslation(past, "pt"), "");
    EXPECT_EQ(Strings::GetTranslation(static_cast<StringEnum>(-1), "en"), "");
}

// The lambda refers to the local variable, so assigning to it changes the answer without
// installing a new source. A lookup that kept the first code, or the first text for a key, would
// still say "Legendas" at the second check.
TEST_F(StringsTest, FollowsTheLanguageSourceAtEveryCall) {
    std::string language = "pt";
    Strings::languageSource = [&language] { return language; };
    EXPECT_EQ(Strings::GetTranslation(StringEnum::subtitles), "Legendas");
    language = "es";
    EXPECT_EQ(Strings::GetTranslation(StringEnum::subtitles), "Subtítulos");
    language = "fr";
    EXPECT_EQ(Strings::GetTranslation(StringEnum::subtitles), "Subtitles");
}

// Leaves the language source unpinned, since a pinned one would answer in place of the app's own
// state. The texts are read both through GetTranslation and through a property, which must see the
// same change.
TEST_F(StringsTest, TextsFollowTheAppsLanguageState) {
    test::Harness::Options device;
    device.systemLanguage = "pt_BR";
    test::Harness harness(device);
    EXPECT_EQ(Strings::GetTranslation(StringEnum::songs), "Músicas");  // from the device
    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(Strings::songs(), "Canciones");
    ProjectManager::setCurrentLanguage("en");
    EXPECT_EQ(Strings::GetTranslation(StringEnum::songs), "Songs");
}

// With the source set to null there is nothing to ask, so the lookup must notice that before
// calling it. The result is the same English text that an unknown code gives.
TEST_F(StringsTest, WithoutALanguageSourceTextsAreEnglish) {
    Strings::languageSource = nullptr;
    EXPECT_EQ(Strings::GetTranslation(StringEnum::songs), "Songs");
}

// Guards against a property wired to a neighbour's key, an easy slip among so many functions of
// one shape.
TEST_F(StringsTest, EachPropertyGivesItsOwnKeyInTheCurrentLanguage) {
    using Property = std::string (*)();
    // Pairs each property with the key it must read. A new key needs its pair here, which the size
    // check below enforces.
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
    // One language would not tell all keys apart. In Portuguese, portuguese and current_language
    // both read "Português", so swapping them would go unseen; in Spanish they are "Portugués" and
    // "Español", and the swap shows.
    for (const char* code : {"pt", "es", "en"}) {
        useLanguage(code);
        for (const auto& [property, key] : properties) {
            // The left side finds its language through the source set by useLanguage, the right
            // side is given the code, so this also checks that both ways agree.
            EXPECT_EQ(property(), Strings::GetTranslation(key, code))
                << "key " << static_cast<int>(key) << " in " << code;
        }
    }
    // Two literals at the end, because the loop compares Strings with itself.
    useLanguage("pt");
    EXPECT_EQ(Strings::watching_now(), "Você está assistindo:");
    EXPECT_EQ(Strings::eight(), "oito");
}

}  // namespace
}  // namespace pomtik
