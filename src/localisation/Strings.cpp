/*
 * Looks up the app's interface texts in a compiled-in table with a Portuguese, a Spanish and an
 * English text per key. A named accessor passes its key to the one-argument GetTranslation, which
 * asks languageSource for the language code and hands both to the two-argument form. There the
 * key's number picks the row and the code picks the column. Nothing is searched or cached, so the
 * rows must follow the enumeration, which a build-time check enforces.
 */
#include "localisation/Strings.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "platform/core/Services.h"
#include "shell/ProjectManager.h"

namespace pomtik {

namespace {

using StringEnum = Strings::StringEnum;

// The views point at string literals, which live as long as the program. Rows are filled by
// position and the three columns share one type, so swapped texts would still compile and show in
// the wrong language.
struct Entry {
    StringEnum key;
    std::string_view pt;
    std::string_view es;
    std::string_view en;
};

// Rows in declaration order, so a key's row is found by its value.
constexpr Entry kEntries[] = {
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

// Compares each row's key number with its position. If the row of library were dropped, options,
// number 2, would sit at position 1 and the result would be false.
constexpr bool rowsFollowDeclarationOrder() {
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        if (static_cast<std::size_t>(kEntries[i].key) != i) {
            return false;
        }
    }
    // The loop can't see rows missing from the end: without the last row the others still match,
    // but the last key would be watch_now. A key declared after new_adventures has to be named
    // here instead.
    return std::size(kEntries) > 0 &&
           kEntries[std::size(kEntries) - 1].key == StringEnum::new_adventures;
}
// GetTranslation never looks at the key stored in a row, so a misplaced row would give another
// key's text at run time; here it stops the build.
static_assert(rowsFollowDeclarationOrder(), "every key needs its row, in declaration order");

// Takes the keys from the rows, so the list needs no upkeep of its own when a key is added.
constexpr std::array<StringEnum, std::size(kEntries)> allKeys() {
    std::array<StringEnum, std::size(kEntries)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = kEntries[i].key;
    }
    return keys;
}
// Has static storage, so the view that keys() hands out stays valid for the whole run.
constexpr std::array kKeys = allKeys();

}  // namespace

// Holds the function and not its result, so a language change is seen at the next lookup.
// Assigning another function redirects every named accessor too.
std::function<std::string()> Strings::languageSource = ProjectManager::currentLanguage;
// The step points languageSource back at the app's language, so a language pinned by a test
// doesn't outlast the reset.
static const platform::ResetStep appLanguage([] {
    Strings::languageSource = ProjectManager::currentLanguage;
});

std::string Strings::GetTranslation(StringEnum key) {
    // Calling an empty std::function would throw, so that case passes a default string, which
    // matches neither language code below. The temporary string lives until the call returns, long
    // enough for the view on it.
    return GetTranslation(key, languageSource ? languageSource() : std::string());
}

// Codes are matched exactly, so "PT" or "pt-BR" gets English. For options and "es", row 2 is
// picked and "Opciones" comes back as a string the caller owns.
std::string Strings::GetTranslation(StringEnum key, std::string_view language) {
    // The unsigned cast turns a negative number into a huge one, so the single comparison below
    // catches values out of range on both sides.
    const auto index = static_cast<std::size_t>(key);
    if (index >= std::size(kEntries)) {
        return {};
    }
    const Entry& entry = kEntries[index];
    if (language == "pt") {
        return std::string(entry.pt);
    }
    if (language == "es") {
        return std::string(entry.es);
    }
    return std::string(entry.en);
}

std::span<const StringEnum> Strings::keys() {
    return kKeys;
}

