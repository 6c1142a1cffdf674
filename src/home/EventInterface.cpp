/*
 * Keeps one shared reference to the set of dialogs made last, copies included, and passes a
 * display request on to each dialog present.
 */
#include "home/EventInterface.h"

#include "platform/core/Services.h"

namespace pomtik {

platform::Ref<EventInterface>& EventInterface::instance = platform::live<EventInterface>();

EventInterface::EventInterface(const EventInterface& other)
    : ComponentOf<EventInterface>(other), eventDialogManagers(other.eventDialogManagers) {
    instance = this;
}

void EventInterface::DisplayDialog() {
    for (auto& dialog : eventDialogManagers)
        if (dialog)
            dialog->DisplayDialog();
}

void EventInterface::OnDestroy() {
    // A newer object may hold the slot by now and must keep it.
    if (instance.get() == this)
        instance.reset();
}

}  // namespace pomtik
