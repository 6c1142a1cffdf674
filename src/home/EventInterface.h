#pragma once
#include <vector>

#include "home/EventDialogManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pomtik {

// The event dialogs of the current scene.
class EventInterface : public platform::ComponentOf<EventInterface> {
  public:
    // Registers as soon as it is made, so the scene's controllers find it
    // when they start, whichever starts first.
    EventInterface() { instance = this; }
    EventInterface(const EventInterface& other);

    std::vector<platform::Ref<EventDialogManager>> eventDialogManagers;
    static platform::Ref<EventInterface>& instance;

    void DisplayDialog();
    void OnDestroy() override;
};

}  // namespace pomtik
