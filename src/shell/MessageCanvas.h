#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class RichText;
}

namespace pomtik {

// A plain message panel. Its texts are chosen before the panel is made and
// read once when it starts, so later changes leave a panel on screen as it is.
class MessageCanvas : public platform::ComponentOf<MessageCanvas> {
  public:
    static std::string titleText;
    static std::string bodyText;

    platform::Ref<platform::RichText> dialogTitle;
    platform::Ref<platform::RichText> dialogMessage;

    static void SetDialog(const std::string& title, const std::string& body);

    void Start() override;
    // Bound to the panel's close control.
    void OnClose();
};

}  // namespace pomtik
