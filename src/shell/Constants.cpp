/*
 * Joins the build's host names with fixed paths once at start-up, then picks the page that matches
 * the app's current language.
 */
#include "shell/Constants.h"

#include "shell/ProjectManager.h"

namespace pomtik {

// These strings are built during static initialisation, so static initialisers in other source
// files must not rely on them being ready.
const std::string Constants::App::HELP_URL = std::string(POMTIK_SUPPORT_HOST) + "/suporte/";
const std::string Constants::App::NIMBET_URL = std::string(POMTIK_MAKER_HOST) + "/";
const std::string Constants::App::PRIVACE_POLICY_URL_PT =
    std::string(POMTIK_MAKER_HOST) + "/privacidade/";
const std::string Constants::App::PRIVACE_POLICY_URL_ES =
    std::string(POMTIK_MAKER_HOST) + "/privacidad";
const std::string Constants::App::PRIVACE_POLICY_URL_EN =
    std::string(POMTIK_MAKER_HOST) + "/privacy";
const std::string Constants::App::TDU_URL_PT =
    std::string(POMTIK_MAKER_HOST) + "/pomtik/pt-br/tdu/";
const std::string Constants::App::TDU_URL_ES = std::string(POMTIK_MAKER_HOST) + "/pomtik/es/tdu/";
const std::string Constants::App::TDU_URL_EN = std::string(POMTIK_MAKER_HOST) + "/pomtik/en/tdu/";

// The language is read on each call, so a change takes effect the next time a page is asked for.
std::string Constants::GetTDUUrl() {
    const std::string lang = ProjectManager::currentLanguage();
    if (lang == Languages::PORTUGUESE)
        return App::TDU_URL_PT;
    if (lang == Languages::SPANISH)
        return App::TDU_URL_ES;
    // English also serves as the fallback for a code that is neither Portuguese nor Spanish.
    return App::TDU_URL_EN;
}

// Follows the same choice and fallback as GetTDUUrl; a new language needs a branch in both.
std::string Constants::GetPrivacyUrl() {
    const std::string lang = ProjectManager::currentLanguage();
    if (lang == Languages::PORTUGUESE)
        return App::PRIVACE_POLICY_URL_PT;
    if (lang == Languages::SPANISH)
        return App::PRIVACE_POLICY_URL_ES;
    return App::PRIVACE_POLICY_URL_EN;
}

}  // namespace pomtik
