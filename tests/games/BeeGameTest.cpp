/*
 * Plays the bee hiding game in a headless app and checks when bees come out, where, in which look,
 * and what a touch does to them. The fixture builds the scene by hand; tests then advance time in
 * fixed steps and read the state back from each place's animator, collider, timer and sound. As no
 * animation runs, a caught bee stays out until a test calls its Hide event. A game has to be
 * opened before the helpers are used, because opening it fills the lists they read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GamesTest.h"
#include "games/BeeAnimationEvent.h"
#include "games/BeeGame.h"
#include "games/BeeSpawner.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider2D.h"

namespace pomtik::test {
namespace {

using platform::Object;
using platform::Vec2;

// The bee game with `count` hiding places in a row, each with its two bee
// looks, a collider where the bee shows and its laughs; the animations are
// left out, so a caught bee waits for its Hide event from the test.
class BeeGameTest : public GamesTest {
  protected:
    // The builder is stored and run during the scene load, so `count` is captured by value.
    void openGame(int count) {
        open(Navigator::Scenes::HIDE_SEEK_GAME_SCENE, [this, count] { buildGame(count); });
    }
    void buildGame(int count) {
        Object* gameObject = Object::create("BeeGame");
        game = gameObject->addComponent<BeeGame>();
        gameMusic = source(gameObject, "Audio/bee_music", true);
        // A test may open the game several times; the pointers kept from the scene before must not
        // be mixed with the new ones.
        places.clear();
        events.clear();
        for (int i = 0; i < count; ++i) {
            Object* place = Object::create("Place" + std::to_string(i + 1));
            place->localPosition = placeAt(i);
            auto* collider = place->addComponent<platform::BoxCollider2D>();
            collider->size = {1.5f, 1.5f};
            collider->enabled = false;
            source(place, "Audio/bee_laugh_1", false);
            auto* animator = place->addComponent<platform::Animator>();
            animator->addBool(BeeSpawner::APPEAR);
            auto* spawner = place->addComponent<BeeSpawner>();
            spawner->bee1 = Object::create("Bee1", place);
            spawner->bee2 = Object::create("Bee2", place);
            spawner->game = game;
            spawner->animator = animator;
            for (const char* laugh :
                 {"Audio/bee_laugh_1", "Audio/bee_laugh_2", "Audio/bee_laugh_3"})
                spawner->laughsList.push_back(platform::AudioClip::load(laugh));
            auto* event = place->addComponent<BeeAnimationEvent>();
            event->spawner = spawner;
            game->spawnersList.push_back(spawner);
            places.push_back(spawner);
            events.push_back(event);
        }
    }
    // Four places stand at x = -6, -3, 0 and 3. With colliders of size 1.5 they don't overlap, so
    // a touch meets one place only.
    static Vec2 placeAt(int i) { return {-6.0f + 3.0f * i, 0}; }

    // The hiding place whose bee is out, or -1.
    int out() const {
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i]->animator->GetBool(BeeSpawner::APPEAR))
                return static_cast<int>(i);
        return -1;
    }
    // Runs until a bee is out or `limit` seconds have passed; the seconds waited.
    double waitForBee(double limit) {
        // Returns 0 if a bee is out already. Running into the limit is not reported separately, so
        // callers check the time or out().
        double waited = 0;
        while (out() < 0 && waited < limit) {
            steps(1);
            waited += platform::Time::fixedDeltaTime;
        }
        return waited;
    }
    // 0 stands for the first look and 1 for the second.
    int look(int place) const { return places[place]->bee2->activeSelf() ? 1 : 0; }
    // Reads the catch trigger of the first look only, so the tests ask it about the first bee of a
    // game, which comes in that look.
    bool caught(int place) const {
        return places[place]->animator->isTriggerSet(BeeSpawner::BEE1_CATCH);
    }

    BeeGame* game = nullptr;
    platform::AudioSource* gameMusic = nullptr;
    std::vector<BeeSpawner*> places;
    std::vector<BeeAnimationEvent*> events;
};

TEST_F(BeeGameTest, TheFirstBeeComesOutAfterOneSecondNeverAtTheFirstPlace) {
    // The place is drawn at random, so several seeds are tried. Seeding comes before opening, so
    // that it governs the whole game.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        platform::Random::seed(seed);
        openGame(4);
        seconds(0.9);
        EXPECT_EQ(out(), -1) << seed;
        // 0.9 and 0.12 seconds bracket the one second: nothing at 0.9, a bee by 1.02.
        seconds(0.12);
        // Greater than 0 rules out both no bee (-1) and the first place (0).
        ASSERT_GT(out(), 0) << seed;
        EXPECT_EQ(look(out()), 0) << seed;
        EXPECT_TRUE(places[out()]->beeCollider->enabled);
        EXPECT_TRUE(places[out()]->bee1->activeSelf());
    }
}

TEST_F(BeeGameTest, BeesLeftAloneGoBackAndTheNextComesOutElsewhereInTheOtherLook) {
    openGame(3);
    waitForBee(2);
    int last = out(), lastLook = look(last);
    for (int bee = 0; bee < 12; ++bee) {
        // Out for three seconds...
        seconds(2.9);
        ASSERT_EQ(out(), last) << bee;
        seconds(0.12);
        EXPECT_EQ(out(), -1) << bee;
        EXPECT_FALSE(places[last]->beeCollider->enabled);
        // ...and the next one within a second and a half.
        EXPECT_LE(waitForBee(1.6), 1.5 + 0.02) << bee;
        ASSERT_GE(out(), 0) << bee;
        EXPECT_NE(out(), last) << bee;
        EXPECT_NE(look(out()), lastLook) << bee;
        last = out();
        lastLook = look(last);
    }
}

TEST_F(BeeGameTest, ATouchedBeeIsCaughtOnceWithALaugh) {
    openGame(4);
    waitForBee(2);
    const int place = out();
    platform::AudioSource* laugh = places[place]->audioSource.get();
    down(placeAt(place));
    steps(1);
    EXPECT_TRUE(caught(place));
    // With the timer stopped, the usual three seconds no longer send the bee back.
    EXPECT_FALSE(places[place]->hideTimer.running());
    ASSERT_TRUE(laugh->isPlaying());
    // Nine characters cover the shared start of the three laugh names, so any of them passes.
    EXPECT_EQ(laugh->clip->name().substr(0, 9), "bee_laugh");

    // Touching it again during its catch does nothing more.
    places[place]->animator->ResetTrigger(BeeSpawner::BEE1_CATCH);
    up(placeAt(place));
    steps(1);
    down(placeAt(place));
    steps(5);
    EXPECT_FALSE(caught(place));
    up(placeAt(place));
    steps(1);
    // The bee stays out until its catch animation ends, then the next follows.
    seconds(4);
    EXPECT_EQ(out(), place);
    events[place]->Hide();
    EXPECT_EQ(out(), -1);
    EXPECT_FALSE(places[place]->beeCollider->enabled);
    EXPECT_LE(waitForBee(1.6), 1.5 + 0.02);
    EXPECT_NE(out(), place);
}

TEST_F(BeeGameTest, AHidingPlaceWithoutLaughsStillCatchesItsBeeSilently) {
    openGame(2);
    // Emptied after opening, because the builder fills the lists.
    for (BeeSpawner* place : places)
        place->laughsList.clear();
    waitForBee(2);
    const int place = out();
    down(placeAt(place));
    steps(1);
    EXPECT_TRUE(caught(place));
    EXPECT_FALSE(places[place]->audioSource->isPlaying());
}

TEST_F(BeeGameTest, AFingerAlreadyDownWhereTheBeeComesOutCatchesItAtOnce) {
    openGame(4);
    // A finger on every hiding place.
    for (int i = 0; i < 4; ++i)
        platform::Input::pointerDown(i, screenOf(placeAt(i)));
    steps(1);
    waitForBee(2);
    const int place = out();
    ASSERT_GE(place, 0);
    // The bee is not caught on the step it comes out but on the one after.
    EXPECT_FALSE(caught(place));
    steps(1);
    EXPECT_TRUE(caught(place));
}

struct Switches {
    bool music, effects;
};

class BeeSounds : public BeeGameTest, public ::testing::WithParamInterface<Switches> {};

TEST_P(BeeSounds, MusicAndLaughsFollowTheSwitches) {
    // Set before opening, since the music is checked as soon as the game is open.
    LocalStorageManager::setBackgroundMusicEnabled(GetParam().music);
    LocalStorageManager::setSoundEffectsEnabled(GetParam().effects);
    openGame(2);
    EXPECT_EQ(gameMusic->isPlaying(), GetParam().music);
    // The app's own music is silent during the game whatever the switches say.
    EXPECT_FALSE(music->isPlaying());
    waitForBee(2);
    const int place = out();
    down(placeAt(place));
    steps(1);
    ASSERT_TRUE(caught(place));
    // The switch affects the sound only; the catch itself is asserted in both cases.
    EXPECT_EQ(places[place]->audioSource->isPlaying(), GetParam().effects);

    // Leaving brings the app's own music back, when it is on.
    platform::Input::pressBack();
    steps(2);
    EXPECT_EQ(active(), Navigator::Scenes::HOME_SCENE);
    EXPECT_EQ(music->isPlaying(), GetParam().music);
}

INSTANTIATE_TEST_SUITE_P(BeeGame, BeeSounds,
                         ::testing::Values(Switches{true, true}, Switches{false, false}));

TEST_F(BeeGameTest, WithOneHidingPlaceTheBeeKeepsComingBackThere) {
    openGame(1);
    for (int bee = 0; bee < 3; ++bee) {
        ASSERT_LE(waitForBee(5), 1.5 + 0.02) << bee;
        EXPECT_EQ(out(), 0);
        // The looks still alternate when the place cannot: 0, 1, 0.
        EXPECT_EQ(look(0), bee % 2);
        // Just past the three-second stay, so the next wait starts with no bee out.
        seconds(3.02);
    }
}

TEST_F(BeeGameTest, WithNoHidingPlaceTheGameRunsOnEmpty) {
    openGame(0);
    seconds(5);
    EXPECT_EQ(active(), Navigator::Scenes::HIDE_SEEK_GAME_SCENE);
    // With nowhere to send a bee, no spawn may be pending.
    EXPECT_FALSE(game->spawnTimer.running());
    platform::Input::pressBack();
    steps(2);
    EXPECT_EQ(active(), Navigator::Scenes::HOME_SCENE);
}

TEST(BeeGameNextPlace, NeverTheLastWhileThereIsAnother) {
    struct Case {
        int count, last;
    };
    for (Case c : {Case{2, 0}, Case{2, 1}, Case{4, 0}, Case{4, 3}}) {
        // The result is random, so one draw proves little; with two places a repeat would soon
        // show in 50.
        for (int draw = 0; draw < 50; ++draw) {
            const int next = BeeGame::NextSpawnIndex(c.count, c.last);
            EXPECT_GE(next, 0);
            EXPECT_LT(next, c.count);
            EXPECT_NE(next, c.last);
        }
    }
    // A single place has to repeat, and no place at all gives -1.
    EXPECT_EQ(BeeGame::NextSpawnIndex(1, 0), 0);
    EXPECT_EQ(BeeGame::NextSpawnIndex(0, 0), -1);
}

}  // namespace
}  // namespace pomtik::test
