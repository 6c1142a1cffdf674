/*
 * Keeps the language in one string in front of the preferences: the getter fills it when needed,
 * the setter updates both.
 */
#include "shell/ProjectManager.h"

#include "platform/core/Services.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {
namespace {
constexpr const char* kNotRead = "null";

std::string& cachedLanguage() {
    static std::string language = kNotRead;
    return language;
}
const platform::ResetStep notRead([] { cachedLanguage() = kNotRead; });
}  // namespace

const std::string ProjectManager::appName = "Pomtik";
const std::string ProjectManager::androidStoreUrl = POMTIK_LISTING_URL;

platform::Event<>& ProjectManager::LanguageChangedEvent() {
    static platform::Event<> event;
    return event;
}

std::string ProjectManager::currentLanguage() {
    std::string& cached = cachedLanguage();
    // An empty string also counts as unread, so the store is asked again.
    if (cached.empty() || cached == "null")
        cached = LocalStorageManager::appLanguage();
    return cached;
}

void ProjectManager::setCurrentLanguage(const std::string& value) {
    cachedLanguage() = value;
    LocalStorageManager::setAppLanguage(value);
    // Raised last, so a listener that calls currentLanguage already gets the new value.
    if (LanguageChangedEvent().size() > 0)
        LanguageChangedEvent().raise();
}

}  // namespace pomtik
