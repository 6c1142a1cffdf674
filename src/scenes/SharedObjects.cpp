/*
 * Builds the sound object and the loading overlay from code. Each function puts a manager
 * component on a root object and hands it what it works with: three audio sources for the sounds,
 * a time limit and an animator for the overlay. Neither checks whether a copy exists already, so
 * that is up to the caller.
 */
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Elements.h"
#include "shell/LoadingOverlayManager.h"
#include "shell/SoundManager.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Object;

namespace {

// Every call adds another source to the same host, so the music and the two effects have separate
// clips and volumes.
platform::AudioSource* makeSource(Object* host, const char* clip, bool loop, float volume) {
    auto* source = host->addComponent<platform::AudioSource>();
    source->clip = platform::AudioClip::load(clip);
    source->loop = loop;
    source->setVolume(volume);
    return source;
}

}  // namespace

void makeSoundManager() {
    Object* host = Object::create("SoundManager");
    auto* manager = host->addComponent<SoundManager>();
    manager->backgroundSound = makeSource(host, "Audio/music", true, 0.45f);
    manager->clickSound = makeSource(host, "Audio/click", false, 0.8f);
    manager->errorSound = makeSource(host, "Audio/error", false, 0.8f);
}

void makeLoadingOverlay() {
    // The high order places the overlay above canvases of lower order, such as the splash name
    // card at 10.
    platform::Canvas* canvas = prefabs::canvas("LoadingOverlay", {.order = 1000});
    Object* root = &canvas->object();
    auto* overlay = root->addComponent<LoadingOverlayManager>();
    // A load that takes longer than this on the first transition keeps the
    // overlay for the rest of the run.
    overlay->transitionMaxTime = 1.0f;

    Object* panel = &prefabs::backdrop(root, "Panel", {.art = "loading_background"})->object();
    // Both steps lie on the same spot; the Loading clip shows one at a time.
    for (const char* step : {"Walk1", "Walk2"})
        prefabs::image(panel, step,
                       {.art = std::string(step) == "Walk1" ? "pomtik_walk_1" : "pomtik_walk_2",
                        .place = {.offset = {0, 60}, .size = {300, 300}}});
    // Three dots of 44 and two gaps of 26 make the width of 184.
    platform::LayoutGroup* dots = prefabs::line(
        panel, "Dots", {.place = {.offset = {0, -150}, .size = {184, 44}}, .spacing = 26});
    for (int i = 0; i < 3; ++i)
        prefabs::image(&dots->object(), "Dot" + std::to_string(i + 1),
                       {.art = "loading_dot", .place = {.size = {44, 44}}});

    // Clip paths start at the object that carries the animator, here the root, so they must match
    // the object names above.
    AnimationClip hidden("Hidden");
    hidden.active("Panel", {{0, false}});
    // Pomtik steps on the spot while the dots bounce one after another.
    AnimationClip loading("Loading", true);
    // The steps swap every 0.3 seconds. The length of 1.2 gives the last step, which starts at
    // 0.9, its full time before the loop begins again.
    loading.active("Panel", {{0, true}})
        .active("Panel/Walk1", {{0, true}, {0.3f, false}, {0.6f, true}, {0.9f, false}})
        .active("Panel/Walk2", {{0, false}, {0.3f, true}, {0.6f, false}, {0.9f, true}})
        .setLength(1.2f);
    // Each dot starts 0.2 seconds after the one before: the third grows from 0.4, peaks at 0.6 and
    // is back at 0.8, leaving 0.4 seconds of rest in the loop.
    for (int i = 0; i < 3; ++i) {
        float start = 0.2f * i;
        loading.scale("Panel/Dots/Dot" + std::to_string(i + 1),
                      {{start, {1, 1}}, {start + 0.2f, {1.5f, 1.5f}}, {start + 0.4f, {1, 1}}});
    }
    auto* animator = root->addComponent<platform::Animator>();
    animator->addState("Hidden", hidden)
        .addState("Loading", loading)
        .addBool(LoadingOverlayManager::IS_LOADING);
    // One bool drives both directions, so the overlay follows its value and needs no separate
    // signal to close.
    animator->addTransition("Hidden", "Loading").whenBool(LoadingOverlayManager::IS_LOADING, true);
    animator->addTransition("Loading", "Hidden").whenBool(LoadingOverlayManager::IS_LOADING, false);
    // Switched off here as well, so the panel does not depend on the animator's first update to be
    // hidden.
    panel->setActive(false);
}

}  // namespace pomtik::scenes
