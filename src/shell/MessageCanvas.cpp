/*
 * Carries a title and body through static strings into a panel's labels, so SetDialog has to run
 * before the panel's Start.
 */
#include "shell/MessageCanvas.h"

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/ui/RichText.h"

namespace pomtik {

std::string MessageCanvas::titleText;
std::string MessageCanvas::bodyText;
static const platform::ResetStep noMessage([] {
    MessageCanvas::titleText.clear();
    MessageCanvas::bodyText.clear();
});

void MessageCanvas::SetDialog(const std::string& title, const std::string& body) {
    titleText = title;
    bodyText = body;
}

void MessageCanvas::Start() {
    // Each label is checked on its own, so a panel without one of them still fills the other.
    if (auto* title = dialogTitle.get())
        title->text = titleText;
    if (auto* message = dialogMessage.get())
        message->text = bodyText;
}

void MessageCanvas::OnClose() {
    platform::Object::Destroy(&object());
}

}  // namespace pomtik
