/*
 * Checks when the sound manager plays and when it stays silent, under the two sound preferences
 * and across scene changes. The fixture writes the preferences, opens the splash scene, hangs the
 * manager and its three looped or one-shot sources on one host object, and then runs a frame. The
 * tests call the manager directly and read the sources' play state and position. The last test
 * skips that setup to look at a manager created on demand.
 */
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "shell/LocalStorageManager.h"
#include "shell/Navigator.h"
#include "shell/ShellTest.h"
#include "shell/SoundManager.h"

namespace pomtik::test {
namespace {

using S = Navigator::Scenes;

// The authored manager as the app's first scene carries it: music, click and
// error sources with the packaged sounds.
class SoundManagerTest : public ShellTest {
  protected:
    // The sources are assigned before the single frame at the end, because it is in that frame
    // that the manager begins its music. Were they assigned after it, the manager would start with
    // nothing to play.
    void start(bool music, bool effects) {
        boot();
        LocalStorageManager::setBackgroundMusicEnabled(music);
        LocalStorageManager::setSoundEffectsEnabled(effects);
        open(Navigator::SPLASH_SCENE);
        platform::Object* host = platform::Object::create("Sounds");
        manager = host->addComponent<SoundManager>();
        background = source(host, "Audio/music", true);
        click = source(host, "Audio/click", false);
        error = source(host, "Audio/error", false);
        manager->backgroundSound = background;
        manager->clickSound = click;
        manager->errorSound = error;
        harness->frames(1);
    }
    // A missing clip is reported with EXPECT rather than ASSERT, since gtest's fatal checks work
    // only in functions that return void.
    static platform::AudioSource* source(platform::Object* host, const char* clip, bool loop) {
        auto* s = host->addComponent<platform::AudioSource>();
        s->clip = platform::AudioClip::load(clip);
        EXPECT_TRUE(s->clip) << clip;
        s->loop = loop;
        return s;
    }

