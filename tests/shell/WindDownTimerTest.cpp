#include "shell/WindDownTimer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Component.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/io/PreferenceStore.h"
#include "shell/ShellTest.h"

namespace pomtik::test {
namespace {

using S = Navigator::Scenes;

// Something on screen the child should see end: holds the goodnight off
// every frame while `finishing` is set.
class Finishing : public platform::ComponentOf<Finishing> {
  public:
    // Cleared by the test through its pointer. The hold lasts only as long as it is renewed each
    // frame, so no release call exists.
    bool finishing = true;
    void Update() override {
        if (finishing)
            WindDownTimer::instance().HoldGoodnight();
    }
};

class WindDownTimerTest : public ShellTest {
  protected:
    void SetUp() override {
        boot();
        timer().today = [this] { return day; };
    }
    static WindDownTimer& timer() { return WindDownTimer::instance(); }
    // What a restart of the app sees: the same preferences, nothing in memory.
    void restart() {
        platform::dropService<WindDownTimer>();
        timer().today = [this] { return day; };
    }
    // The app's frame hook, which counts and opens the goodnight scene.
    void runTheTimer() {
        platform::FrameLoop::addFrameHook([] { WindDownTimer::instance().Update(); });
    }

    // A fixed date, so that no test depends on the real clock or meets a real midnight.
    std::string day = "2026-12-24";
};

TEST_F(WindDownTimerTest, TimeCountsOnlyOutsideTheGoodnightSceneAndOnlyWithALimit) {
    struct Case {
        int minutes;
        const char* scene;
        double counted;
    };
    // Forty seconds stay well below the smallest limit, so no case runs into its end.
    const Case cases[] = {
        {15, S::HOME_SCENE, 40},           {15, S::VIDEO_PLAYER_SCENE, 40}, {30, S::BOOK_SCENE, 40},
        {60, Navigator::SPLASH_SCENE, 40}, {15, S::GOODNIGHT_SCENE, 0},     {0, S::HOME_SCENE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.minutes));
        // Setting a limit clears the time used, even when the limit is unchanged: the first two
        // cases both choose 15 and each expects 40, not 80.
        timer().setLimitMinutes(c.minutes);
        for (int i = 0; i < 40; ++i)
            timer().Count(1, c.scene);
        EXPECT_DOUBLE_EQ(timer().usedSeconds(), c.counted);
    }
}

TEST_F(WindDownTimerTest, TheLimitIsUpAtItsLastSecondAndANewChoiceOrPeriodStartsAfresh) {
    timer().setLimitMinutes(15);
    // 899.5 s is not yet the limit and 900 s is, so the limit counts as reached on equality. Both
    // amounts are exact in binary, which leaves no rounding to blur the edge.
    timer().Count(15 * 60 - 0.5, S::HOME_SCENE);
    EXPECT_FALSE(timer().timeUp());
    timer().Count(0.5, S::HOME_SCENE);
    EXPECT_TRUE(timer().timeUp());

    timer().setLimitMinutes(30);
    EXPECT_FALSE(timer().timeUp());
    EXPECT_EQ(timer().usedSeconds(), 0);
    timer().Count(30 * 60, S::HOME_SCENE);
    EXPECT_TRUE(timer().timeUp());
    timer().StartNewPeriod();
    EXPECT_FALSE(timer().timeUp());

    // A choice that is not on offer is off, and off is never up.
    timer().setLimitMinutes(7);
    EXPECT_EQ(timer().limitMinutes(), 0);
    timer().Count(24 * 3600, S::HOME_SCENE);
    EXPECT_FALSE(timer().timeUp());
}

TEST_F(WindDownTimerTest, ARestartOnTheSameDayGoesOnAndANewDayStartsAfresh) {
    timer().setLimitMinutes(15);
    // Sixtieths of a second are added 600 times to show that small frame times add up and are not
    // lost: 10 s here and 500 s below make the 510 expected after the restart.
    for (int i = 0; i < 600; ++i)
        timer().Count(1.0 / 60, S::HOME_SCENE);  // ten seconds of frames
    timer().Count(500, S::VIDEOS_SCENE);

    restart();
    EXPECT_EQ(timer().limitMinutes(), 15);
    // Time is saved only now and then, so a restart may lose up to one saving interval.
    EXPECT_NEAR(timer().usedSeconds(), 510, WindDownTimer::SAVE_EVERY_SECONDS);
    // 510 + 400 = 910 s, past the 900 of the limit even if the restart lost several seconds.
    timer().Count(400, S::HOME_SCENE);
    EXPECT_TRUE(timer().timeUp());

    restart();
    EXPECT_TRUE(timer().timeUp()) << "used up stays used up until bedtime is over";

    day = "2026-12-25";
    restart();
    EXPECT_FALSE(timer().timeUp());
    EXPECT_EQ(timer().usedSeconds(), 0);
    EXPECT_EQ(timer().limitMinutes(), 15) << "the parent's choice outlives the day";

    // Midnight passing while the app runs starts the new day's count there.
    timer().Count(899, S::HOME_SCENE);
    // Without the change of day, 899 + 1 would use up the limit. The second that first sees the
    // new date belongs to the new day, so the count is 1.
    day = "2026-12-26";
    timer().Count(1, S::HOME_SCENE);
    EXPECT_DOUBLE_EQ(timer().usedSeconds(), 1);
}

TEST_F(WindDownTimerTest, KeysOfTheirOwnHoldTheChoiceTheDayAndTheWholeSecondsUsed) {
    timer().setLimitMinutes(30);
    timer().Count(12.7, S::HOME_SCENE);
    auto& prefs = platform::PreferenceStore::instance();
    EXPECT_EQ(prefs.getInt("wind_down_minutes"), 30);
    EXPECT_EQ(prefs.getString("wind_down_day"), day);
    // The 12.7 s are stored without their fraction, cut off and not rounded to 13.
    EXPECT_EQ(prefs.getInt("wind_down_used_seconds"), 12);
    for (const char* key : {"language", "bg_music", "sound_effects", "user_json"})
        EXPECT_FALSE(prefs.hasKey(key)) << key;
}

TEST_F(WindDownTimerTest, UsedUpTimeBringsTheGoodnightWhereverTheChildIsOnceTheStartIsOver) {
    runTheTimer();
    timer().setLimitMinutes(15);
    // Uses up the time in one call, so the scenes below are entered with nothing left.
    timer().Count(15 * 60, S::HOME_SCENE);

    // The start-up scenes run on; the first scene of the child's own gives way.
    for (const char* scene : {Navigator::SPLASH_SCENE, S::INTRO_SCENE}) {
        open(scene);
        harness->seconds(1);
        EXPECT_EQ(active(), scene);
    }
    for (const char* scene : {S::HOME_SCENE, S::LIBRARY_SCENE, S::PUZZLE_SCENE}) {
        open(scene);
        // Extra frames for the hook to notice the scene and for the change to goodnight to land.
        harness->frames(2);
        EXPECT_EQ(active(), S::GOODNIGHT_SCENE) << scene;
    }

    // The goodnight scene does not count, and its back key leads nowhere.
    const double used = timer().usedSeconds();
    harness->seconds(30);
    // Both ways back are tried, the key and the direct call.
    platform::Input::pressBack();
    harness->frames(2);
    Navigator::NavigateBack();
    harness->frames(2);
    EXPECT_EQ(active(), S::GOODNIGHT_SCENE);
    EXPECT_DOUBLE_EQ(timer().usedSeconds(), used);
}

TEST_F(WindDownTimerTest, ASceneThatHoldsTheGoodnightOffKeepsItsChildUntilItLetsGo) {
    runTheTimer();
    Finishing* episode = nullptr;
    // Must be set before the scene is opened, since it runs when the scene is built. It writes to
    // a local by reference, so that scene may only be built while this test body runs.
    builders[S::VIDEO_PLAYER_SCENE] = [&](platform::Scene&) {
        episode = platform::Object::create("Episode")->addComponent<Finishing>();
    };
    timer().setLimitMinutes(15);
    // Leaves 2 s of 900, so the limit passes early in the 20 s the episode is held.
    timer().Count(15 * 60 - 2, S::HOME_SCENE);
    open(S::VIDEO_PLAYER_SCENE);
    ASSERT_NE(episode, nullptr);

    harness->seconds(20);
    EXPECT_TRUE(timer().timeUp());
    EXPECT_EQ(active(), S::VIDEO_PLAYER_SCENE) << "the episode plays on to its end";

    episode->finishing = false;
    harness->frames(3);
    EXPECT_EQ(active(), S::GOODNIGHT_SCENE);

    // A new period gives the time back: the next scene stays.
    timer().StartNewPeriod();
    open(S::HOME_SCENE);
    harness->seconds(5);
    EXPECT_EQ(active(), S::HOME_SCENE);
}

}  // namespace
}  // namespace pomtik::test
