/*
 * Keeps the current language in a process-wide cache over the stored preference. The first read
 * fills the cache; a change updates cache and store, then tells the listeners.
 */
#include "shell/ProjectManager.h"

#include "shell/LocalStorageManager.h"

namespace pomtik {
namespace {
std::string& cachedLanguage() {
    static std::string language = "null";
    return language;
}
}  // namespace

const std::string ProjectManager::appName = "Pomtik";
const std::string ProjectManager::androidStoreUrl = POMTIK_LISTING_URL;

platform::Event<>& ProjectManager::LanguageChangedEvent() {
    static platform::Event<> event;
    return event;
}

std::string ProjectManager::currentLanguage() {
    std::string& cached = cachedLanguage();
    // An empty cached value also counts as not read, so it is fetched again.
    if (cached.empty() || cached == "null")
        cached = LocalStorageManager::appLanguage();
    return cached;
}

void ProjectManager::setCurrentLanguage(const std::string& value) {
    cachedLanguage() = value;
    LocalStorageManager::setAppLanguage(value);
    // Raised last, so a listener that asks for the language gets the new one. Setting the same
    // value again raises it too.
    if (LanguageChangedEvent().size() > 0)
        LanguageChangedEvent().raise();
}

void ProjectManager::resetForTests() {
    // The stored preference and the event's listeners are left as they are.
    cachedLanguage() = "null";
}

}  // namespace pomtik
