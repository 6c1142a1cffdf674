// The announcement on the home scene: a panel that pops in over a dim, with
// Pomtik, the call to watch the new episodes and a close button.
#include "home/EventDialogManager.h"
#include "home/EventInterface.h"
#include "home/HomeSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "scenes/HomeSceneParts.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"

namespace pomtik::scenes::home {

using platform::AnimationClip;
using platform::Animator;
using platform::Object;

namespace {

// One bool drives the whole cycle, so the manager only has to set it. Hide and Show can each cut
// the other short, which lets a change of mind take effect before the clip has finished.
void addShowAndHide(Animator* animator) {
    const char* shown = EventDialogManager::IS_DISPLAYED;
    AnimationClip hidden("Hidden");
    hidden.active("Panel", {{0, false}});
    AnimationClip show("Show");
    // The card overshoots to 1.06 at 0.22 seconds and settles at 0.34, while the dim is full at
    // 0.25.
    show.active("Panel", {{0, true}})
        .alpha("Panel/Dim", {{0, 0}, {0.25f, 1}})
        .scale("Panel/Card", {{0, {0.5f, 0.5f}}, {0.22f, {1.06f, 1.06f}}, {0.34f, {1, 1}}});
    // The panel stays active until 0.22, when the fade and the shrink end; switching it off
    // earlier would hide them both.
    AnimationClip hide("Hide");
    hide.alpha("Panel/Dim", {{0, 1}, {0.22f, 0}})
        .scale("Panel/Card", {{0, {1, 1}}, {0.22f, {0.5f, 0.5f}}})
        .active("Panel", {{0, true}, {0.22f, false}});
    animator->addState("Hidden", hidden)
        .addState("Show", show)
        .addState("Shown")
        .addState("Hide", hide)
        .addBool(shown);
    animator->addTransition("Hidden", "Show").whenBool(shown, true);
    animator->addTransition("Show", "Hide").whenBool(shown, false);
    animator->addTransition("Show", "Shown").afterClipEnd();
    animator->addTransition("Shown", "Hide").whenBool(shown, false);
    animator->addTransition("Hide", "Show").whenBool(shown, true);
    animator->addTransition("Hide", "Hidden").afterClipEnd();
}

}  // namespace

void makeEventDialog(HomeSceneManager* manager, Object* canvas) {
    // This has to come first: the last line of this function registers the dialog through
    // EventInterface::instance.
    Object::create("EventInterface")->addComponent<EventInterface>();
    // The host stays active and carries the animator, while the clips switch its child "Panel" on
    // and off. The paths "Panel/Dim" and "Panel/Card" depend on that name.
    Object* host = prefabs::fill(canvas, "EventDialog");
    prefabs::PanelView panel = prefabs::panel(
        host, "Panel", {.title = Strings::StringEnum::new_adventures, .size = {780, 500}});

    // The picture, the gap and the button take 240 + 36 + 360 = 636 of the row's 660.
    platform::LayoutGroup* row =
        prefabs::line(panel.body.get(), "Row", {.place = {.size = {660, 300}}, .spacing = 36});
    prefabs::image(
        &row->object(), "Pomtik",
        {.art = "pomtik_dance_1", .place = {.size = {240, 240}}, .catchesPointer = false});
    prefabs::RoundButtonView watch = prefabs::roundButton(
        &row->object(), "WatchNowButton", {.art = "button_wide", .place = {.size = {360, 126}}});
    prefabs::label(watch.root.get(), "Label",
                   {.key = Strings::StringEnum::watch_now,
                    .place = {.offset = {0, 4}, .size = {300, 90}},
                    .fontSize = 40});

    auto* dialog = host->addComponent<EventDialogManager>();
    dialog->homeSceneManager = manager;
    auto* animator = host->addComponent<Animator>();
    addShowAndHide(animator);
    dialog->dialogAnimator = animator;
    panel.close.button->onClick.add(platform::bindWeak(dialog, &EventDialogManager::OnClose));
    watch.button->onClick.add(platform::bindWeak(dialog, &EventDialogManager::EventAction));

    // Registering comes last, so the interface receives a dialog whose animator, scene manager and
    // buttons are already in place.
    EventInterface::instance->eventDialogManagers.push_back(dialog);
}

}  // namespace pomtik::scenes::home
