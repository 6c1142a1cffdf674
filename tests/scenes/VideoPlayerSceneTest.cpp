#include <gtest/gtest.h>

#include "Automation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/media/VideoSurface.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/OndrixVideoPlayer.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"

namespace {

using namespace pomtik;
using platform::Object;

// The player scene as built for the app, driven through its controller and
// its buttons: what the animator shows and hides for each state.
class VideoPlayerSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerScenes();
        platform::SceneManager::instance().LoadScene("VideoPlayer");
        harness.frames(2);
        Object* host = Automation::findObject("OndrixVideoPlayer");
        ASSERT_TRUE(host);
        player = host->getComponent<OndrixVideoPlayer>();
        ASSERT_TRUE(player);
    }

    bool shows(const std::string& name) const {
        Object* o = Automation::findObject(name);
        return o && o->activeInHierarchy();
    }

    test::Harness harness;
    OndrixVideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerSceneTest, EveryPartIsHandedToTheController) {
    EXPECT_TRUE(player->videoPlayer && player->videoRenderer && player->episodeText &&
                player->progressSlider && player->playPauseButton && player->lockIcon &&
                player->lockSlider && player->playerHolder && player->heightMesurement &&
                player->backButton && player->airplayButton && player->playModeButton &&
                player->lockButton && player->previousButton && player->nextButton);
    EXPECT_FALSE(player->pauseSprite.empty());
    EXPECT_FALSE(player->playSprite.empty());
    EXPECT_TRUE(player->animator);
}

TEST_F(VideoPlayerSceneTest, TheOverlayAndThePadlockFollowTheLock) {
    EXPECT_TRUE(shows("Controls"));
    EXPECT_FALSE(shows("LockIcon"));
    const std::string title = player->episodeText->text;
    ASSERT_TRUE(harness.tap("NextButton"));
    harness.frames(2);
    EXPECT_NE(player->episodeText->text, title);

    ASSERT_TRUE(harness.tap("LockButton"));
    harness.frames(2);
    EXPECT_TRUE(player->isLocked());
    EXPECT_FALSE(shows("Controls"));
    EXPECT_TRUE(shows("LockIcon"));
    EXPECT_FALSE(shows("LockSlider"));

    // The padlock goes after a while; a tap on the picture brings it back.
    harness.seconds(3.5);
    EXPECT_FALSE(shows("LockIcon"));
    harness.tap(100, 400);
    harness.frames(2);
    EXPECT_TRUE(shows("LockIcon"));
    EXPECT_FALSE(shows("Controls"));

    // Holding it shows the bar, which stays while something else shows the lock.
    player->OnLockIconPressed(true);
    harness.frames(2);
    EXPECT_TRUE(shows("LockSlider"));
    player->OnInteraction();
    harness.frames(2);
    EXPECT_TRUE(shows("LockSlider"));
    player->OnLockIconPressed(false);
    harness.frames(2);
    EXPECT_FALSE(shows("LockSlider"));
    EXPECT_FALSE(shows("LockIcon"));
    EXPECT_FALSE(shows("Controls"));

    // A whole hold opens the lock and brings the overlay back.
    player->OnInteraction();
    player->OnLockIconPressed(true);
    harness.frames(105);
    EXPECT_FALSE(player->isLocked());
    EXPECT_TRUE(shows("Controls"));
    EXPECT_FALSE(shows("LockIcon"));
    EXPECT_FALSE(shows("LockSlider"));
    // ...and after four seconds of playback it goes again.
    harness.seconds(4.5);
    EXPECT_FALSE(shows("Controls"));
    harness.tap(100, 400);
    harness.frames(2);
    EXPECT_TRUE(shows("Controls"));
}

// An episode opens on its own title card; the player's title stays out of
// its way until the card has gone, then shows over the picture.
TEST_F(VideoPlayerSceneTest, TheTitleWaitsForTheEpisodesOwnCardToGo) {
    const Object& title = player->episodeText->object();
    // A clip of seven seconds stands in for the episode.
    player->videoPlayer->setUrl(std::string(POMTIK_MEDIA_FIXTURES) + "/variable_rate.mp4");
    player->videoPlayer->Play();
    struct Moment {
        double at;  // seconds into the episode
        float alpha;
    };
    for (const Moment m : {Moment{1.0, 0.0f}, Moment{3.0, 0.0f}, Moment{4.5, 1.0f}}) {
        SCOPED_TRACE(m.at);
        while (player->videoPlayer->time() < m.at && player->videoPlayer->isPlaying())
            harness.frames(1);
        ASSERT_GT(player->videoPlayer->shownFrames(), 0) << "the episode shows no picture";
        EXPECT_EQ(title.alpha, m.alpha);
    }
}

}  // namespace
