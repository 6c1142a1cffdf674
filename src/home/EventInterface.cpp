/*
 * Passes one display request on to each dialog still present, through a static reference to the
 * latest instance made.
 */
#include "home/EventInterface.h"

namespace pomtik {

platform::Ref<EventInterface> EventInterface::instance;

// Copying bypasses the default constructor, so the copy registers itself here.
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
    // A newer instance may already have registered; it must stay.
    if (instance.get() == this)
        instance.reset();
}

}  // namespace pomtik
