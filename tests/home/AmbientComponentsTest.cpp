/*
 * Tests three small components of the home scenes by simulated time and input: a sprite that can
 * be clicked, an animation trigger fired at random intervals and a text with running dots. Each
 * fixture or test registers a builder for the home scene, and opening that scene runs it. Objects
 * therefore exist only after the opening, and settings such as the random seed or the language are
 * made before it when the first frame depends on them. Results are read from what the components
 * change, such as sprite art, recorded times and text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "home/ClickableSprite.h"
#include "home/EllipseAnimation.h"
#include "home/HomeTest.h"
#include "home/RandomAnimPlay.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace pomtik::test {
namespace {

using platform::Object;
using platform::Vec2;

// Set up by start() and not by SetUp, because one test needs a fresh scene for each of its cases.
class ClickableSpriteTest : public HomeTest {
  protected:
    // A 2 x 2 world sprite in the middle of the screen, with a sparkle that
    // vanishes when it is clicked.
    void start() {
        // The counter belongs to the fixture and not to the scene, so it has to be cleared
        // whenever the scene is built again.
        clicks = 0;
        boot();
        builders[Navigator::Scenes::HOME_SCENE] = [this](platform::Scene&) {
            Object::create("Main Camera")->addComponent<platform::Camera>();
            Object* o = Object::create("Hive");
            auto* renderer = o->addComponent<platform::SpriteRenderer>();
            renderer->setArt("place_beehive");
            renderer->size = {2, 2};
            o->addComponent<platform::BoxCollider2D>()->size = {2, 2};
            sprite = o->addComponent<ClickableSprite>();
            sprite->selectedSprite = "bee";
            sparkle = Object::create("Sparkle", o);
            // The empty entry is deliberate: a click has to pass over it and still hide the
            // sparkle.
            sprite->pressedVanishObjects = {sparkle, nullptr};
            sprite->onClick.add([this] { ++clicks; });
        };
        open(Navigator::Scenes::HOME_SCENE);
    }
    std::string art() const { return sprite->renderer->art(); }

    ClickableSprite* sprite = nullptr;
    Object* sparkle = nullptr;
    int clicks = 0;
};

// Both ways of clicking must obey isEnabled. A disabled sprite keeps its art and its sparkle and
// calls no handler, even when FireClick is called from code.
TEST_F(ClickableSpriteTest, ATapOrFireClickSelectsVanishesAndCallsUnlessDisabled) {
    struct Case {
        const char* how;
        bool enabled;
    };
    for (Case c : {Case{"tap", true}, Case{"FireClick", true}, Case{"tap", false},
                   Case{"FireClick", false}}) {
        SCOPED_TRACE(std::string(c.how) + (c.enabled ? " enabled" : " disabled"));
        start();
        sprite->isEnabled = c.enabled;
        if (std::string(c.how) == "tap")
            harness->tap(640, 400);
        else
            sprite->FireClick();
        harness->frames(1);
        EXPECT_EQ(clicks, c.enabled ? 1 : 0);
        EXPECT_EQ(sparkle->activeSelf(), !c.enabled);
        EXPECT_EQ(art(), c.enabled ? "bee" : "place_beehive");
    }
}

// A click needs press and release on the sprite. The pointer goes down in the middle and comes up
// 300 pixels lower, which counts as no click although it began well.
TEST_F(ClickableSpriteTest, APressThatEndsOffTheSpriteOrATapBesideItIsNoClick) {
    start();
    // Press, move and release each get a frame of their own, so the sprite sees them as separate
    // events.
    platform::Input::pointerDown(0, {640, 400});
    harness->frames(1);
    platform::Input::pointerMove(0, {640, 700});
    harness->frames(1);
    platform::Input::pointerUp(0, {640, 700});
    harness->frames(2);
    harness->tap(640, 650);  // below the sprite's collider
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(sparkle->activeSelf());
    EXPECT_EQ(art(), "place_beehive");

    // The sprite stays selected; a second click still reaches the handlers.
    harness->tap(640, 400);
    harness->tap(640, 400);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(art(), "bee");
}

class RandomAnimPlayTest : public HomeTest {};

// Checks the gaps between plays for 24 seeds, so the range does not hold by one lucky sequence.
TEST_F(RandomAnimPlayTest, PlayComesEveryTwoToSixSecondsWhateverTheSeed) {
    const double frame = 1.0 / 60;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        boot();
        std::vector<double> plays;
        // The builder holds a reference to this pass's list, so it is registered anew for each
        // seed.
        builders[Navigator::Scenes::HOME_SCENE] = [&plays](platform::Scene&) {
            Object* o = Object::create("Flower");
            platform::AnimationClip sway("Sway");
            // The event sits at time 0 and so marks the moment the clip starts. The clip lasts 0.5
            // seconds, far less than the shortest wait of 2, so the animator is back in Still
            // before the next trigger.
            sway.event(0, "Swayed").setLength(0.5f);
            auto* animator = o->addComponent<platform::Animator>();
            animator->addState("Still").addState("Sway", sway);
            animator->addTransition("Still", "Sway").onTrigger(RandomAnimPlay::TRIGGER_PLAY);
            animator->addTransition("Sway", "Still").afterClipEnd();
            animator->bindEvent("Swayed", [&plays] { plays.push_back(platform::Time::time()); });
            o->addComponent<RandomAnimPlay>();
        };
        // Seeded after the boot and before the scene opens, so that the first wait is already
        // drawn from this seed.
        platform::Random::seed(seed);
        double start = platform::Time::time();
        open(Navigator::Scenes::HOME_SCENE);
        // Even with the longest waits, six plays take about 36 seconds, so 40 is enough for the
        // six asked for below.
        harness->seconds(40);
        ASSERT_GE(plays.size(), 6u);
        // The first waits from the scene's first frame, a frame or two after `start`.
        EXPECT_GE(plays[0] - start, 2 - 1e-6);
        EXPECT_LE(plays[0] - start, 6 + 3 * frame);
        for (size_t i = 1; i < plays.size(); ++i) {
            EXPECT_GE(plays[i] - plays[i - 1], 2 - 1e-6);
            // A wait can end only on a frame, so a gap may run one frame over 6 seconds; the tiny
            // extra allows for rounding.
            EXPECT_LE(plays[i] - plays[i - 1], 6 + frame + 1e-6);
        }
    }
}

class EllipseAnimationTest : public HomeTest {
  protected:
    // The language is set before the scene opens, so the first text shown is already the English
    // one.
    void SetUp() override {
        boot();
        builders[Navigator::Scenes::HOME_SCENE] = [this](platform::Scene&) {
            Object* o = Object::create("Waiting");
            text = o->addComponent<platform::Text>();
            dots = o->addComponent<EllipseAnimation>();
            dots->animationInterval = 0.5f;
            dots->text = Strings::StringEnum::loading;
        };
        ProjectManager::setCurrentLanguage("en");
        open(Navigator::Scenes::HOME_SCENE);
    }
    platform::Text* text = nullptr;
    EllipseAnimation* dots = nullptr;
};

// The cycle has four steps, the bare word and then one to three dots, and a language change waits
// for the next step.
TEST_F(EllipseAnimationTest, CyclesOneToThreeDotsAndTakesANewLanguageAtTheNextStep) {
    const std::string en = Strings::GetTranslation(Strings::StringEnum::loading, "en");
    const std::string es = Strings::GetTranslation(Strings::StringEnum::loading, "es");
    // If both translations were the same, the language change below would prove nothing.
    ASSERT_NE(en, es);
    // Each step shows for half a second; sampled in the middle of each.
    harness->seconds(0.2);
    // Samples fall at 0.2, 0.7, 1.2, 1.7, 2.2 and 2.7 seconds. The loop ends at 3.2, in the middle
    // of the two-dot step, where the next checks begin.
    for (const std::string& shown : {en, en + ".", en + "..", en + "...", en, en + "."}) {
        EXPECT_EQ(text->text, shown);
        harness->seconds(0.5);
    }
    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(text->text, en + "..") << "the step on show keeps its text";
    harness->seconds(0.5);
    EXPECT_EQ(text->text, es + "...");

    // A step count out of its range leaves everything as it is.
    dots->dotsCount = 7;
    // Three intervals pass, so a count that was merely late in being corrected would show up.
    harness->seconds(1.5);
    EXPECT_EQ(text->text, es + "...");
    EXPECT_EQ(dots->dotsCount, 7);
}

}  // namespace
}  // namespace pomtik::test
