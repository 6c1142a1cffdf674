// The intro: Pomtik walks in from the left and waves; the end of the walk
// fires "ZoomIn" on the camera, whose zoom into the landscape ends the intro
// (the first, measured, transition to the home scene).
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Elements.h"
#include "shell/CameraAnimationEvents.h"
#include "shell/CharacterAnimationEvents.h"
#include "shell/IntroSceneManager.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Animator;
using platform::Object;

namespace {

std::string poseArt(const std::string& pose) {
    if (pose == "Walk1")
        return "pomtik_walk_1";
    if (pose == "Walk2")
        return "pomtik_walk_2";
    return "pomtik_wave";
}

constexpr float kWalkEnd = 2.6f;
constexpr float kWaveEnd = 3.8f;

Object* makeCharacter(Animator* cameraAnimator) {
    Object* pomtik = Object::create("Pomtik");
    pomtik->localPosition = {-11, -2.6f};
    for (const char* pose : {"Walk1", "Walk2", "Wave"})
        prefabs::sprite(pomtik, pose, {.art = poseArt(pose), .size = {3.2f, 3.2f}, .order = 20});

    // Steps alternate every 0.2 s on the way in; then Pomtik stops and waves.
    std::vector<platform::Key<bool>> walk1, walk2;
    for (int i = 0; i * 0.2f < kWalkEnd; ++i) {
        walk1.push_back({i * 0.2f, i % 2 == 0});
        walk2.push_back({i * 0.2f, i % 2 == 1});
    }
    walk1.push_back({kWalkEnd, false});
    walk2.push_back({kWalkEnd, false});
    AnimationClip walkIn("WalkIn");
    walkIn.position("", {{0, {-11, -2.6f}}, {kWalkEnd, {-2.2f, -2.6f}}})
        .active("Walk1", walk1)
        .active("Walk2", walk2)
        .active("Wave", {{0, false}, {kWalkEnd, true}})
        .rotation("Wave", {{kWalkEnd, 0}, {2.9f, 8}, {3.2f, -6}, {3.5f, 8}, {kWaveEnd, 0}})
        .event(kWaveEnd, "OnIntroAnimationEnd");

    auto* events = pomtik->addComponent<CharacterAnimationEvents>();
    events->cameraAnimator = cameraAnimator;
    auto* animator = pomtik->addComponent<Animator>();
    animator->addState("WalkIn", walkIn).addState("Waiting");
    animator->addTransition("WalkIn", "Waiting").afterClipEnd();
    animator->bindEvent("OnIntroAnimationEnd",
                        platform::bindWeak(events, &CharacterAnimationEvents::OnIntroAnimationEnd));
    return pomtik;
}

}  // namespace

void buildIntroScene(platform::Scene&) {
    auto* controller = Object::create("IntroSceneManager")->addComponent<IntroSceneManager>();

    platform::Camera* camera = prefabs::camera("Main Camera");
    Object* cameraObject = &camera->object();
    // Scaling the camera narrows its view: the zoom glides towards the
    // landscape's centre, where the home scene picks up.
    AnimationClip still("Still", true);
    still.scale("", {{0, {1, 1}}}).setLength(1);
    AnimationClip zoom("ZoomIn");
    zoom.scale("", {{0, {1, 1}}, {1.6f, {0.42f, 0.42f}}})
        .position("", {{0, {0, 0}}, {1.6f, {0.2f, -0.9f}}})
        .event(1.6f, "OnCameraAnimationEnd");
    auto* cameraEvents = cameraObject->addComponent<CameraAnimationEvents>();
    auto* cameraAnimator = cameraObject->addComponent<Animator>();
    cameraAnimator->addState("Still", still).addState("ZoomIn", zoom);
    cameraAnimator->addTransition("Still", "ZoomIn")
        .onTrigger(IntroAnimatorConstants::TRIGGER_ZOOM_IN);
    cameraAnimator->bindEvent(
        "OnCameraAnimationEnd",
        platform::bindWeak(cameraEvents, &CameraAnimationEvents::OnCameraAnimationEnd));

    prefabs::background("intro_background");
    Object* pomtik = makeCharacter(cameraAnimator);
    controller->characterAnimator = pomtik->getComponent<Animator>();
    controller->cameraAnimator = cameraAnimator;
}

}  // namespace pomtik::scenes
