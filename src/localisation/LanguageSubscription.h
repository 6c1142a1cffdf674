#pragma once
#include <functional>
#include <utility>

#include "shell/ProjectManager.h"

namespace pomtik {

// A handler on the language change event, held by a translatable component
// from its start to its destruction. A copy (a template copied into a scene)
// starts unsubscribed: it must never remove the original's handler.
class LanguageSubscription {
  public:
    LanguageSubscription() = default;
    LanguageSubscription(const LanguageSubscription&) {}
    LanguageSubscription& operator=(const LanguageSubscription&) = delete;

    void subscribe(std::function<void()> handler) {
        unsubscribe();
        id_ = ProjectManager::LanguageChangedEvent().add(std::move(handler));
    }
    void unsubscribe() {
        if (id_ != 0)
            ProjectManager::LanguageChangedEvent().remove(id_);
        id_ = 0;
    }

  private:
    int id_ = 0;
};

}  // namespace pomtik
