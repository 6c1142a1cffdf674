/*
 * Builds a cover over the whole canvas and the animator that fades it in and out. The triggers
 * "Open" and "Close" start the Opening and Closing clips from any state, and at the end of its
 * clip each moves on by itself to Open or Closed, which hold the result. The clips switch only the
 * Cover child, so the root with the animator stays active while the curtain is open.
 */
#include "scenes/prefabs/Curtain.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace pomtik::prefabs {

using platform::AnimationClip;

CurtainView curtain(platform::Object* canvas, const std::string& name, const CurtainStyle& style) {
    CurtainView view;
    // Taps go through it: a child may still choose another book while the
    // library closes, and the scene's own controls decide what a tap does.
    platform::Object* root = fill(canvas, name);
    view.root = root;
    platform::Image* cover = backdrop(
        root, "Cover",
        {.art = "blank", .catchesPointer = false, .color = platform::Color::hex(0xFFF8E7)});
    image(&cover->object(), "Face",
          {.art = style.art, .place = {.size = {260, 260}}, .catchesPointer = false});

    const float t = style.seconds;
    AnimationClip closed("Closed");
    closed.active("Cover", {{0, true}}).alpha("Cover", {{0, 1.0f}});
    AnimationClip opening("Opening");
    // The cover goes off at the moment its alpha reaches 0.
    opening.active("Cover", {{0, true}, {t, false}}).alpha("Cover", {{0, 1.0f}, {t, 0.0f}});
    AnimationClip open("Open");
    open.active("Cover", {{0, false}});
    AnimationClip closing("Closing");
    // Switched on first, at alpha 0, because Open has left the cover inactive.
    closing.active("Cover", {{0, true}}).alpha("Cover", {{0, 0.0f}, {t, 1.0f}});

    auto* animator = root->addComponent<platform::Animator>();
    animator->addState("Closed", closed);
    animator->addState("Opening", opening);
    animator->addState("Open", open);
    animator->addState("Closing", closing);
    animator->addAnyStateTransition("Opening").onTrigger("Open");
    animator->addAnyStateTransition("Closing").onTrigger("Close");
    animator->addTransition("Opening", "Open").afterClipEnd();
    animator->addTransition("Closing", "Closed").afterClipEnd();
    view.animator = animator;
    return view;
}

}  // namespace pomtik::prefabs
