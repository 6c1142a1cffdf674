// Bedtime: Pomtik asleep on a leaf under the stars, breathing slowly, with
// the app's name over the sky and a lullaby. Only the parent's lock in the
// corner does anything, and what it opens is the gate.
#include "home/GoodnightSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Object;
using Key = Strings::StringEnum;

namespace {

// Shared by the app's name and the twinkling stars.
constexpr platform::Color kMoonlight = platform::Color::hex(0xFFF3C4);

// Slow breaths, sleep marks swelling and fading, the stars twinkling out
// of step with one another.
void addSleepAnimation(Object* canvas) {
    // A looping clip, so each track must end as it began or jump where nobody sees it. The breath
    // returns to its resting size. The sleep marks snap from 1.1 back to 0.8, but their alpha is 0
    // at both ends.
    AnimationClip sleeping("Sleeping", true);
    sleeping.scale("Sleeper/Pomtik", {{0, {1, 1}}, {1.6f, {1.015f, 1.04f}}, {3.2f, {1, 1}}})
        .scale("Sleeper/SleepMarks", {{0, {0.8f, 0.8f}}, {3.2f, {1.1f, 1.1f}}})
        .alpha("Sleeper/SleepMarks", {{0, 0}, {0.8f, 1}, {2.4f, 1}, {3.2f, 0}});
    // Paths are looked up from the canvas, which carries the animator, so these names must match
    // the objects made in buildGoodnightScene.
    const char* stars[] = {"Stars/Twinkle1", "Stars/Twinkle2", "Stars/Twinkle3"};
    for (int i = 0; i < 3; ++i) {
        // The pulses start at 0, 0.9 and 1.8 and last 1.2 each, so the last ends at 3.0, inside
        // the 3.2 loop. A fourth at this spacing would run to 3.9, past the end.
        const float start = 0.9f * static_cast<float>(i);
        sleeping.scale(
            stars[i],
            {{start, {0.6f, 0.6f}}, {start + 0.6f, {1.1f, 1.1f}}, {start + 1.2f, {0.6f, 0.6f}}});
    }
    // One full breath. The stars share the clip, so they repeat in step with the breathing.
    sleeping.setLength(3.2f);
    canvas->addComponent<platform::Animator>()->addState("Sleeping", sleeping);
}

}  // namespace

// The names given to the stars, the sleeper and its two pictures are part of the animation's
// paths; renaming or moving one means changing addSleepAnimation too.
void buildGoodnightScene(platform::Scene&) {
    prefabs::camera("Main Camera", {.background = platform::Color::hex(0x141C3A)});
    prefabs::background("goodnight_sky");
    Object* managerObject = Object::create("GoodnightSceneManager");
    auto* manager = managerObject->addComponent<GoodnightSceneManager>();
    auto* lullaby = managerObject->addComponent<platform::AudioSource>();
    lullaby->clip = platform::AudioClip::load("Audio/lullaby");
    lullaby->loop = true;
    lullaby->setVolume(0.5f);
    manager->lullaby = lullaby;

    Object* canvas = &prefabs::canvas("Canvas")->object();
    prefabs::label(canvas, "AppName",
                   {.key = Key::app_name,
                    .place = {.anchor = prefabs::kTop, .offset = {-180, -110}, .size = {560, 130}},
                    .fontSize = 96,
                    .color = kMoonlight,
                    .bestFit = false});

    // This layer fills the canvas and gives the stars the "Stars/" part of their path.
    Object* stars = prefabs::fill(canvas, "Stars");
    const platform::Vec2 twinkles[] = {{-430, 250}, {180, 150}, {-250, 40}};
    for (int i = 0; i < 3; ++i)
        prefabs::image(stars, "Twinkle" + std::to_string(i + 1),
                       {.art = "sparkle",
                        .place = {.offset = twinkles[i], .size = {54, 54}},
                        .catchesPointer = false,
                        .color = kMoonlight});

    Object* sleeper = prefabs::element(
        canvas, "Sleeper", {.anchor = prefabs::kBottom, .offset = {0, 170}, .size = {640, 420}});
    // The pivot is on the bottom edge, so a breath swells upwards and the base stays put. At 1.04
    // the height of 386 becomes about 401, all of the gain at the top.
    prefabs::image(sleeper, "Pomtik",
                   {.art = "pomtik_asleep",
                    .place = {.offset = {0, -30}, .size = {600, 386}, .pivot = {0.5f, 0}},
                    .catchesPointer = false});
    prefabs::image(sleeper, "SleepMarks",
                   {.art = "sleep_marks",
                    .place = {.offset = {335, 225}, .size = {150, 150}},
                    .catchesPointer = false});
    addSleepAnimation(canvas);

    // The parent's way out, kept small and in the corner; its gate asks for
    // words a child cannot yet read.
    prefabs::roundButton(
        canvas, "GoodnightGateButton",
        {.art = "button_lock",
         .place = {.anchor = prefabs::kTopRight, .offset = {-80, -80}, .size = {112, 112}},
         .onClick = platform::bindWeak(manager, &GoodnightSceneManager::OnParentClicked)});
    // The last layer on the canvas, so a gate put in it draws over the sleeper and the lock
    // button.
    Object* gates = prefabs::fill(canvas, "Gates");
    // The gate is made when the manager asks for it, not with the scene. The function holds a Ref
    // to the layer, not a bare pointer, so a call after the layer is gone gives null, and the
    // caller must be ready for that.
    manager->parentalControl = [gates = platform::Ref<Object>(gates)]() -> ParentalControlManager* {
        return gates ? makeParentalGate(gates.get()) : nullptr;
    };
}

}  // namespace pomtik::scenes
