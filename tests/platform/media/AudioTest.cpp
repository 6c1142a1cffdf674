/*
 * Checks sound loading, playback sources and background clip requests without a sound device.
 * Fixture clips of known length are decoded, and playback is then driven by a simulated clock on
 * which 60 frames make one second. Expected positions and end times therefore follow from frame
 * counts and hold to within a frame or so, independent of how fast the machine is. Requests decode
 * on a worker in real time, so their tests sleep between frames, yet a result may appear only when
 * a frame runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "MediaTestSupport.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/io/Resources.h"
#include "platform/media/Audio.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioClipRequest.h"
#include "platform/media/AudioSource.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace platform;
using pomtik::test::mediaFixture;

namespace {

class AudioTest : public pomtik::test::HeadlessEngineTest {};

TEST_F(AudioTest, DecodedClipsKnowTheirLength) {
    struct Case {
        const char* file;
        double seconds;
    };
    // The WAV is at 22050 Hz mono, so its length also checks the conversion
    // to the mixer's format.
    for (auto c : {Case{"tone.mp3", 1.5}, Case{"tone.ogg", 2.5}, Case{"beep.wav", 0.75}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto clip = AudioClip::loadFile(mediaFixture(c.file), &error);
        ASSERT_TRUE(clip) << error;
        // The margin of 0.03 s leaves room for padding that compressed formats may add. A sample
        // rate or channel count taken wrongly would be off by a factor, far outside it.
        EXPECT_NEAR(clip->length(), c.seconds, 0.03);
        EXPECT_EQ(clip->name(), std::filesystem::path(c.file).stem().string());
    }
}

TEST_F(AudioTest, PackagedSoundsAreFoundWithoutTheirExtension) {
    // The resource root is shared by the whole process. It is put back before the first ASSERT,
    // which would leave the test early and carry the changed root into later tests.
    std::string before = Resources::root();
    Resources::setRoot(POMTIK_MEDIA_FIXTURES);
    auto beep = AudioClip::load("beep");
    auto none = AudioClip::load("no_such_sound");
    Resources::setRoot(before);
    ASSERT_TRUE(beep);
    EXPECT_NEAR(beep->length(), 0.75, 0.03);
    EXPECT_FALSE(none);
}

TEST_F(AudioTest, AFileThatIsNotSoundFailsWithAReason) {
    pomtik::test::TempDir dir;
    std::ofstream(dir.file("page_03.mp3")) << "not an mp3 at all";
    std::string error;
    EXPECT_FALSE(AudioClip::loadFile(dir.file("page_03.mp3"), &error));
    // The reason has to name the file, so that a log line alone tells which sound is broken.
    EXPECT_NE(error.find("page_03.mp3"), std::string::npos) << error;
}

// --- sources on the simulated clock ---

class AudioSourceTest : public pomtik::test::HeadlessEngineTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, so that the clip and the object are made in the engine it
        // prepares.
        HeadlessEngineTest::SetUp();
        clip = AudioClip::loadFile(mediaFixture("tone.mp3"));
        ASSERT_TRUE(clip);
        source = Object::create("narration")->addComponent<AudioSource>();
        source->clip = clip;
    }
    // Frames until the source stops playing (at most `limit`).
    int framesUntilSilent(int limit) {
        // The limit ends the loop when a source never stops, as a looping one would not; the
        // caller then sees n equal to limit.
        int n = 0;
        while (source->isPlaying() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    AudioClipPtr clip;
    // Points to the component attached to the "narration" object. The fixture only borrows it and
    // does not delete it.
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, AHeadlessClipEndsAfterItsOwnDuration) {
    // For a clip of 1.5 s this is 90 frames. One frame either way is allowed, as the end may fall
    // just before or after a frame boundary.
    const int expected = static_cast<int>(std::ceil(clip->length() * 60));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    int n = framesUntilSilent(1000);
    EXPECT_NEAR(n, expected, 1);
    EXPECT_FALSE(source->isPlaying());
    // A source that ran out reports 0, not the clip's length.
    EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioSourceTest, ACopyTakesTheSettingsNotThePlayback) {
    source->loop = true;
    source->setVolume(0.25f);
    source->Play();
    frames(10);
    Object* copy = Object::Instantiate(source->object());
    auto* copied = copy->getComponent<AudioSource>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->clip, clip);
    EXPECT_TRUE(copied->loop);
    EXPECT_FLOAT_EQ(copied->volume(), 0.25f);
    EXPECT_FALSE(copied->isPlaying());
    // The copy is made 10 frames into playback, so a copied position would show here as about
    // 0.17.
    EXPECT_EQ(copied->time(), 0);
    copied->Play();
    frames(6);
    EXPECT_NEAR(copied->time(), 0.1, 0.02);
    // The original ran for 10 frames before the copy and 6 after it, 16 in all, while the copy has
    // only its own 6, which is 0.1 s.
    EXPECT_NEAR(source->time(), 16 / 60.0, 0.02);
}

TEST_F(AudioSourceTest, PausedTimeDoesNotCount) {
    source->Play();
    frames(30);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    double held = source->time();
    EXPECT_NEAR(held, 0.5, 0.02);
    // 120 frames are 2 s, longer than the whole clip. If paused time counted, the source would
    // have finished by now.
    frames(120);
    EXPECT_DOUBLE_EQ(source->time(), held);
    source->UnPause();
    int rest = framesUntilSilent(1000);
    // With 0.5 s of 1.5 s played, about 60 frames remain.
    EXPECT_NEAR(rest, (clip->length() - held) * 60, 1.5);
}

TEST_F(AudioSourceTest, PlayFromAMomentRunsOnToTheClipsEnd) {
    // The later start comes first, so the second round also shows that PlayFrom can go back to an
    // earlier moment. From 1.0 about 30 frames remain, from 0.25 about 75.
    for (const double from : {1.0, 0.25}) {
        SCOPED_TRACE(from);
        source->PlayFrom(from);
        frames(1);
        EXPECT_NEAR(source->time(), from + 1 / 60.0, 0.02);
        const int rest = framesUntilSilent(1000);
        EXPECT_NEAR(rest, (clip->length() - from) * 60, 1.5);
        EXPECT_EQ(source->time(), 0);
    }
    // 9 s lies well beyond the clip's 1.5 s.
    source->PlayFrom(9);
    frames(1);
    EXPECT_FALSE(source->isPlaying()) << "past the end there is nothing left to hear";
    // A pause in the middle holds the moment; Play starts over.
    source->PlayFrom(0.5);
    frames(6);
    source->Pause();
    // 0.5 s from the start position plus 6 frames, 0.1 s.
    EXPECT_NEAR(source->time(), 0.6, 0.02);
    source->UnPause();
    source->Play();
    frames(1);
    EXPECT_NEAR(source->time(), 1 / 60.0, 0.01);
}

TEST_F(AudioSourceTest, PlayStartsOverAndStopSilences) {
    source->Play();
    frames(60);
    source->Play();
    // No frame has passed since the second Play, so the position must be back at zero and not
    // merely close to it.
    EXPECT_NEAR(source->time(), 0, 1e-9);
    frames(30);
    EXPECT_NEAR(source->time(), 0.5, 0.02);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioSourceTest, ALoopingClipKeepsPlayingAndWrapsItsTime) {
    source->loop = true;
    source->Play();
    // Two and a half rounds: for 1.5 s that is 225 frames or 3.75 s, which wraps to 0.75 s.
    frames(static_cast<int>(clip->length() * 60 * 2.5));
    EXPECT_TRUE(source->isPlaying());
    // Comparing with the engine's clock works because Play was called before any frame ran, so
    // clip and clock started together.
    EXPECT_NEAR(source->time(), std::fmod(Time::time(), clip->length()), 0.02);
}

TEST_F(AudioSourceTest, SourcesPlayIndependentlyAndDeactivationStops) {
    auto* other = Object::create("music")->addComponent<AudioSource>();
    other->clip = AudioClip::loadFile(mediaFixture("tone.ogg"));
    // Looping rules out that the music ends on its own; only the deactivation can stop it.
    other->loop = true;
    other->Play();
    source->Play();
    source->Stop();
    EXPECT_TRUE(other->isPlaying());
    other->object().setActive(false);
    EXPECT_FALSE(other->isPlaying());
}

TEST_F(AudioSourceTest, NoClipMeansNothingPlays) {
    source->clip = nullptr;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlaysAreLoggedByNameOnlyWhenAsked) {
    pomtik::test::LogLines capture;
    source->Play();
    Audio::setLogPlays(true);
    source->Play();
    source->clip = nullptr;
    source->Play();
    // The switch applies to all sources, so it is turned off again for the tests that follow.
    Audio::setLogPlays(false);
    source->clip = clip;
    source->Play();
    const std::string log = capture.text();
    // Of four Play calls only the second leaves a line. The first and last happen with logging
    // off, and the third has no clip to name.
    EXPECT_EQ(log, "sound played: tone\n");
}

// --- file:// requests ---

class AudioClipRequestTest : public pomtik::test::HeadlessEngineTest {
  protected:
    // Frames (with a little real time for the worker) until done.
    static int framesUntilDone(AudioClipRequest& r) {
        // Up to 500 rounds of at least 5 ms give the worker 2.5 s or more. The frame in each round
        // is needed as well, since a finished result is handed over only there.
        int n = 0;
        while (!r.isDone() && n < 500) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(AudioClipRequestTest, ALocalFileArrivesAtAFrameBoundary) {
    auto request = AudioClipRequest::GetAudioClip("file://" + mediaFixture("tone.mp3"));
    // Decoding takes far less than this; the result still waits for a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(request->isDone());
    int n = framesUntilDone(*request);
    EXPECT_GE(n, 1);
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    ASSERT_TRUE(request->clip());
    EXPECT_NEAR(request->clip()->length(), 1.5, 0.03);
}

TEST_F(AudioClipRequestTest, FilesThatCannotBeReadEndAsNetworkErrors) {
    pomtik::test::TempDir dir;
    std::ofstream(dir.file("garbled.mp3")) << "ID3? no";
    struct Case {
        std::string url;
        std::string named;  // what the error text must name
    };
    const Case cases[] = {
        {"file://" + dir.file("missing_05.mp3"), "missing_05.mp3"},
        {"file://" + dir.file("garbled.mp3"), "garbled.mp3"},
        {"ftp://example.invalid/a.mp3", "ftp://example.invalid/a.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = AudioClipRequest::GetAudioClip(c.url);
        // Even a URL scheme that is not supported must not fail on the spot: callers see errors at
        // a frame boundary, just like results.
        EXPECT_FALSE(request->isDone());
        EXPECT_GE(framesUntilDone(*request), 1);
        ASSERT_TRUE(request->isDone());
        EXPECT_TRUE(request->isNetworkError());
        EXPECT_FALSE(request->clip());
        EXPECT_NE(request->error().find(c.named), std::string::npos) << request->error();
    }
}

}  // namespace
