/*
 * Checks that a message panel takes its title and body from static texts when it starts, and keeps
 * them from then on. The texts are set first and the panel made after; a frame must pass before
 * the elements show them. The statics outlive a panel, so a test that needs them empty clears them
 * itself.
 */
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/ui/RichText.h"
#include "shell/MessageCanvas.h"
#include "shell/ShellTest.h"

namespace pomtik::test {
namespace {

class MessageCanvasTest : public ShellTest {
  protected:
    // A panel as a scene would make it: title and body elements, then the panel.
    MessageCanvas* makePanel() {
        platform::Object* panel = platform::Object::create("Message");
        auto* title = platform::Object::create("Title", panel)->addComponent<platform::RichText>();
        auto* body = platform::Object::create("Body", panel)->addComponent<platform::RichText>();
        // Something other than the expected texts, so that even an empty title has to be written
        // over it.
        title->text = "placeholder";
        body->text = "placeholder";
        auto* canvas = panel->addComponent<MessageCanvas>();
        // Both links are set before the first frame, in which the panel fills the elements.
        canvas->dialogTitle = title;
        canvas->dialogMessage = body;
        return canvas;
    }
};

TEST_F(MessageCanvasTest, APanelShowsTheTextsSetBeforeItWasMade) {
    boot();
    // Nothing set yet in this run: the panel comes up empty.
    MessageCanvas::titleText.clear();
    MessageCanvas::bodyText.clear();
    MessageCanvas* empty = makePanel();
    harness->frames(1);
    EXPECT_EQ(empty->dialogTitle->text, "");
    EXPECT_EQ(empty->dialogMessage->text, "");

    MessageCanvas::SetDialog("Ops...", "Verify your connection and try again");
    MessageCanvas* shown = makePanel();
    harness->frames(1);
    EXPECT_EQ(shown->dialogTitle->text, "Ops...");
    EXPECT_EQ(shown->dialogMessage->text, "Verify your connection and try again");

    // Changes only what the next panel will show; the two existing ones keep "Ops..." and the
    // empty title.
    MessageCanvas::SetDialog("Later", "Not on the panel already up");
    harness->frames(1);
    EXPECT_EQ(shown->dialogTitle->text, "Ops...");
    EXPECT_EQ(empty->dialogTitle->text, "");
}

TEST_F(MessageCanvasTest, CloseRemovesThePanel) {
    boot();
    MessageCanvas* canvas = makePanel();
    harness->frames(1);
    platform::Ref<platform::Object> panel = &canvas->object();
    canvas->OnClose();
    EXPECT_TRUE(panel);  // gone at the end of the frame
    harness->frames(1);
    EXPECT_FALSE(panel);
}

}  // namespace
}  // namespace pomtik::test
