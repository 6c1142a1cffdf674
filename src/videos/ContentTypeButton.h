#pragma once
#include <string>

#include "platform/core/Component.h"

namespace pomtik {

// Switches the videos scene to another content group by reloading it. The
// button of the group on show is marked and does nothing.
class ContentTypeButton : public platform::ComponentOf<ContentTypeButton> {
  public:
    std::string group;
    std::string activeSprite;
    bool active = true;

    void Start() override;
    // Bound to the button's click.
    void SwitchType();
};

}  // namespace pomtik
