/*
 * Checks which objects an open modal covers, and that animations and tweens on covered objects
 * pause and later resume without a jump. Covering follows drawing order, so the fixture's order of
 * creation is part of the test. Opening and closing is done by activating the modal's object or
 * switching its component.
 */
#include "platform/core/Modal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/Tween.h"
#include "platform/core/Object.h"
#include "support/EngineTest.h"

using namespace platform;

namespace {

// A scene shaped as the home is: the landscape, then a canvas whose arrows
// come before a dialog's host, the dialog (a modal with its card) and a
// second dialog under the same host, then a curtain made last; and an object
// that survives scene changes.
class ModalTest : public pomtik::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        landscape = Object::create("Landscape");
        canvas = Object::create("Canvas");
        arrows = Object::create("Arrows", canvas);
        host = Object::create("Host", canvas);
        dialog = Object::create("Dialog", host);
        dialogModal = dialog->addComponent<Modal>();
        card = Object::create("Card", dialog);
        gate = Object::create("Gate", host);
        gate->addComponent<Modal>();
        gateKey = Object::create("Key", gate);
        curtain = Object::create("Curtain", canvas);
        overlay = Object::create("Overlay");
        Object::DontDestroyOnLoad(overlay);
        dialog->setActive(false);
        gate->setActive(false);
    }

    // A looping clip that walks its object along x, 1 a second.
    static Animator* walker(Object* o) {
        // From 0 to 100 along x in 100 seconds, so x equals the state time and the two can be
        // compared directly. The clip is far longer than the test and never loops within it.
        AnimationClip walk("Walk", true);
        walk.position("", {{0, {0, 0}}, {100, {100, 0}}});
        auto* animator = o->addComponent<Animator>();
        animator->addState("Walk", walk);
        return animator;
    }

    Object *landscape, *canvas, *arrows, *host, *dialog, *card, *gate, *gateKey, *curtain, *overlay;
    Modal* dialogModal = nullptr;
};

TEST_F(ModalTest, AnOpenModalCoversWhatIsDrawnBeneathItOnly) {
    struct Case {
        const char* open;  // the modals open: "", "dialog", "gate", "both", "disabled"
        std::string covered;
        std::string uncovered;
    };
    // Canvas and Host contain the modal and stay uncovered, though Arrows, drawn before it, does
    // not. The curtain comes after the host, so it is above. Objects in neither list of a case are
    // not checked.
    const Case cases[] = {
        {"", "", "Landscape Canvas Arrows Host Dialog Card Gate Key Curtain Overlay"},
        {"dialog", "Landscape Arrows", "Canvas Host Dialog Card Curtain Overlay"},
        // A dialog over another covers the one beneath, not its host.
        {"both", "Landscape Arrows Dialog Card", "Canvas Host Gate Key Curtain Overlay"},
        {"gate", "Landscape Arrows", "Canvas Host Gate Key Curtain Overlay"},
        {"disabled", "", "Landscape Arrows Host Card Curtain"},
    };
    for (const Case& c : cases) {
        const std::string open = c.open;
        // All three switches are set for each case, so nothing carries over from the one before.
        // "disabled" keeps the dialog active with its Modal off, which covers nothing.
        dialog->setActive(open == "dialog" || open == "both" || open == "disabled");
        gate->setActive(open == "gate" || open == "both");
        dialogModal->enabled = open != "disabled";
        auto listed = [](const std::string& names, const Object* o) {
            // Spaces around both sides make whole names match, including the first and last in the
            // list.
            return (" " + names + " ").find(" " + o->name + " ") != std::string::npos;
        };
        for (Object* o :
             {landscape, canvas, arrows, host, dialog, card, gate, gateKey, curtain, overlay}) {
            if (listed(c.covered, o)) {
                EXPECT_TRUE(Modal::covers(*o)) << open << ": " << o->name;
            } else if (listed(c.uncovered, o)) {
                EXPECT_FALSE(Modal::covers(*o)) << open << ": " << o->name;
            }
        }
    }
}

TEST_F(ModalTest, BeneathAnOpenModalAnimationsAndMovesHoldAndGoOnFromWhereTheyStood) {
    Animator* beneath = walker(landscape);
    Animator* inside = walker(card);
    Object* mover = Object::create("Mover", arrows);
    int arrived = 0;
    Tween::MoveLocal(*mover, {10, 0}, 1.0f).setEase(Ease::linear).setOnComplete([&] { ++arrived; });
    // Thirty frames are half a second: the clip is at 0.5 and the move at 5 of 10.
    frames(30);
    const double walked = beneath->stateTime();
    const float moved = mover->localPosition.x;
    EXPECT_NEAR(walked, 0.5, 1e-6);
    EXPECT_NEAR(moved, 5.0f, 1e-4);

    dialog->setActive(true);
    frames(120);
    EXPECT_DOUBLE_EQ(beneath->stateTime(), walked) << "the landscape stood still";
    EXPECT_FLOAT_EQ(landscape->localPosition.x, static_cast<float>(walked));
    EXPECT_FLOAT_EQ(mover->localPosition.x, moved) << "the move waited";
    EXPECT_EQ(arrived, 0);
    // Two seconds, not 2.5: the card's clip did not run during the first thirty frames, while the
    // dialog was closed.
    EXPECT_NEAR(inside->stateTime(), 2.0, 1e-6) << "the dialog's own animation played while open";

    dialog->setActive(false);
    frames(15);
    EXPECT_NEAR(beneath->stateTime(), walked + 0.25, 1e-6);
    EXPECT_NEAR(mover->localPosition.x, 7.5f, 1e-3) << "on from where it stood";
    // With 30 and 15 frames before the pause and after it, these make 59, one short of the full
    // second; the next frame completes the move. The 120 covered frames do not count.
    frames(14);
    EXPECT_EQ(arrived, 0);
    frames(1);
    EXPECT_EQ(arrived, 1) << "a second of moving, whatever the wait";
    EXPECT_FLOAT_EQ(mover->localPosition.x, 10.0f);
}

}  // namespace