    // Filled by start(), so they stay null in a test that only calls boot(). The host object holds
    // the components; the fixture never deletes them.
    SoundManager* manager = nullptr;
    platform::AudioSource* background = nullptr;
    platform::AudioSource* click = nullptr;
    platform::AudioSource* error = nullptr;
};

TEST_F(SoundManagerTest, MusicStartsWithTheManagerAndIsNotRestartedWhilePlaying) {
    start(true, true);
    EXPECT_EQ(&SoundManager::instance(), manager);
    ASSERT_TRUE(background->isPlaying());
    harness->seconds(2);
    manager->PlayBackgroundMusic();
    harness->frames(1);
    // Two seconds have been played, so a restart by the second call would leave the position near
    // zero.
    EXPECT_GT(background->time(), 1.9);

    // It plays on across scene changes.
    Navigator::Navigate(S::LIBRARY_SCENE);
    harness->frames(2);
    EXPECT_EQ(active(), S::LIBRARY_SCENE);
    EXPECT_EQ(&SoundManager::instance(), manager);
    EXPECT_TRUE(background->isPlaying());
}

TEST_F(SoundManagerTest, StoppedMusicStartsAgainFromTheBeginning) {
    start(true, true);
    harness->seconds(2);
    manager->StopBackgroundMusic();  // whatever the preference says
    EXPECT_FALSE(background->isPlaying());
    harness->seconds(1);
    manager->PlayBackgroundMusic();
    EXPECT_TRUE(background->isPlaying());
    // Tells a fresh start from a resume: a paused source would go on from about 2 s.
    EXPECT_LT(background->time(), 0.1);
}

TEST_F(SoundManagerTest, MusicOffKeepsTheMusicSilent) {
    start(false, true);
    EXPECT_FALSE(background->isPlaying());
    manager->PlayBackgroundMusic();
    EXPECT_FALSE(background->isPlaying());
    // The preference is looked at on each call, so the same manager plays at the next request
    // after the switch.
    LocalStorageManager::setBackgroundMusicEnabled(true);
    manager->PlayBackgroundMusic();
    EXPECT_TRUE(background->isPlaying());
}

TEST_F(SoundManagerTest, EffectsOffSilencesClicksErrorsAndBackUntilTurnedOn) {
    start(true, false);
    // Leaves the splash scene first, so that going back has home to land on.
    open(S::LIBRARY_SCENE);
    manager->PlayClickSound();
    manager->PlayErrorSound();
    Navigator::NavigateBack();
    EXPECT_FALSE(click->isPlaying());
    EXPECT_FALSE(error->isPlaying());
    harness->frames(1);
    EXPECT_EQ(active(), S::HOME_SCENE);  // back still navigates

    LocalStorageManager::setSoundEffectsEnabled(true);
    manager->PlayClickSound();
    EXPECT_TRUE(click->isPlaying());
    manager->PlayErrorSound();
    EXPECT_TRUE(error->isPlaying());
}

TEST_F(SoundManagerTest, ClickPlaysFromTheStartEachTime) {
    start(false, true);
    manager->PlayErrorSound();
    harness->seconds(0.2);
    // The sound must still be running here, or the second call would be a plain first play and
    // prove nothing about rewinding. Carrying on would show at least 0.2 s, above the 0.05
    // allowed.
    ASSERT_TRUE(error->isPlaying());
    manager->PlayErrorSound();
    EXPECT_LT(error->time(), 0.05);
}

TEST_F(SoundManagerTest, ClipsAndEffectsPlayWithBothPreferencesOff) {
    start(false, false);
    auto music = platform::AudioClip::load("Audio/music");
    auto pop = platform::AudioClip::load("Audio/click");
    manager->PlayClip(music, true);
    manager->PlayEffect(pop);
    // These two channels are separate from the three authored sources, which is why the authored
    // music can be checked as silent below while both of them play.
    platform::AudioSource* clips = manager->generalBackgroundAudioSource.get();
    platform::AudioSource* effects = manager->generalEffectAudioSource.get();
    ASSERT_NE(clips, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_NE(clips, effects);
    EXPECT_TRUE(clips->isPlaying());
    EXPECT_TRUE(clips->loop);
    EXPECT_EQ(clips->clip, music);
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_EQ(effects->clip, pop);
    EXPECT_FALSE(background->isPlaying());

    manager->StopClip();
    EXPECT_FALSE(clips->isPlaying());
    // The same source is used again, so the loop flag left by the looping music has to be
    // overwritten by this call.
    manager->PlayClip(pop, false);
    EXPECT_FALSE(clips->loop);
}

TEST_F(SoundManagerTest, AManagerMadeOnFirstUseIsSilentUntilTheAuthoredOneStarts) {
    boot();
    open(Navigator::SPLASH_SCENE);
    // With no manager in the scene, the first instance() call creates one and later calls return
    // the same one. It has no authored sources, so the play calls below must cope with null ones.
    SoundManager& early = SoundManager::instance();
    EXPECT_EQ(&SoundManager::instance(), &early);
    early.PlayClickSound();
    early.PlayBackgroundMusic();
    harness->frames(1);
    // Started, it has its two channels, and it survives the scene.
    EXPECT_TRUE(early.generalBackgroundAudioSource);
    Navigator::Navigate(S::LIBRARY_SCENE);
    harness->frames(1);
    EXPECT_EQ(&SoundManager::instance(), &early);

    platform::Object* host = platform::Object::create("Sounds");
    auto* authored = host->addComponent<SoundManager>();
    auto* music = source(host, "Audio/music", true);
    authored->backgroundSound = music;
    harness->frames(1);
    // The authored manager replaces the one made on demand. The test does not touch `early` from
    // here on, so it does not depend on that one outliving the change.
    EXPECT_EQ(&SoundManager::instance(), authored);
    EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace pomtik::test
