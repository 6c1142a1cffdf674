// The bee game: a garden with four hiding places on the grass. Each has its
// bee (two looks, one with a party hat) waiting behind it; the bee rises
// above the hiding place, bobs while it is out, ducks back down, or spins
// away with a giggle when a finger catches it.
#include <string>

#include "games/BeeAnimationEvent.h"
#include "games/BeeGame.h"
#include "games/BeeSpawner.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Animator;
using platform::Object;
using platform::Vec2;

namespace {

// One row of the table below: the name goes to the scene object, the art to its sprite, and the
// centre and size are in world units. The height also decides how far the bee rises.
struct HidingPlace {
    const char* name;
    const char* art;
    Vec2 position;
    Vec2 size;
};

// On the grass below the fence, left to right.
constexpr HidingPlace kHidingPlaces[] = {
    {"FlowerPot", "hide_flower_pot", {-5.6f, -2.7f}, {2.6f, 2.6f}},
    {"Bush", "hide_bush", {-1.7f, -3.2f}, {3.6f, 3.0f}},
    {"WateringCan", "hide_watering_can", {2.3f, -2.9f}, {2.9f, 2.56f}},
    {"TreeHole", "hide_tree_hole", {5.9f, -1.7f}, {2.8f, 3.58f}},
};
constexpr Vec2 kBeeSize{1.6f, 1.75f};
// The bees are drawn one below this order, which is what lets the hiding place cover them.
constexpr int kPlaceOrder = 10;

// Only sets the source up; it does not start the sound. The source is returned for callers that
// must hand it on.
platform::AudioSource* addGameSound(Object* host, const char* clip, bool loop, float volume) {
    auto* source = host->addComponent<platform::AudioSource>();
    source->clip = platform::AudioClip::load(clip);
    source->loop = loop;
    source->setVolume(volume);
    return source;
}

// The hiding place's animations, on its "Bee" child: up from behind it to
// `outY`, bobbing there, back down, and the caught bee's spin, which ends
// with the Hide event.
Animator* animate(Object* place, float outY) {
    // Positions are relative to the hiding place, so `in` is its centre and the same clips serve
    // every place.
    const Vec2 in{0, 0}, out{0, outY};
    AnimationClip hidden("Hidden");
    // Puts the bee back at the centre, since a catch leaves it above `out`. The keys all sit at 0,
    // so the clip is given a length of its own.
    hidden.active("Bee", {{0, false}}).position("Bee", {{0, in}}).setLength(0.1f);
    AnimationClip up("Up");
    // Scale and rotation are reset here because a catch ends at a fifth of the size and after two
    // full turns; without these keys the next bee would rise tiny.
    up.active("Bee", {{0, true}})
        .position("Bee", {{0, in}, {0.35f, out}})
        .scale("Bee", {{0, {1, 1}}})
        .rotation("Bee", {{0, 0}})
        .event(0, "PlayUp");
    AnimationClip stay("Out", true);
    // The first and last keys are equal in both tracks, so the loop repeats every 0.8 seconds
    // without a jump.
    stay.position("Bee", {{0, out}, {0.4f, out + Vec2{0, 0.14f}}, {0.8f, out}})
        .rotation("Bee", {{0, 0}, {0.2f, 5}, {0.6f, -5}, {0.8f, 0}});
    AnimationClip down("Down");
    down.position("Bee", {{0, out}, {0.35f, in}})
        .active("Bee", {{0, true}, {0.35f, false}})
        .event(0, "PlayDown");
    AnimationClip caught("Catch");
    // Swells for 0.2 seconds, then shrinks while turning and drifting up. Hide fires at 0.9, the
    // moment the bee is switched off, so it must move along with the last keys if the spin is
    // retimed.
    caught.scale("Bee", {{0, {1, 1}}, {0.2f, {1.35f, 1.35f}}, {0.9f, {0.2f, 0.2f}}})
        .rotation("Bee", {{0, 0}, {0.9f, 720}})
        .position("Bee", {{0, out}, {0.9f, out + Vec2{0, 1.2f}}})
        .active("Bee", {{0, true}, {0.9f, false}})
        .event(0.9f, "Hide");

    auto* animator = place->addComponent<Animator>();
    animator->addState("Hidden", hidden)
        .addState("Up", up)
        .addState("Out", stay)
        .addState("Down", down)
        .addState("Catch", caught)
        .addBool(BeeSpawner::APPEAR);
    // A catch can cut in from whichever state is running, so a bee still rising or already ducking
    // can be caught too.
    animator->addAnyStateTransition("Catch").onTrigger(BeeSpawner::BEE1_CATCH);
    animator->addTransition("Hidden", "Up").whenBool(BeeSpawner::APPEAR, true);
    // Lets the bee turn back during the rise, without waiting for the Up clip to end.
    animator->addTransition("Up", "Down").whenBool(BeeSpawner::APPEAR, false);
    animator->addTransition("Up", "Out").afterClipEnd();
    animator->addTransition("Out", "Down").whenBool(BeeSpawner::APPEAR, false);
    animator->addTransition("Down", "Hidden").afterClipEnd();
    // Hidden leads to Up whenever APPEAR is true, so the flag has to be false by the time this
    // clip ends or the caught bee comes straight out again.
    animator->addTransition("Catch", "Hidden").afterClipEnd();
    return animator;
}

BeeSpawner* makeHidingPlace(const HidingPlace& p, BeeGame* game,
                            const std::vector<platform::AudioClipPtr>& laughs) {
    platform::SpriteRenderer* look = prefabs::sprite(
        nullptr, p.name,
        {.art = p.art, .size = p.size, .position = p.position, .order = kPlaceOrder});
    Object* place = &look->object();
    // Leaves the lower fifth of the bee behind its cover. For the flower pot, 2.6 high, this gives
    // 1.3 + 0.525 = 1.825; the bee's foot is then at 0.95, which is 0.35 below the rim at 1.3.
    const float outY = p.size.y / 2 + kBeeSize.y * 0.3f;

    // Behind the hiding place until it comes out.
    Object* bee = Object::create("Bee", place);
    platform::SpriteRenderer* bee1 =
        prefabs::sprite(bee, "Bee1", {.art = "bee", .size = kBeeSize, .order = kPlaceOrder - 1});
    platform::SpriteRenderer* bee2 = prefabs::sprite(
        bee, "Bee2", {.art = "bee_hat", .size = kBeeSize, .order = kPlaceOrder - 1});
    // Both looks hang from the "Bee" object that the clips move, so either one follows the same
    // motion. The plain bee is the one on at the start.
    bee2->object().setActive(false);

    // Where the bee is while it is out, with room for a small finger.
    auto* collider = place->addComponent<platform::BoxCollider2D>();
    // The box belongs to the hiding place and stays put while the bee bobs. It reaches 0.25 past
    // the bee on each side, more than the bob of 0.14, so the bee stays inside it.
    collider->offset = {0, outY};
    collider->size = kBeeSize + Vec2{0.5f, 0.5f};
    // Off at the start, so a touch above an empty hiding place does not count.
    collider->enabled = false;
    addGameSound(place, "Audio/bee_laugh_1", false, 0.9f);

    // The two sounds get child objects, which leaves the laugh as the only audio source on the
    // hiding place itself.
    Object* upSound = Object::create("UpSound", place);
    Object* downSound = Object::create("DownSound", place);
    auto* events = place->addComponent<BeeAnimationEvent>();
    events->audioSourceUp = addGameSound(upSound, "Audio/bee_up", false, 0.6f);
    events->audioSourceDown = addGameSound(downSound, "Audio/bee_down", false, 0.6f);

    Animator* animator = animate(place, outY);
    // The names must match the events set in the clips in animate(), as that is the only link
    // between them.
    animator->bindEvent("PlayUp", platform::bindWeak(events, &BeeAnimationEvent::PlayUp));
    animator->bindEvent("PlayDown", platform::bindWeak(events, &BeeAnimationEvent::PlayDown));
    animator->bindEvent("Hide", platform::bindWeak(events, &BeeAnimationEvent::Hide));

    auto* spawner = place->addComponent<BeeSpawner>();
    spawner->bee1 = &bee1->object();
    spawner->bee2 = &bee2->object();
    spawner->game = game;
    spawner->laughsList = laughs;
    spawner->animator = animator;
    // Closes the circle: the spawner drives the animator, the animator's events reach this
    // component, and it in turn knows the spawner.
    events->spawner = spawner;
    return spawner;
}

}  // namespace

void buildHideAndSeekGameScene(platform::Scene&) {
    prefabs::camera("Main Camera");
    prefabs::background("garden_background");

    Object* gameObject = Object::create("BeeGame");
    auto* game = gameObject->addComponent<BeeGame>();
    addGameSound(gameObject, "Audio/bee_music", true, 0.45f);

    // Loaded once and given to all the hiding places.
    std::vector<platform::AudioClipPtr> laughs;
    for (const char* laugh : {"Audio/bee_laugh_1", "Audio/bee_laugh_2", "Audio/bee_laugh_3"})
        laughs.push_back(platform::AudioClip::load(laugh));
    // The spawners end up in the table's order, left to right. A new row in the table is enough to
    // add a hiding place.
    for (const HidingPlace& place : kHidingPlaces)
        game->spawnersList.push_back(makeHidingPlace(place, game, laughs));

    Object* canvas = &prefabs::canvas("Canvas")->object();
    prefabs::backControl(canvas, platform::bindWeak(game, &BeeGame::NavigateHome));
}

}  // namespace pomtik::scenes
