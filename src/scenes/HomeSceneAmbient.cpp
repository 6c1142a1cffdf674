// What makes the home landscape feel alive: drifting clouds on looping clips,
// and flowers, bees and Pomtik whose "Play" clip a RandomAnimPlay starts now
// and then.
#include <cmath>
#include <string>
#include <vector>

#include "home/RandomAnimPlay.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/HomeSceneParts.h"
#include "scenes/prefabs/Elements.h"

namespace pomtik::scenes::home {

using platform::AnimationClip;
using platform::Animator;
using platform::Object;
using platform::Vec2;

namespace {

// The landscape reaches 18 units either side; a cloud turns round beyond that.
constexpr float kSkyEdge = 21;

// Gives `o` an idle state and a "Play" state that RandomAnimPlay starts.
void comeAliveNowAndThen(Object* o, AnimationClip idle, AnimationClip play) {
    // The trigger is wired only out of Idle, and Play is left only when its clip ends, so a clip
    // that has begun runs through to its last key. Play clips should therefore finish in the pose
    // that Idle expects.
    auto* animator = o->addComponent<Animator>();
    animator->addState("Idle", std::move(idle)).addState("Play", std::move(play));
    animator->addTransition("Idle", "Play").onTrigger(RandomAnimPlay::TRIGGER_PLAY);
    animator->addTransition("Play", "Idle").afterClipEnd();
    o->addComponent<RandomAnimPlay>();
}

}  // namespace

// Each cloud gets one looping position clip built from its table row, so once it is made no code
// has to move it.
void makeClouds() {
    struct Cloud {
        const char* art;
        Vec2 size;
        Vec2 start;
        float seconds;  // for one crossing of the whole sky
    };
    // A start must lie strictly between -21 and 21, or the key times below fall out of order. The
    // differing times keep the clouds from moving in step: 120 seconds for 42 units is 0.35 units
    // a second, 150 seconds is 0.28.
    const Cloud clouds[] = {
        {"cloud_1", {3.4f, 1.9f}, {-13, 4.0f}, 150},
        {"cloud_2", {2.8f, 1.7f}, {-4.5f, 3.5f}, 120},
        {"cloud_1", {2.6f, 1.46f}, {5.5f, 4.3f}, 170},
        {"cloud_2", {3.2f, 1.94f}, {14, 3.7f}, 135},
    };
    int i = 0;
    for (const Cloud& cloud : clouds) {
        // Order -90 puts a cloud just in front of the landscape's -100 and behind the places at 0.
        Object* o =
            &prefabs::sprite(
                 nullptr, "Cloud" + std::to_string(++i),
                 {.art = cloud.art, .size = cloud.size, .position = cloud.start, .order = -90})
                 ->object();
        // From its place to the right edge, round to the left edge and back
        // to its place, at one speed.
        float speed = 2 * kSkyEdge / cloud.seconds;
        // The first cloud starts at -13 with speed 42 / 150 = 0.28, so it reaches the right edge
        // after 34 / 0.28 = 121.4 seconds. The 8 units from the left edge back to -13 take the
        // other 28.6.
        float toEdge = (kSkyEdge - cloud.start.x) / speed;
        float y = cloud.start.y;
        // The two edge keys lie a thousandth of a second apart, so the cloud jumps round while out
        // of sight; without the second one it would glide backwards across the whole sky. First
        // and last key are the same point, so the loop has no visible seam.
        AnimationClip drift("Drift", true);
        drift.position("", {{0, cloud.start},
                            {toEdge, {kSkyEdge, y}},
                            {toEdge + 0.001f, {-kSkyEdge, y}},
                            {cloud.seconds, cloud.start}});
        o->addComponent<Animator>()->addState("Drift", drift);
    }
}

// The outer object stands at the foot of the stem and carries the animator, while its child
// "Picture" is what turns.
void makeFlowers() {
    struct Flower {
        float x, y, height;
        bool pink;
    };
    // Between the places, never in front of their doors.
    const Flower flowers[] = {
        {-16.2f, -4.1f, 1.1f, true}, {-14.6f, -3.8f, 0.9f, false}, {-11.8f, -4.2f, 1.0f, true},
        {-9.7f, -3.9f, 0.9f, false}, {-4.6f, -4.2f, 1.0f, true},   {-0.9f, -2.9f, 0.8f, false},
        {5.1f, -4.15f, 1.0f, false}, {9.6f, -3.95f, 1.1f, true},   {12.4f, -4.2f, 0.9f, false},
        {15.3f, -3.9f, 1.0f, true},
    };
    int i = 0;
    for (const Flower& f : flowers) {
        std::string name = "Flower" + std::to_string(++i);
        Object* o = Object::create(name);
        o->localPosition = {f.x, f.y};
        // The width follows from the height at 120 to 170, so a flower 1.1 high is about 0.78
        // wide.
        platform::SpriteRenderer* picture =
            prefabs::sprite(o, "Picture",
                            {.art = f.pink ? "flower_pink" : "flower_white",
                             .size = {f.height * 120 / 170, f.height},
                             .order = 2});
        // Sways about the foot of its stem.
        picture->pivot = {0.5f, 0};
        // The swings die down from 14 to -11 to 6 and end at 0. The "Still" clip has no keys to
        // straighten the flower, so the last key here must leave it upright.
        AnimationClip sway("Sway");
        sway.rotation("Picture", {{0, 0}, {0.3f, 14}, {0.7f, -11}, {1.0f, 6}, {1.3f, 0}});
        comeAliveNowAndThen(o, AnimationClip("Still"), sway);
    }
}

void makeBees(Vec2 hive) {
    // Each bee leaves by the hive's door, flies its loop and goes back in.
    const std::vector<Vec2> loops[] = {
        {{0, 0},
         {0.8f, 0.9f},
         {2.0f, 1.6f},
         {1.3f, 2.6f},
         {-0.6f, 2.4f},
         {-1.7f, 1.3f},
         {-0.6f, 0.4f},
         {0, 0}},
        {{0, 0},
         {-0.9f, 0.7f},
         {-2.2f, 1.9f},
         {-1.0f, 2.9f},
         {0.9f, 2.5f},
         {1.9f, 1.2f},
         {0.7f, 0.3f},
         {0, 0}},
    };
    int i = 0;
    for (const auto& loop : loops) {
        Object* o = Object::create("Bee" + std::to_string(++i));
        o->localPosition = hive + Vec2{0, -0.42f};
        prefabs::sprite(o, "Body", {.art = "bee", .size = {0.7f, 0.76f}, .order = 8});
        // Only the body is switched off, as "InTheHive" keeps it between flights; the bee object
        // itself stays active because it carries the animator.
        o->find("Body")->setActive(false);

        const float step = 0.5f;
        // Points are half a second apart, so eight points make seven steps and a flight of 3.5
        // seconds.
        const float length = step * (loop.size() - 1);
        std::vector<platform::Key<Vec2>> path;
        for (size_t k = 0; k < loop.size(); ++k)
            path.push_back({step * k, loop[k]});
        // There is no separate wing picture: the whole body rocks between -9 and 9 to suggest the
        // beat.
        std::vector<platform::Key<float>> wings;
        for (float t = 0; t < length; t += 0.15f)
            wings.push_back({t, (static_cast<int>(t / 0.15f) % 2) ? 9.0f : -9.0f});
        // The bee grows from 0.3 to full size in the first half second and shrinks again in the
        // last, as if passing through the door. A loop has to last more than a second, or these
        // scale keys would collide.
        AnimationClip fly("Fly");
        fly.active("Body", {{0, true}, {length, false}})
            .position("Body", path)
            .scale("Body", {{0, {0.3f, 0.3f}},
                            {0.5f, {1, 1}},
                            {length - 0.5f, {1, 1}},
                            {length, {0.3f, 0.3f}}})
            .rotation("Body", wings);
        AnimationClip home("InTheHive");
        home.active("Body", {{0, false}});
        comeAliveNowAndThen(o, home, fly);
    }
}

void makeButterflies() {
    struct Butterfly {
        Vec2 home;
        float seconds;  // one round of its figure of eight
    };
    // Rounds of 9 and 11 seconds keep the two out of step.
    const Butterfly butterflies[] = {{{-13.2f, -0.6f}, 9}, {{12.8f, -0.2f}, 11}};
    int i = 0;
    for (const Butterfly& b : butterflies) {
        Object* o = Object::create("Butterfly" + std::to_string(++i));
        o->localPosition = b.home;
        prefabs::sprite(o, "Body", {.art = "butterfly", .size = {0.8f, 0.7f}, .order = 6});
        // A lazy figure of eight over the meadow, wings beating all the while.
        std::vector<platform::Key<Vec2>> path;
        const int steps = 16;
        // The loop runs to k == steps, giving 17 keys, so the last point falls back on the first
        // and the figure closes. With b.seconds = 9, k = 2 gives 1.125 seconds and {1.56, 0.8},
        // and k = 4 gives 2.25 seconds and {2.2, 0}, the far right.
        for (int k = 0; k <= steps; ++k) {
            float a = 6.2831853f * k / steps;
            path.push_back({b.seconds * k / steps, {2.2f * std::sin(a), 0.8f * std::sin(2 * a)}});
        }
        // Squeezing the picture's width to 0.55 and back stands for the wings closing; the height
        // stays at 1.
        std::vector<platform::Key<Vec2>> wings;
        for (float t = 0; t < b.seconds; t += 0.2f)
            wings.push_back({t, {static_cast<int>(t / 0.2f) % 2 ? 0.55f : 1.0f, 1}});
        AnimationClip flutter("Flutter", true);
        flutter.position("Body", path).scale("Body", wings).setLength(b.seconds);
        o->addComponent<Animator>()->addState("Flutter", flutter);
    }
}

// Two pictures share the same spot and the clips switch between them, one shown at a time.
void makePomtik(Vec2 position) {
    Object* o = Object::create("Pomtik");
    o->localPosition = position;
    prefabs::sprite(o, "Idle", {.art = "pomtik_idle", .size = {2.3f, 2.3f}, .order = 10});
    prefabs::sprite(o, "Wave", {.art = "pomtik_wave", .size = {2.3f, 2.3f}, .order = 10});
    o->find("Wave")->setActive(false);

    // Besides breathing, this clip sets which picture shows, so whenever Pomtik returns to idling
    // the wave is off.
    AnimationClip breathe("Breathe", true);
    breathe.scale("Idle", {{0, {1, 1}}, {1.0f, {1.02f, 1.04f}}, {2.0f, {1, 1}}})
        .active("Idle", {{0, true}})
        .active("Wave", {{0, false}});
    // The hop moves the object itself, so its keys must be built from `position`, not from zero,
    // or Pomtik would jump to the scene's origin. From {0, -3.45} he rises to {0, -3.15} and is
    // back after 0.36 seconds, before the wave's rocking begins at 0.4.
    AnimationClip wave("Wave");
    Vec2 up = position + Vec2{0, 0.3f};
    wave.active("Idle", {{0, false}, {1.8f, true}})
        .active("Wave", {{0, true}, {1.8f, false}})
        .position("", {{0, position}, {0.18f, up}, {0.36f, position}})
        .rotation("Wave", {{0.4f, 0}, {0.7f, 7}, {1.0f, -5}, {1.3f, 7}, {1.6f, 0}});
    comeAliveNowAndThen(o, breathe, wave);
}

}  // namespace pomtik::scenes::home
