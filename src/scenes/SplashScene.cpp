// The first scene: Pomtik's face grows from the centre of a sunny sky, the
// name card fades in below it, and the end of the animation opens the intro.
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Elements.h"
#include "shell/LoadingOverlayManager.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"
#include "shell/SplashAnimationEvents.h"
#include "shell/SplashSceneManager.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Object;

// Builds the whole scene up front and leaves the timing to one clip, whose final event calls
// SplashAnimationEvents.
void buildSplashScene(platform::Scene&) {
    prefabs::camera("Main Camera", {.background = platform::Color::hex(0xD6F0FF)});
    prefabs::background("splash_background");
    Object::create("SplashSceneManager")->addComponent<SplashSceneManager>();
    makeSoundManager();
    // An overlay that already exists is kept, so opening the splash again does not add a second
    // one.
    if (!LoadingOverlayManager::instance)
        makeLoadingOverlay();

    // The face and the name card are both children of this object, because the animator on it
    // finds them by path.
    Object* splash = Object::create("SplashAnimation");
    prefabs::sprite(
        splash, "Face",
        {.art = "pomtik_face", .size = {4.4f, 4.4f}, .position = {0, 0.3f}, .order = 10});

    platform::Canvas* card = prefabs::canvas("NameCard", {.order = 10, .parent = splash});
    // Anchored at 18 percent of the height, low on the screen, and allowed to stretch to 460 by
    // 150.
    platform::Image* panel = prefabs::image(&card->object(), "Panel",
                                            {.art = "panel",
                                             .place = {.anchor = {0.5f, 0.18f}, .size = {460, 150}},
                                             .preserveAspect = false});
    prefabs::label(&panel->object(), "AppName",
                   {.text = ProjectManager::appName,
                    .place = {.offset = {0, 4}, .size = {420, 120}},
                    .fontSize = 84,
                    .bestFit = false});

    AnimationClip clip("Splash");
    // The face stays at zero size until 0.15, overshoots to 1.12 at 0.95 and settles at 1.25. From
    // 1.35 it rises by 0.8 units to make room for the card, which appears at 1.45 and is fully
    // opaque at 2.0. Nothing moves after that until the event at 3.4, which leaves 1.4 seconds to
    // read the name.
    clip.scale("Face", {{0, {0, 0}}, {0.15f, {0, 0}}, {0.95f, {1.12f, 1.12f}}, {1.25f, {1, 1}}})
        .position("Face", {{1.35f, {0, 0.3f}}, {1.85f, {0, 1.1f}}})
        .active("NameCard", {{0, false}, {1.45f, true}})
        .alpha("NameCard", {{1.45f, 0}, {2.0f, 1}})
        .scale("NameCard/Panel", {{1.45f, {0.8f, 0.8f}}, {1.8f, {1.05f, 1.05f}}, {2.0f, {1, 1}}})
        .event(3.4f, "OnAnimationEnd");
    auto* events = splash->addComponent<SplashAnimationEvents>();
    auto* animator = splash->addComponent<platform::Animator>();
    animator->addState("Splash", clip);
    // The event name must be the same as in the clip, since the text is all that links the two.
    animator->bindEvent("OnAnimationEnd",
                        platform::bindWeak(events, &SplashAnimationEvents::OnAnimationEnd));
}

}  // namespace pomtik::scenes
