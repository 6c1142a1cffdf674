// The home landscape: four places a child taps (the cinema, the tree-house
// library, the hive, the picnic table), each a camera glide and zoom away
// from its scene; Pomtik idling on the path; clouds, flowers and bees that
// come alive now and then; two arrows between the camera's stops, the
// settings button and, on the first visit in Portuguese, the event dialog.
#include "home/CameraMovement.h"
#include "home/ClickableSprite.h"
#include "home/HomeCameraAnimationEvents.h"
#include "home/HomeSceneManager.h"
#include "home/SettingsDialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tween.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "scenes/HomeSceneParts.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Animator;
using platform::Object;
using platform::Vec2;

namespace {

// The camera starts in the middle, where all four places can be seen (the
// outer two cut by the screen's edge on a tablet); the stops show each side.
constexpr float kStopX = 8.5f;
// How long a glide towards a place takes, and how far it zooms in.
constexpr float kGlideTime = 1.2f;
constexpr float kZoom = 0.5f;

struct Place {
    const char* name;
    const char* trigger;  // the camera animator's, for the glide towards it
    const char* art;
    Vec2 position;
    Vec2 size;
    void (HomeSceneManager::*onTap)();
    void (HomeCameraAnimationEvents::*atEnd)();
    const char* endEvent;
};

// Their feet all stand on the meadow's front edge (y = -3.3).
constexpr Place kPlaces[] = {
    {"Videos",
     HomeSceneManager::TRIGGER_VIDEO,
     "place_cinema",
     {-7, -1.53f},
     {4.0f, 3.54f},
     &HomeSceneManager::NavigateVideos,
     &HomeCameraAnimationEvents::StartPlaylistSceneAfterAnimation,
     "StartPlaylistSceneAfterAnimation"},
    {"Library",
     HomeSceneManager::TRIGGER_LIBRARY,
     "place_library",
     {-2.7f, -1.08f},
     {3.3f, 4.45f},
     &HomeSceneManager::NavigateLibrary,
     &HomeCameraAnimationEvents::StartLibraryAfterAnimation,
     "StartLibraryAfterAnimation"},
    {"BeeGame",
     HomeSceneManager::TRIGGER_BEE_GAME,
     "place_beehive",
     {2.9f, -1.55f},
     {3.8f, 3.5f},
     &HomeSceneManager::NavigateHideSeekGame,
     &HomeCameraAnimationEvents::StartBeeGameAfterAnimation,
     "StartBeeGameAfterAnimation"},
    {"Puzzle",
     HomeSceneManager::TRIGGER_PUZZLE,
     "place_puzzle",
     {7, -1.84f},
     {4.0f, 2.92f},
     &HomeSceneManager::NavigatePuzzleGame,
     &HomeCameraAnimationEvents::StartPuzzleGameAfterAnimation,
     "StartPuzzleGameAfterAnimation"},
};

constexpr const Place& kHive = kPlaces[2];

// A place: the picture with its collider and two sparkles that twinkle until
// it is tapped, then vanish while the camera glides in.
ClickableSprite* makePlace(HomeSceneManager* manager, const Place& place) {
    platform::SpriteRenderer* picture = prefabs::sprite(
        nullptr, place.name,
        {.art = place.art, .size = place.size, .position = place.position, .order = 0});
    Object* o = &picture->object();
    o->addComponent<platform::BoxCollider2D>()->size = place.size * 0.92f;
    auto* clickable = o->addComponent<ClickableSprite>();
    clickable->onClick.add(platform::bindWeak(manager, place.onTap));

    AnimationClip twinkle("Twinkle", true);
    const Vec2 corners[] = {{0.5f, 0.44f}, {-0.52f, 0.2f}};
    for (int i = 0; i < 2; ++i) {
        std::string name = "Sparkle" + std::to_string(i + 1);
        Vec2 at{corners[i].x * place.size.x, corners[i].y * place.size.y};
        prefabs::sprite(o, name,
                        {.art = "sparkle", .size = {0.7f, 0.7f}, .position = at, .order = 5});
        clickable->pressedVanishObjects.push_back(o->find(name));
        float shift = i * 0.6f;
        twinkle
            .scale(
                name,
                {{shift, {0.6f, 0.6f}}, {shift + 0.6f, {1.1f, 1.1f}}, {shift + 1.2f, {0.6f, 0.6f}}})
            .rotation(name, {{0, 0}, {2.4f, 90}});
    }
    twinkle.setLength(2.4f);
    o->addComponent<Animator>()->addState("Twinkle", twinkle);
    return clickable;
}

// The camera: its animator's clips glide and zoom towards each place, then
// ask for the place's scene; the arrows move it between its stops.
Object* makeCamera(HomeSceneManager* manager) {
    platform::Camera* camera = prefabs::camera("Main Camera");
    Object* cameraObject = &camera->object();
    auto* events = cameraObject->addComponent<HomeCameraAnimationEvents>();
    auto* animator = cameraObject->addComponent<Animator>();
    animator->addState("Idle");
    for (const Place& place : kPlaces) {
        std::string glide = std::string("GlideTo") + place.name;
        AnimationClip clip(place.name);
        clip.scale("", {{0, {1, 1}}, {kGlideTime, {kZoom, kZoom}}})
            .event(0, glide)
            .event(kGlideTime, place.endEvent);
        animator->addState(place.name, clip);
        animator->addTransition("Idle", place.name).onTrigger(place.trigger);
        // The glide starts from wherever the arrows left the camera.
        Vec2 target = place.position;
        animator->bindEvent(glide, [camera = platform::Ref<Object>(cameraObject), target] {
            if (camera)
                platform::Tween::MoveTo(*camera, target, kGlideTime)
                    .setEase(platform::Ease::easeInOutQuad);
        });
        animator->bindEvent(place.endEvent, platform::bindWeak(events, place.atEnd));
    }
    manager->cameraAnimator = animator;

    auto* movement = cameraObject->addComponent<CameraMovement>();
    movement->leftSnapPosition = Object::create("LeftSnapPosition");
    movement->leftSnapPosition->localPosition = {-kStopX, 0};
    movement->rightSnapPosition = Object::create("RightSnapPosition");
    movement->rightSnapPosition->localPosition = {kStopX, 0};
    movement->sceneManager = manager;
    return cameraObject;
}

std::function<void()> withClick(std::function<void()> action) {
    return [action = std::move(action)] {
        SoundManager::instance().PlayClickSound();
        if (action)
            action();
    };
}

// The arrows in the bottom corners, clear of the places, and the settings
// button at the top right.
platform::Button* makeOverlay(HomeSceneManager* manager, Object* cameraObject, Object* canvas,
                              bool phone) {
    auto* movement = cameraObject->getComponent<CameraMovement>();
    // A phone's screen is small in the hand: its buttons are a little bigger.
    const float size = phone ? 128 : 112;
    const float margin = 24 + size / 2;
    prefabs::RoundButtonView left = prefabs::roundButton(
        canvas, "LeftArrow",
        {.art = "button_arrow_left",
         .place = {.anchor = prefabs::kBottomLeft,
                   .offset = {margin, margin},
                   .size = {size, size}},
         .onClick = withClick(platform::bindWeak(movement, &CameraMovement::MoveLeft))});
    prefabs::RoundButtonView right = prefabs::roundButton(
        canvas, "RightArrow",
        {.art = "button_arrow_right",
         .place = {.anchor = prefabs::kBottomRight,
                   .offset = {-margin, margin},
                   .size = {size, size}},
         .onClick = withClick(platform::bindWeak(movement, &CameraMovement::MoveRight))});
    // Opens the settings dialog, which plays the click itself.
    prefabs::RoundButtonView settings = prefabs::roundButton(
        canvas, "SettingsButton",
        {.art = "button_gear",
         .place = {
             .anchor = prefabs::kTopRight, .offset = {-margin, -margin}, .size = {size, size}}});
    manager->interfaceButtons = {left.button, right.button, settings.button};
    return settings.button.get();
}

}  // namespace

void buildHomeScene(platform::Scene& scene) {
    const bool phone = scene.name == Navigator::Scenes::HOME_SCENE_SMART;
    // Made first, so each frame it has seen the back key before the event
    // dialog closes on it: one back press closes the dialog, not the app.
    auto* manager = Object::create("HomeSceneManager")->addComponent<HomeSceneManager>();
    Object* cameraObject = makeCamera(manager);

    prefabs::scenery(nullptr, "Landscape",
                     {.art = "home_landscape", .size = {36, 11.25f}, .order = -100});
    home::makeClouds();
    home::makeFlowers();
    for (const Place& place : kPlaces)
        manager->clickableElements.push_back(makePlace(manager, place));
    home::makeBees(kHive.position);
    home::makeButterflies();
    home::makePomtik({0, -3.45f});

    Object* canvas = &prefabs::canvas("Canvas")->object();
    platform::Button* settings = makeOverlay(manager, cameraObject, canvas, phone);
    home::makeEventDialog(manager, canvas);
    SettingsDialogManager* dialog = home::makeSettingsDialog(manager, canvas);
    settings->onClick.add(platform::bindWeak(dialog, &SettingsDialogManager::DisplayDialog));
}

}  // namespace pomtik::scenes
