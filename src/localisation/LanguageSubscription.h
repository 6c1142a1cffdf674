#pragma once
#include <functional>
#include <utility>

#include "platform/core/Event.h"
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
        connection_ = ProjectManager::LanguageChangedEvent().connect(std::move(handler));
    }
    void unsubscribe() { connection_.disconnect(); }

  private:
    platform::Connection connection_;
};

}  // namespace pomtik
