#include "player/OndrixVideoPlayer.h"

#include <gtest/gtest.h>

#include <optional>

#include <functional>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/FavoritesProvider.h"
#include "content/InAppsFactory.h"
#include "content/Video.h"
#include "content/VideoProvider.h"
#include "platform/anim/Animator.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/io/Files.h"
#include "platform/media/VideoSurface.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/Navigator.h"
#include "shell/WindDownTimer.h"
#include "support/Harness.h"
#include "videos/VideosSceneManager.h"

namespace {

using namespace pomtik;
using platform::Object;
using Player = OndrixVideoPlayer;

std::string fixture(const std::string& name) {
    return std::string(POMTIK_PLAYER_FIXTURES) + "/" + name;
}

// Searches every collection and returns the first video with that bundle, or null if there is
// none. The result is the catalog's own object, so a flag set on it is seen by whoever else reads
// the catalog.
std::shared_ptr<Video> catalogVideo(const std::string& bundle) {
    for (const auto& collection : *InAppsFactory::GetInappsProvider().collectionsList())
        for (const auto& video : collection->items)
            if (video->bundle == bundle)
                return video;
    return nullptr;
}

Object* element(Object* parent, const std::string& name, platform::Vec2 size) {
    Object* o = Object::create(name, parent);
    auto* rect = o->addComponent<platform::RectTransform>();
    rect->sizeDelta = size;
    return o;
}

// Starts from zero size and then stretches, so the object always takes on its parent's rectangle.
Object* filling(Object* parent, const std::string& name) {
    Object* o = element(parent, name, {0, 0});
    platform::RectTransform::of(*o)->stretchToParent();
    return o;
}

// The parts the player drives, laid out as plainly as a scene would: the
// animator has no states, so the tests read its bool and triggers directly.
class PlayerTest : public ::testing::Test {
  protected:
    // The options reach the harness before SetUp() lays out the scene, so a derived fixture can
    // pick another screen size.
    explicit PlayerTest(test::Harness::Options options = {}) : harness(options) {}

    void SetUp() override {
        // The player picks its playlist from this group when it starts on the first frame, so a
        // test can still change it after SetUp().
        VideosSceneManager::currentGroup = "adventures";
        auto* canvas = Object::create("Canvas")->addComponent<platform::Canvas>();
        holder = filling(&canvas->object(), "PlayerHolder");
        animator = holder->addComponent<platform::Animator>();
        // The overlay begins visible, as the hide tests expect.
        animator->addBool(Player::CONTROLS_AVAILABLE, true);
        float width = canvas->size().x;
        // A square as wide as the canvas is only a starting shape; the player has to fit it to
        // each episode.
        Object* pictureObject = element(holder, "Picture", {width, width});
        surface = pictureObject->addComponent<platform::VideoSurface>();
        picture = pictureObject->addComponent<platform::RawImage>();
        picture->texture = surface->texture();
        // Hidden at first, so that a test can tell when the player itself brings the picture up.
        picture->enabled = false;
        progress = element(holder, "Progress", {800, 48})->addComponent<platform::Slider>();
        lockIcon = element(holder, "LockIcon", {160, 160});
        hold = element(holder, "LockSlider", {300, 40})->addComponent<platform::Slider>();
        playPause = element(holder, "PlayPause", {160, 160})->addComponent<platform::Image>();
        title = element(holder, "Title", {600, 80})->addComponent<platform::Text>();

        player = Object::create("OndrixVideoPlayer")->addComponent<Player>();
        player->videoPlayer = surface;
        player->videoRenderer = picture;
        player->episodeText = title;
        player->progressSlider = progress;
        player->playPauseButton = playPause;
        player->pauseSprite = "button_pause";
        player->playSprite = "button_play";
        player->lockIcon = lockIcon;
        player->lockSlider = hold;
        player->playerHolder = holder;
        // Fills the holder, giving the player a rectangle as high as the screen to measure.
        player->heightMesurement = platform::RectTransform::of(*filling(holder, "Height"));
    }

