#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/media/Audio.h"
#include "platform/media/VideoPipeline.h"
#include "platform/media/VideoSurface.h"
#include "platform/render/Renderer.h"
#include "support/LogLines.h"

using namespace platform;
using pomtik::test::mediaFixture;

namespace {

// A video's sound as the mixer takes it. The device is opened the windowed
// way (on SDL's dummy driver here), so the pipeline decodes the sound track;
// the feed is called by the test instead of the mixer's thread.
class VideoSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FrameLoop::reset();
        ASSERT_TRUE(Audio::open(false));
        ASSERT_FALSE(Audio::headless());
    }
    void TearDown() override {
        FrameLoop::reset();
        Audio::close();
    }

    // Takes the pictures as fast as they come until the end of the stream
    // (true) or a minute has gone by (false: stuck), keeping their times.
    static bool takeEveryPicture(VideoPipeline& pipeline, std::vector<double>& times) {
        FrameQueue& frames = pipeline.frames();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            frames.waitForItem(std::chrono::milliseconds(20));
            while (VideoFrame* next = frames.front(pipeline.serial())) {
                if (next->isEnd())
                    return true;
                times.push_back(frames.pop().pts);
            }
        }
        return false;
    }

    // Zero crossings of the first channel of 16-bit samples.
    static int crossings(const std::vector<std::int16_t>& samples, int channels) {
        int n = 0;
        for (size_t i = channels; i < samples.size(); i += channels)
            n += (samples[i - channels] < 0) != (samples[i] < 0);
        return n;
    }
};

TEST_F(VideoSoundTest, TheSoundTrackReachesTheMixerFromTheSoughtPoint) {
    const Audio::Format format = Audio::format();
    ASSERT_EQ(SDL_AUDIO_BITSIZE(format.sdlFormat), 16);
    VideoPipeline pipeline(mediaFixture("counting.mp4"), true);
    ASSERT_EQ(pipeline.state(std::chrono::seconds(60)), VideoPipeline::State::Ready)
        << pipeline.error();
    ASSERT_TRUE(pipeline.info().hasSound);
    VideoSound* sound = pipeline.sound();
    ASSERT_TRUE(sound);

    const int serial = pipeline.seek(1.0);
    sound->paused = false;
    // A fifth of a second of the 440 Hz tone, once the decoder has it ready
    // (a busy machine may take a while; a minute means it is stuck).
    const int frames = format.frequency / 5;
    const size_t wanted = static_cast<size_t>(frames) * format.channels * sizeof(std::int16_t);
    for (int i = 0; i < 6000 && sound->samples.bytesOf(serial) < wanted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(sound->samples.bytesOf(serial), wanted);
    std::vector<std::int16_t> mixed(static_cast<size_t>(frames * format.channels), 0);
    VideoSound::feed(sound, reinterpret_cast<std::uint8_t*>(mixed.data()),
                     static_cast<int>(mixed.size() * sizeof(std::int16_t)));
    EXPECT_NEAR(crossings(mixed, format.channels), 2 * 440 / 5, 3);

    // What was mixed started at the point sought; the listener hears it once
    // the device's buffer has played out.
    double heard = 0;
    ASSERT_TRUE(sound->clock(serial, heard));
    EXPECT_NEAR(heard + Audio::outputLatency(), 1.0, 0.01);

    // Silent while paused, and at no volume.
    for (bool paused : {true, false}) {
        sound->paused = paused;
        sound->volume = paused ? 1.0f : 0.0f;
        std::vector<std::int16_t> quiet(4096, 0);
        VideoSound::feed(sound, reinterpret_cast<std::uint8_t*>(quiet.data()),
                         static_cast<int>(quiet.size() * sizeof(std::int16_t)));
        EXPECT_EQ(crossings(quiet, format.channels), 0) << (paused ? "paused" : "volume 0");
    }
}

// The way a windowed app plays: wall-clock frames, the sound track handed to
// the mixer's own thread while the pictures follow. Sound the mixer cannot
// take leaves the pictures playing on the app's clock.
TEST_F(VideoSoundTest, AWindowedSurfacePlaysWithItsSoundToTheEnd) {
    struct Case {
        const char* clip;
        double seconds;
        std::int64_t pictures;
    };
    ASSERT_TRUE(Renderer::instance().openHeadless(64, 64));
    for (auto c : {Case{"counting.mp4", 2, 50}, Case{"many_channels.mkv", 1, 10}}) {
        SCOPED_TRACE(c.clip);
        auto* surface = Object::create("screen")->addComponent<VideoSurface>();
        surface->playOnAwake = false;
        surface->setUrl(mediaFixture(c.clip));
        int ends = 0;
        surface->loopPointReached.add([&] { ++ends; });
        surface->Play();
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (ends == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const auto now = std::chrono::steady_clock::now();
            FrameLoop::frame(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        const double took = std::chrono::duration<double>(last - start).count();
        EXPECT_EQ(ends, 1);
        EXPECT_GT(took, c.seconds - 0.1);  // the clip's length, not faster
        // Every picture shown in turn, or passed over when a frame came late
        // (a busy machine): none is lost or shown twice.
        EXPECT_EQ(surface->shownFrames() + surface->droppedFrames(), c.pictures);
        EXPECT_EQ(surface->frame(), c.pictures - 1);
        EXPECT_FALSE(surface->isPlaying());
        Object::Destroy(&surface->object());
    }
}

// 65 channels are more than the resampler converts. The sound is left out
// and every picture still comes, even with room to read ahead for only a
// few packets: sound packets that nobody takes must not fill that room.
TEST_F(VideoSoundTest, PicturesKeepComingWhenTheSoundCannotBeConverted) {
    pomtik::test::LogLines capture;
    VideoPipeline pipeline(mediaFixture("many_channels.mkv"), true, 64 * 1024);
    ASSERT_EQ(pipeline.state(std::chrono::seconds(60)), VideoPipeline::State::Ready)
        << pipeline.error();
    ASSERT_TRUE(pipeline.info().hasSound);
    std::vector<double> times;
    const bool ended = takeEveryPicture(pipeline, times);
    EXPECT_TRUE(ended);
    ASSERT_EQ(times.size(), 10u);
    EXPECT_NEAR(times.back(), 0.9, 1e-6);
    const std::string log = capture.text();
    EXPECT_NE(log.find("video sound left out"), std::string::npos) << log;
}

// With room to read ahead for less than one packet, the reader rests after
// every packet and only the decoder taking it can wake it: every picture
// must still come, in order.
TEST_F(VideoSoundTest, WithRoomForOnlyOnePacketTheReaderIsWokenForEachOne) {
    VideoPipeline pipeline(mediaFixture("counting.mp4"), false, 1);
    ASSERT_EQ(pipeline.state(std::chrono::seconds(60)), VideoPipeline::State::Ready)
        << pipeline.error();
    std::vector<double> times;
    const bool ended = takeEveryPicture(pipeline, times);
    EXPECT_TRUE(ended);
    EXPECT_EQ(static_cast<std::int64_t>(times.size()), pipeline.info().frameCount());
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

}  // namespace
