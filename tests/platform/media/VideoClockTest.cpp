// The video surface waits for its decoder when, and only when, the app's
// clock is simulated, whatever way the sound device was opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "MediaTestSupport.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/media/Audio.h"
#include "platform/media/VideoSurface.h"
#include "support/TempDir.h"

using namespace platform;
using pomtik::test::mediaFixture;

namespace {

using Clock = std::chrono::steady_clock;

// A named pipe nobody writes to: opening it for reading blocks until a
// writer comes, so a decoder reading it has nothing to give until let go.
class SilentPipe {
  public:
    SilentPipe() { ::mkfifo(path_.c_str(), 0600); }
    ~SilentPipe() { letGo(); }
    const std::string& path() const { return path_; }

    // A writer comes and goes at once: the reader sees the end of the file.
    void letGo() {
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (!done_ && Clock::now() < giveUp) {
            int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                done_ = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // no reader yet
            }
        }
    }

  private:
    pomtik::test::TempDir dir_;
    std::string path_ = dir_.file("silent.mp4");
    bool done_ = false;
};

class VideoClockTest : public pomtik::test::HeadlessEngineTest {
  protected:
    void TearDown() override {
        HeadlessEngineTest::TearDown();
        Audio::close();
    }

    static VideoSurface* surfaceFor(const std::string& path) {
        auto* surface = Object::create("screen")->addComponent<VideoSurface>();
        surface->playOnAwake = false;
        surface->setUrl(path);
        return surface;
    }
};

TEST_F(VideoClockTest, OnTheSimulatedClockEveryFrameShowsItsPictureWithASoundDeviceOpen) {
    // Opened the way a window opens it (on the dummy driver here).
    ASSERT_TRUE(Audio::open(false));
    ASSERT_TRUE(Time::simulated());
    VideoSurface* surface = surfaceFor(mediaFixture("counting.mp4"));
    surface->Play();
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const double t = Time::time() - kFrame;  // the clock started a frame in
        ASSERT_EQ(surface->frame(), static_cast<std::int64_t>(std::floor(t * 25 + 1e-4)))
            << "at " << t << " s";
    }
}

TEST_F(VideoClockTest, OnTheRealClockAFrameDoesNotWaitForTheDecoderInAHeadlessRun) {
    ASSERT_TRUE(Audio::open(true));
    Time::setSimulated(false);
    SilentPipe pipe;
    VideoSurface* surface = surfaceFor(pipe.path());
    surface->Play();
    const auto start = Clock::now();
    frames(2);
    // Waiting, the frames would have taken the surface's whole patience.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(surface->isPrepared());
    pipe.letGo();
}

}  // namespace
