#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/SceneBuilders.h"
#include "scenes/SceneKit.h"
#include "shell/LoadingOverlayManager.h"
#include "shell/SoundManager.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Object;

namespace {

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
    platform::Canvas* canvas = makeCanvas("LoadingOverlay", 1000);
    Object* root = &canvas->object();
    auto* overlay = root->addComponent<LoadingOverlayManager>();
    // A load that takes longer than this on the first transition keeps the
    // overlay for the rest of the run.
    overlay->transitionMaxTime = 1.0f;

    Object* panel = makeElement(root, "Panel", {0.5f, 0.5f}, {0, 0}, {0, 0});
    platform::RectTransform::of(*panel)->stretchToParent();
    auto* background = panel->addComponent<platform::Image>();
    background->setArt("loading_background");
    makeImage(panel, "Walk1", "pomtik_walk_1", {0.5f, 0.5f}, {0, 60}, {300, 300});
    makeImage(panel, "Walk2", "pomtik_walk_2", {0.5f, 0.5f}, {0, 60}, {300, 300});
    const float dotX[] = {-70, 0, 70};
    for (int i = 0; i < 3; ++i)
        makeImage(panel, "Dot" + std::to_string(i + 1), "loading_dot", {0.5f, 0.5f},
                  {dotX[i], -150}, {44, 44});

    AnimationClip hidden("Hidden");
    hidden.active("Panel", {{0, false}});
    // Pomtik steps on the spot while the dots bounce one after another.
    AnimationClip loading("Loading", true);
    loading.active("Panel", {{0, true}})
        .active("Panel/Walk1", {{0, true}, {0.3f, false}, {0.6f, true}, {0.9f, false}})
        .active("Panel/Walk2", {{0, false}, {0.3f, true}, {0.6f, false}, {0.9f, true}})
        .setLength(1.2f);
    for (int i = 0; i < 3; ++i) {
        float start = 0.2f * i;
        loading.scale("Panel/Dot" + std::to_string(i + 1),
                      {{start, {1, 1}}, {start + 0.2f, {1.5f, 1.5f}}, {start + 0.4f, {1, 1}}});
    }
    auto* animator = root->addComponent<platform::Animator>();
    animator->addState("Hidden", hidden)
        .addState("Loading", loading)
        .addBool(LoadingOverlayManager::IS_LOADING);
    animator->addTransition("Hidden", "Loading").whenBool(LoadingOverlayManager::IS_LOADING, true);
    animator->addTransition("Loading", "Hidden").whenBool(LoadingOverlayManager::IS_LOADING, false);
    panel->setActive(false);
}

}  // namespace pomtik::scenes