// Like the accessors after it, this does a fresh lookup and returns a copy. A text already on
// screen stays in the old language until it is fetched again.
std::string Strings::videos() {
    return GetTranslation(StringEnum::videos);
}
std::string Strings::library() {
    return GetTranslation(StringEnum::library);
}
std::string Strings::options() {
    return GetTranslation(StringEnum::options);
}
std::string Strings::delete_local_content() {
    return GetTranslation(StringEnum::delete_local_content);
}
// The label of the language setting, such as "Idioma"; the code in force comes from
// languageSource.
std::string Strings::language() {
    return GetTranslation(StringEnum::language);
}
std::string Strings::background_music() {
    return GetTranslation(StringEnum::background_music);
}
std::string Strings::sound_effects() {
    return GetTranslation(StringEnum::sound_effects);
}
std::string Strings::share() {
    return GetTranslation(StringEnum::share);
}
std::string Strings::rate() {
    return GetTranslation(StringEnum::rate);
}
std::string Strings::help_and_support() {
    return GetTranslation(StringEnum::help_and_support);
}
// This name and the next two are translated as well: in Spanish they read "Portugués", "Español"
// and "Inglés".
std::string Strings::portuguese() {
    return GetTranslation(StringEnum::portuguese);
}
std::string Strings::spanish() {
    return GetTranslation(StringEnum::spanish);
}
std::string Strings::english() {
    return GetTranslation(StringEnum::english);
}
// Names the language in force in that language itself, "Português", "Español" or "English". It is
// a text to show and no code to compare.
std::string Strings::current_language() {
    return GetTranslation(StringEnum::current_language);
}
std::string Strings::cancel() {
    return GetTranslation(StringEnum::cancel);
}
std::string Strings::ok() {
    return GetTranslation(StringEnum::ok);
}
std::string Strings::ops() {
    return GetTranslation(StringEnum::ops);
}
std::string Strings::app_name() {
    return GetTranslation(StringEnum::app_name);
}
std::string Strings::insufficient_storage_text() {
    return GetTranslation(StringEnum::insufficient_storage_text);
}
std::string Strings::no_connection_text() {
    return GetTranslation(StringEnum::no_connection_text);
}
std::string Strings::watching_now() {
    return GetTranslation(StringEnum::watching_now);
}
std::string Strings::hold_to_unlock() {
    return GetTranslation(StringEnum::hold_to_unlock);
}
// The digits up to nine() come as words, such as "dois" or "two". Their keys are consecutive, so
// the key of 2 is the number of zero plus 2.
std::string Strings::zero() {
    return GetTranslation(StringEnum::zero);
}
std::string Strings::one() {
    return GetTranslation(StringEnum::one);
}
std::string Strings::two() {
    return GetTranslation(StringEnum::two);
}
std::string Strings::three() {
    return GetTranslation(StringEnum::three);
}
std::string Strings::four() {
    return GetTranslation(StringEnum::four);
}
std::string Strings::five() {
    return GetTranslation(StringEnum::five);
}
std::string Strings::six() {
    return GetTranslation(StringEnum::six);
}
std::string Strings::seven() {
    return GetTranslation(StringEnum::seven);
}
std::string Strings::eight() {
    return GetTranslation(StringEnum::eight);
}
std::string Strings::nine() {
    return GetTranslation(StringEnum::nine);
}
std::string Strings::parental_text() {
    return GetTranslation(StringEnum::parental_text);
}
std::string Strings::well_done() {
    return GetTranslation(StringEnum::well_done);
}
std::string Strings::book1() {
    return GetTranslation(StringEnum::book1);
}
std::string Strings::book2() {
    return GetTranslation(StringEnum::book2);
}
std::string Strings::book3() {
    return GetTranslation(StringEnum::book3);
}
std::string Strings::book4() {
    return GetTranslation(StringEnum::book4);
}
std::string Strings::book5() {
    return GetTranslation(StringEnum::book5);
}
std::string Strings::subtitles() {
    return GetTranslation(StringEnum::subtitles);
}
std::string Strings::voice_over() {
    return GetTranslation(StringEnum::voice_over);
}
std::string Strings::autoplay() {
    return GetTranslation(StringEnum::autoplay);
}
std::string Strings::server_error() {
    return GetTranslation(StringEnum::server_error);
}
std::string Strings::terms_of_use_title() {
    return GetTranslation(StringEnum::terms_of_use_title);
}
std::string Strings::privacy_policy() {
    return GetTranslation(StringEnum::privacy_policy);
}
std::string Strings::loading() {
    return GetTranslation(StringEnum::loading);
}
std::string Strings::adventures() {
    return GetTranslation(StringEnum::adventures);
}
std::string Strings::songs() {
    return GetTranslation(StringEnum::songs);
}
std::string Strings::favorites() {
    return GetTranslation(StringEnum::favorites);
}
// The Portuguese and Spanish texts hold a line break and the English one doesn't, so the number of
// lines depends on the language.
std::string Strings::favorites_tutorial() {
    return GetTranslation(StringEnum::favorites_tutorial);
}
std::string Strings::watch_now() {
    return GetTranslation(StringEnum::watch_now);
}
std::string Strings::new_adventures() {
    return GetTranslation(StringEnum::new_adventures);
}

}  // namespace pomtik