    // Makes the episode current in the playlist the player will choose.
    void choose(const std::string& bundle) {
        auto video = catalogVideo(bundle);
        // A failed ASSERT leaves only this helper and not the calling test, so the bundle name in
        // the message helps to find the cause.
        ASSERT_TRUE(video) << bundle;
        // The list is refreshed first, and only then is the current video set in it.
        InAppsFactory::GetInappsProvider().RefreshList();
        VideoProvider::instance().setCurrentVideo(video);
    }

    // A downloaded episode whose file is `file` (or the given bytes).
    void download(const std::string& bundle, const std::string& file) {
        // Replaces any file already there, so the fixture is what plays for this bundle. The name
        // in the data folder ends in _video.m4v whatever the fixture is called.
        std::filesystem::copy_file(file, harness.dataDir().file(bundle + "_video.m4v"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Runs frames until the picture of the current source is on screen.
    bool untilPictureShows(int maxFrames = 240) {
        for (int i = 0; i < maxFrames; ++i) {
            harness.frames(1);
            if (picture->enabled)
                return true;
        }
        return false;
    }

    // Whether the trigger was fired since the last look (the look consumes it).
    bool fired(const char* trigger) {
        bool set = animator->isTriggerSet(trigger);
        animator->ResetTrigger(trigger);
        return set;
    }

    bool overlayBool() const { return animator->GetBool(Player::CONTROLS_AVAILABLE); }

    // Gives an empty string when no video is current.
    std::string currentBundle() const {
        auto video = VideoProvider::instance().currentVideo();
        return video ? video->bundle : std::string();
    }

    test::Harness harness;
    Object* holder = nullptr;
    platform::Animator* animator = nullptr;
    platform::VideoSurface* surface = nullptr;
    platform::RawImage* picture = nullptr;
    platform::Slider* progress = nullptr;
    Object* lockIcon = nullptr;
    platform::Slider* hold = nullptr;
    platform::Image* playPause = nullptr;
    platform::Text* title = nullptr;
    Player* player = nullptr;
};

TEST_F(PlayerTest, TheContentGroupOnShowChoosesThePlaylist) {
    struct Case {
        const char* group;
        bool favourites;
    };
    // The match is exact: "Favorites" with a capital falls back to the ordinary provider like
    // every other group here.
    for (Case c : {Case{"favorites", true}, Case{"adventures", false}, Case{"songs", false},
                   Case{"Favorites", false}}) {
        VideosSceneManager::currentGroup = c.group;
        auto* other = Object::create("Other")->addComponent<Player>();
        // Called by hand, so the playlist choice can be read without running a frame.
        other->Start();
        // The two providers are different types, so one side is cast to give both branches of the
        // conditional a common pointer type.
        IVideoProvider* expected =
            c.favourites ? static_cast<IVideoProvider*>(&FavoritesProvider::instance())
                         : &VideoProvider::instance();
        EXPECT_EQ(other->videoProvider, expected) << c.group;
        Object::Destroy(&other->object());
    }
}

TEST_F(PlayerTest, WithTheFavouritesGroupTheFavouritesAreWalked) {
    auto rainbow = catalogVideo("en_rainbow");
    auto dance = catalogVideo("en_ant_dance");
    ASSERT_TRUE(rainbow && dance);
    // The favourites view's list: its own order, not the catalog's.
    FavoritesProvider::instance().RegisterVideos(
        std::make_shared<VideoList>(VideoList{rainbow, dance}));
    FavoritesProvider::instance().setCurrentVideo(rainbow);
    // Set after SetUp() but before the first frame, so the player still sees it when it starts.
    VideosSceneManager::currentGroup = "favorites";
    harness.frames(1);
    EXPECT_EQ(title->text, rainbow->name);
    player->OnNextPressed();
    harness.frames(1);
    EXPECT_EQ(title->text, dance->name);
    player->OnNextPressed();
    harness.frames(1);
    // The list holds two videos, so the second press wraps around to the first.
    EXPECT_EQ(title->text, rainbow->name);
}

TEST_F(PlayerTest, OpenedWithNothingChosenItPlaysTheFirstEpisodeOnTheDeviceAndNextMovesOn) {
    InAppsFactory::GetInappsProvider().RefreshList();
    VideoProvider::instance().setCurrentVideo(nullptr);
    harness.frames(1);
    auto list = VideoProvider::instance().videosList();
    // With a single episode, next would lead back to the same one and the last check would prove
    // nothing.
    ASSERT_GE(list->size(), 2u);
    EXPECT_EQ(title->text, list->front()->name);
    EXPECT_TRUE(untilPictureShows());
    player->OnNextPressed();
    harness.frames(1);
    EXPECT_EQ(title->text, (*list)[1]->name);
}

TEST_F(PlayerTest, ThePictureStaysHiddenUntilTheNewSourceHasAPicture) {
    choose("en_ant_dance");
    harness.frames(1);
    EXPECT_FALSE(picture->enabled);
    ASSERT_TRUE(untilPictureShows());
    EXPECT_GE(surface->frame(), 1);
    // Remembered so that the loop below can tell the new clip's picture from a leftover of the old
    // one.
    const std::string first = surface->clip()->path();

    player->OnNextPressed();
    // Checked without a frame in between: the press itself hides the picture and the holder, so
    // the old image cannot linger.
    EXPECT_FALSE(picture->enabled);
    EXPECT_FALSE(holder->activeSelf());
    // From the change on, the picture only comes back with the new clip's own.
    for (int i = 0; i < 240 && !picture->enabled; ++i) {
        harness.frames(1);
        if (picture->enabled) {
            EXPECT_NE(surface->clip()->path(), first);
            EXPECT_GE(surface->frame(), 1);
        }
    }
    EXPECT_TRUE(picture->enabled);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_TRUE(surface->skipOnDrop);
}

TEST_F(PlayerTest, EachEndAdvancesExactlyOneEpisodeAfterAnyPressesAndWhileLocked) {
    choose("en_ant_dance");
    harness.frames(1);
    // Three pairs of next and previous end on the starting episode after six source changes. If
    // each change left its own end handler behind, a single end would skip several episodes.
    for (int i = 0; i < 3; ++i) {
        player->OnNextPressed();
        harness.frames(1);
        player->OnPreviousPressed();
        harness.frames(1);
    }
    auto list = VideoProvider::instance().videosList();
    const int before = VideoProvider::instance().currentVideoIndex;
    player->OnLockPressed();
    ASSERT_TRUE(untilPictureShows());
    // Jumps close to the end so the episode finishes within the 120 frames allowed below.
    surface->setTime(surface->length() - 0.3);
    for (int i = 0; i < 120 && VideoProvider::instance().currentVideoIndex == before; ++i)
        harness.frames(1);
    const int after = VideoProvider::instance().currentVideoIndex;
    // The remainder makes the last episode lead to the first: with five episodes, index 4 goes to
    // 0.
    EXPECT_EQ(after, (before + 1) % static_cast<int>(list->size()));
    // Two more frames would reveal a second advance from the same end.
    harness.frames(2);
    EXPECT_EQ(title->text, (*list)[after]->name);
    EXPECT_EQ(VideoProvider::instance().currentVideoIndex, after);
    EXPECT_TRUE(player->isLocked());
}

// Past the wind-down time the episode on screen plays to its end and holds
// the goodnight off meanwhile; no button and no end starts another one.
TEST_F(PlayerTest, PastTheWindDownTimeTheEpisodeOnShowIsTheLast) {
    WindDownTimer& timer = WindDownTimer::instance();
    timer.today = [] { return std::string("2026-12-24"); };
    timer.setLimitMinutes(15);
    choose("en_ant_dance");
    ASSERT_TRUE(untilPictureShows());
    timer.Count(15 * 60, Navigator::Scenes::VIDEOS_SCENE);
    const std::string episode = title->text;
    const int index = VideoProvider::instance().currentVideoIndex;

    harness.frames(1);
    EXPECT_FALSE(timer.GoodnightDue(Navigator::Scenes::VIDEO_PLAYER_SCENE)) << "still playing";
    surface->setTime(surface->length() - 0.3);
    for (int i = 0; i < 120 && surface->isPlaying(); ++i)
        harness.frames(1);
    harness.frames(2);
    EXPECT_EQ(title->text, episode);
    EXPECT_EQ(VideoProvider::instance().currentVideoIndex, index) << "no next one at the end";
    EXPECT_TRUE(timer.GoodnightDue(Navigator::Scenes::VIDEO_PLAYER_SCENE));

    // Next and previous after the end start nothing either.
    for (auto press : {&Player::OnNextPressed, &Player::OnPreviousPressed}) {
        std::invoke(press, player);  // GCC 12's vptr check misreads `(player->*press)()`
        harness.frames(3);
        EXPECT_FALSE(surface->isPlaying());
        EXPECT_TRUE(timer.GoodnightDue(Navigator::Scenes::VIDEO_PLAYER_SCENE));
    }
}

TEST_F(PlayerTest, TheOverlayHidesFourSecondsAfterTheLastRestartOnlyWhilePlayingAndUnheld) {
    choose("en_ant_dance");
    harness.frames(1);
    ASSERT_TRUE(untilPictureShows());
    // Waits 3.5 seconds and then 0.6, so the checks fall on both sides of the four-second mark.
    // The early one keeps some distance because frames have already passed while waiting for the
    // picture.
    harness.seconds(3.5);
    EXPECT_TRUE(overlayBool());
    harness.seconds(0.6);
    EXPECT_FALSE(overlayBool());
    EXPECT_FALSE(player->controlsAvailable());

    // A tap brings it back for another four seconds.
    player->OnInteraction();
    EXPECT_TRUE(overlayBool());
    harness.seconds(3.9);
    EXPECT_TRUE(overlayBool());

    // A held control keeps it up; letting go restarts the four seconds.
    player->RegisterInteraction();
    // Longer than the four seconds, so the overlay would be gone if holding a control did not stop
    // the timer.
    harness.seconds(6);
    EXPECT_TRUE(overlayBool());
    player->UnRegisterInteraction();
    // The release starts a full new wait: still shown after 3.8 seconds, hidden after 4.2.
    harness.seconds(3.8);
    EXPECT_TRUE(overlayBool());
    harness.seconds(0.4);
    EXPECT_FALSE(overlayBool());

    // Paused, it never hides.
    player->OnInteraction();
    player->OnPlayPausePressed();
    EXPECT_EQ(playPause->art(), "button_play");
    // More than twice the usual wait, to show that the pause stops the hiding and does not just
    // delay it once.
    harness.seconds(9);
    EXPECT_TRUE(overlayBool());
    player->OnPlayPausePressed();
    EXPECT_EQ(playPause->art(), "button_pause");
    EXPECT_TRUE(surface->isPlaying());
    // Resuming starts the wait again, so the nine paused seconds do not hide the overlay at once.
    harness.seconds(4.2);
    EXPECT_FALSE(overlayBool());
}

TEST_F(PlayerTest, AfterAPauseTheNextEpisodePlaysAndTheButtonOffersAPause) {
    choose("en_ant_dance");
    harness.frames(1);
    ASSERT_TRUE(untilPictureShows());
    player->OnPlayPausePressed();
    EXPECT_TRUE(surface->isPaused());
    EXPECT_EQ(playPause->art(), "button_play");
    // Next is pressed while paused, and the pause must not carry over to the new episode or leave
    // the play icon showing.
    player->OnNextPressed();
    ASSERT_TRUE(untilPictureShows());
    EXPECT_TRUE(surface->isPlaying());
    EXPECT_EQ(playPause->art(), "button_pause");
}

TEST_F(PlayerTest, LockedTapsAndBackOnlyShowTheLock) {
    choose("en_ant_dance");
    harness.frames(1);
    // Drops any trigger left from the start, so the next check sees only what the lock press
    // fires.
    fired(Player::SHOW_LOCK);
    player->OnLockPressed();
    EXPECT_TRUE(player->isLocked());
    EXPECT_FALSE(overlayBool());
    EXPECT_TRUE(fired(Player::SHOW_LOCK));

    player->OnInteraction();
    EXPECT_TRUE(fired(Player::SHOW_LOCK));
    EXPECT_FALSE(overlayBool());

    player->OnBackPressed();
    EXPECT_TRUE(fired(Player::SHOW_LOCK));
    // The same back request as the direct call above, this time through the input system, which
    // the player reads during a frame.
    platform::Input::pressBack();
    harness.frames(1);
    EXPECT_TRUE(fired(Player::SHOW_LOCK));
    EXPECT_FALSE(player->hasBack);
    EXPECT_TRUE(holder->activeSelf());

    // The hide timer ending while locked only shows the lock again.
    harness.seconds(4.2);
    EXPECT_TRUE(fired(Player::SHOW_LOCK));
    EXPECT_FALSE(overlayBool());
}

TEST_F(PlayerTest, UnlockedBackHidesThePictureAndLeaves) {
    choose("en_ant_dance");
    harness.frames(1);
    ASSERT_TRUE(untilPictureShows());
    // Without the lock the same key leaves the player: it hides the picture and the holder and
    // sets hasBack.
    platform::Input::pressBack();
    harness.frames(1);
    EXPECT_TRUE(player->hasBack);
    EXPECT_FALSE(picture->enabled);
    EXPECT_FALSE(holder->activeSelf());
}

TEST_F(PlayerTest, TheLockOpensAfterAHoldOf101StepsAndNotBefore) {
    choose("en_ant_dance");
    harness.frames(1);
    // Tries one step too few and then just enough. The first round ends still locked with the bar
    // reset, and the second has to count its 101 steps from there.
    for (int held : {100, 101}) {
        player->OnLockPressed();
        fired(Player::SHOW_LOCK);
        player->OnLockIconPressed(true);
        EXPECT_TRUE(fired(Player::SHOW_LOCK_TIMER));
        harness.frames(held);
        const bool opened = held == 101;
        EXPECT_EQ(player->isLocked(), !opened) << held;
        if (!opened) {
            // After 100 steps the bar is as good as full, yet the lock must still be closed.
            EXPECT_NEAR(hold->value(), 1.0f, 0.011f);
            player->OnLockIconPressed(false);
            EXPECT_TRUE(player->isLocked());
            EXPECT_EQ(hold->value(), 0);
            EXPECT_FALSE(hold->object().activeSelf());
            EXPECT_TRUE(fired(Player::HIDE_LOCK));
            // Nothing runs on after a release.
            harness.frames(5);
            EXPECT_TRUE(player->isLocked());
            continue;
        }
        // Opening the lock brings the overlay back, hides the lock icon and empties the bar
        // without waiting for the finger to lift.
        EXPECT_TRUE(overlayBool());
        EXPECT_FALSE(lockIcon->activeSelf());
        EXPECT_EQ(hold->value(), 0);
        EXPECT_TRUE(fired(Player::HIDE_LOCK));
        // Letting go after the unlock only resets the bar once more.
        player->OnLockIconPressed(false);
        EXPECT_TRUE(fired(Player::HIDE_LOCK));
        EXPECT_FALSE(player->isLocked());
        // Unlocked, the overlay hides again after four seconds of playback.
        harness.seconds(4.2);
        EXPECT_FALSE(overlayBool());
    }
}

TEST_F(PlayerTest, DraggingTheSliderSeeksToTheNearestPictureAndToThePictureNearTheStart) {
    download("en_clap_along", fixture("nine_point_nine.mp4"));
    choose("en_clap_along");
    harness.frames(1);
    ASSERT_TRUE(untilPictureShows());
    ASSERT_NEAR(surface->length(), 9.9, 0.01);

    player->OnSliderInteraction(true);
    EXPECT_TRUE(player->wasPlaying);
    EXPECT_TRUE(surface->isPaused());
    progress->setValue(0.52f);
    harness.frames(2);
    EXPECT_NEAR(surface->time(), 5.1, 1e-3) << "5.148 s: the picture at 5.1 s, not a whole second";

    progress->setValue(0.01f);  // 0.99 of a picture
    harness.frames(2);
    EXPECT_EQ(surface->frame(), 2);

    // Released on a picture, the slider follows playback from there.
    progress->setValue(0.5f);
    harness.frames(2);
    const double landed = surface->time();
    EXPECT_NEAR(landed, 4.95, 0.051);
    player->OnSliderInteraction(false);
    EXPECT_TRUE(surface->isPlaying());
    harness.seconds(1.2);
    EXPECT_GT(surface->time(), landed + 1);
    EXPECT_NEAR(progress->value(), surface->time() / 9.9, 0.011);
}

// A file that declares 10 pictures a second but shows ten a second only up
// to 2 s and then two a second, the last at 7.5 s: 32 pictures at the
// declared rate would be 3.2 s.
class UnevenRatePlayerTest : public PlayerTest {
  protected:
    // The length the file's container gives, as ffprobe read it.
    static double containerDuration() {
        return std::stod(platform::readFile(fixture("uneven_rate.duration")).value_or("0"));
    }
    // When each picture of the file is shown, as it was made.
    static std::vector<double> pictureStarts() {
        std::vector<double> starts;
        for (int n = 0; n < 32; ++n)
            starts.push_back(n < 20 ? n * 0.1 : 2 + (n - 20) * 0.5);
        return starts;
    }
    static double nearestStart(double seconds) {
        double best = 0;
        for (double start : pictureStarts())
            if (std::abs(start - seconds) < std::abs(best - seconds))
                best = start;
        return best;
    }
    // How long the picture shown at `seconds` stays.
    static double pictureAround(double seconds) { return seconds < 2 ? 0.1 : 0.5; }
};

TEST_F(UnevenRatePlayerTest, TheSliderSpansTheWholeFileAndADragLandsOnTheNearestPicture) {
    download("en_clap_along", fixture("uneven_rate.mp4"));
    choose("en_clap_along");
    harness.frames(1);
    ASSERT_TRUE(untilPictureShows());
    const double duration = containerDuration();
    ASSERT_GT(duration, 7.5);
    ASSERT_LT(duration, 7.7);
    ASSERT_NEAR(surface->frameCount() / surface->frameRate(), 3.2, 0.01);

    // Playing, the slider reads the time over the container's length: the
    // length it implies is that within one picture (the last lasts 0.1 s).
    for (double part : {0.5, 0.9}) {
        SCOPED_TRACE(part);
        for (int frame = 0; frame < 600 && surface->time() < part * duration; ++frame)
            harness.frames(1);
        ASSERT_GE(surface->time(), part * duration);
        ASSERT_GT(progress->value(), 0);
        EXPECT_NEAR(surface->time() / progress->value(), duration, 0.1);
    }

    // Dragged, it seeks to the picture nearest its share of the length.
    player->OnSliderInteraction(true);
    for (float value : {0.25f, 0.5f, 0.98f}) {
        SCOPED_TRACE(value);
        progress->setValue(value);
        harness.frames(2);
        const double wanted = value * duration;
        EXPECT_NEAR(surface->time(), nearestStart(wanted), 1e-3);
        EXPECT_LE(std::abs(surface->time() - wanted), pictureAround(wanted));
    }
    player->OnSliderInteraction(false);
    harness.frames(2);
    EXPECT_NEAR(progress->value(), surface->time() / duration, 0.011);
}

// The picture's shape on screens of both kinds, for files of both kinds.
struct RatioCase {
    int screenWidth, screenHeight;
    const char* file;
    // True when the picture fills the screen's height with bars left and right, false when it
    // fills the width.
    bool fullHeight;
};

class PlayerRatioTest : public PlayerTest, public ::testing::WithParamInterface<RatioCase> {
  protected:
    // GetParam() reads a static that GoogleTest sets before it builds the fixture, so it can be
    // used while the base class is still being constructed.
    PlayerRatioTest()
        : PlayerTest({.width = GetParam().screenWidth, .height = GetParam().screenHeight}) {}
};

TEST_P(PlayerRatioTest, TheEpisodeKeepsItsOwnShapeWithBarsOnTheRightSides) {
    const RatioCase c = GetParam();
    download("en_clap_along", fixture(c.file));
    // A full-height episode before it must not leave its shape behind.
    download("en_sun_song", fixture("four_by_three.mp4"));
    choose("en_sun_song");
    harness.frames(1);
    ASSERT_TRUE(untilPictureShows());
    choose("en_clap_along");
    // The player started with the first episode, so it has to be told to take up the newly chosen
    // one.
    player->SetVideoPlayer();
    ASSERT_TRUE(untilPictureShows());

    platform::Rect shown = platform::RectTransform::of(picture->object())->screenRect();
    const float videoAspect = static_cast<float>(surface->width()) / surface->height();
    // Compares with the clip's own aspect, so a picture stretched to fill the screen fails even if
    // one side is right.
    EXPECT_NEAR(shown.w / shown.h, videoAspect, 0.02f);
    if (c.fullHeight) {
        EXPECT_NEAR(shown.h, c.screenHeight, 1.5f);
        // For a 4:3 clip on 1280x720 the width is 720 * 4 / 3 = 960, well short of 1270, so the
        // side bars are really there.
        EXPECT_LT(shown.w, c.screenWidth - 10);
    } else {
        EXPECT_NEAR(shown.w, c.screenWidth, 1.5f);
    }
}

// A 16:9 clip on 1024x768 fills the width and is 576 high. In the last case height over width is
// 950 / 1280 = 0.742 against 0.75 for the clip, close enough to be shown at full width although
// the clip is slightly the narrower shape.
INSTANTIATE_TEST_SUITE_P(
    Screens, PlayerRatioTest,
    ::testing::Values(RatioCase{1280, 720, "four_by_three.mp4", true},
                      RatioCase{1024, 768, "sixteen_by_nine.mp4", false},
                      RatioCase{1280, 720, "sixteen_by_nine.mp4", false},
                      // 160x120 on 1280x950: the ratios differ by less than 0.01
                      RatioCase{1280, 950, "four_by_three.mp4", false}),
    [](const ::testing::TestParamInfo<RatioCase>& info) {
        // Test names may hold only letters, digits and underscores, so the file name is cut at its
        // dot: four_by_three_on_1280x720.
        std::string file = info.param.file;
        return file.substr(0, file.find('.')) + "_on_" + std::to_string(info.param.screenWidth) +
               "x" + std::to_string(info.param.screenHeight);
    });

// An episode counted as on the device whose file does not play is not on the
// device: its file goes, the player goes back, and the videos scene shows its
// server panel, so the next tap on the tile downloads it again.
TEST_F(PlayerTest, AnEpisodeThatCannotBePlayedGoesBackToNotOnTheDeviceAndTellsTheVideosScene) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: no file at all
    };
    const std::string whole = platform::readFile(fixture("nine_point_nine.mp4")).value_or("");
    ASSERT_GT(whole.size(), 4096u);
    const std::string file = harness.dataDir().file("en_clap_along_video.m4v");
    const std::string other = harness.dataDir().file("en_sun_song_video.m4v");
    download("en_sun_song", fixture("four_by_three.mp4"));
    const std::string otherBytes = platform::readFile(other).value_or("");
    const Case cases[] = {{"missing", std::nullopt},
                          {"empty", std::string()},
                          {"not a video", std::string("just some text\n")},
                          {"cut short", whole.substr(0, 2048)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (c.bytes) {
            ASSERT_TRUE(platform::writeFile(file, *c.bytes));
        }
        // Marked on the device by an earlier look, as after a file went away.
        catalogVideo("en_clap_along")->isDownloaded = true;
        VideosSceneManager::serverErrorOnStart = false;
        player->hasBack = false;
        choose("en_clap_along");
        player->SetVideoPlayer();
        harness.seconds(1);
        EXPECT_FALSE(picture->enabled);
        EXPECT_TRUE(player->hasBack) << "the player went back";
        EXPECT_TRUE(VideosSceneManager::serverErrorOnStart);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(catalogVideo("en_clap_along")->isDownloaded);
        EXPECT_EQ(platform::readFile(other), otherBytes) << "another episode is left as it was";
    }
    // A good file clears nothing and stays.
    VideosSceneManager::serverErrorOnStart = false;
    player->hasBack = false;
    download("en_clap_along", fixture("nine_point_nine.mp4"));
    choose("en_clap_along");
    player->SetVideoPlayer();
    EXPECT_TRUE(untilPictureShows());
    EXPECT_FALSE(player->hasBack);
    EXPECT_FALSE(VideosSceneManager::serverErrorOnStart);
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
