#pragma once
#include <string>

#include "platform/core/Event.h"

namespace pomtik {

// The current language of the running app, and the two app-wide texts the
// sharing call passes on.
class ProjectManager {
  public:
    // Read from the preferences once per process; "null" means not read yet.
    static std::string currentLanguage();
    // Stores the language and raises LanguageChangedEvent before returning.
    static void setCurrentLanguage(const std::string& value);
    static platform::Event<>& LanguageChangedEvent();

    static const std::string appName;
    static const std::string androidStoreUrl;
};

}  // namespace pomtik
