/*
 * Checks video playback by looking at the pixels that reach the screen. The clips encode each
 * picture's number in its brightness, so a test can read one pixel back, turn it into a picture
 * number and compare it with what the surface reports and with what the simulated clock calls for.
 * The fixture gives each test a surface with its source set but not yet started; the test then
 * calls for preparation, play, pause or a seek and runs app frames, since the surface's state and
 * texture catch up as frames pass. A derived fixture swaps in a clip whose pictures last unequal
 * times.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/media/VideoSurface.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "support/TempDir.h"

using namespace platform;
using pomtik::test::mediaFixture;

namespace {

// counting.mp4: 50 pictures at 25 fps, 160x120, keyframes every 25 pictures,
// picture n has luma 16 + 4n.
constexpr int kFrames = 50;
// A double, so that dividing a whole picture number by it gives seconds with their fraction: 37 /
// 25 is 1.48, not 1.
constexpr double kRate = 25;

class VideoSurfaceTest : public pomtik::test::HeadlessEngineTest {
  protected:
    void SetUp() override {
        HeadlessEngineTest::SetUp();
        surface = Object::create("screen")->addComponent<VideoSurface>();
        // Switched off before the source is set, so that nothing starts until a test asks for it.
        surface->playOnAwake = false;
        surface->setUrl(mediaFixture("counting.mp4"));
    }

    // Which picture the texture holds, read back from its brightness.
    double pictureOnScreen() {
        // Clears and overwrites the screen with the texture as it is now, so it can't tell what an
        // earlier frame drew; pictureDrawn() reads that without drawing.
        auto& r = Renderer::instance();
        r.clear(Color{0, 0, 0, 1});
        Draw::texture(*surface->texture(), Rect{0, 0, 64, 64}, Color{});
        return pictureDrawn();
    }
    // Which picture the screen shows, as a frame or a drawing left it.
    static double pictureDrawn() {
        Uint32 pixel = 0;
        // One pixel in the middle of the 64x64 screen is enough, as the number lies in the
        // brightness; the 4 passed below is the row length in bytes of a one-pixel row.
        SDL_Rect at{32, 32, 1, 1};
        EXPECT_TRUE(Renderer::instance().readPixels(&at, &pixel, 4));
        return pictureIn(pixel);
    }
    static double pictureIn(Uint32 argb) {
        // Takes the green channel of a grey pixel. Picture 30 has luma 136, which becomes about
        // 1.164 * 120 = 140 in RGB, and 140 / 1.164 / 4 gives 30.07. The tests allow 0.6 for such
        // rounding, which still tells a picture from its neighbours.
        double grey = (argb >> 8) & 0xff;
        return grey / 1.164 / 4;  // limited-range BT.601 back to luma steps
    }

    VideoSurface* surface = nullptr;
};

TEST_F(VideoSurfaceTest, PreparedSurfaceKnowsTheClipsFacts) {
    EXPECT_FALSE(surface->isPrepared());
    surface->Prepare();
    frames(1);
    ASSERT_TRUE(surface->isPrepared()) << surface->error();
    EXPECT_EQ(surface->frameCount(), kFrames);
    EXPECT_DOUBLE_EQ(surface->frameRate(), kRate);
    EXPECT_EQ(surface->width(), 160);
    EXPECT_EQ(surface->height(), 120);
    EXPECT_NEAR(surface->length(), 2.0, 1e-6);
    // Prepared but never played or sought, the surface has no current picture yet, which it
    // reports as -1 rather than 0.
    EXPECT_EQ(surface->frame(), -1);
    EXPECT_FALSE(surface->isPlaying());
}

TEST_F(VideoSurfaceTest, PlaysInStepWithTheSimulatedClockAndEndsOnce) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipping late pictures" : "showing every picture");
        // Each pass needs a clock that starts from zero, because the expected picture is worked
        // out from Time::time(); the surface made in SetUp() is replaced by a new one here.
        FrameLoop::reset();
        Renderer::instance().openHeadless(64, 64);
        surface = Object::create("screen")->addComponent<VideoSurface>();
        surface->playOnAwake = false;
        surface->skipOnDrop = skip;
        surface->setUrl(mediaFixture("counting.mp4"));
        int ends = 0;
        double endedAt = -1;
        surface->loopPointReached.add([&] {
            ++ends;
            endedAt = Time::time();
        });
        surface->Play();
        EXPECT_TRUE(surface->isPlaying());
        // 200 frames of 1/60 s are about 3.3 s, well past the 2 s clip, so a second end would be
        // counted too.
        for (int i = 0; i < 200; ++i) {
            frames(1);
            double t = Time::time() - kFrame;  // the clock started a frame in
            // The small addition keeps a time that falls just short of a boundary from rounding
            // down: 0.2 s is due to show picture 5, even if the product comes out as 4.99999. Past
            // the end the last picture stays.
            auto expected = std::min<std::int64_t>(
                kFrames - 1, static_cast<std::int64_t>(std::floor(t * kRate + 1e-4)));
            if (ends == 0) {
                ASSERT_EQ(surface->frame(), expected) << "at " << t << " s";
                ASSERT_NEAR(pictureOnScreen(), static_cast<double>(expected), 0.6);
            }
        }
        EXPECT_EQ(ends, 1);
        // The end comes when the last picture has had its full time, at 2.0 s, not when it appears
        // at 49 / 25 = 1.96 s; the tolerance of one frame is narrow enough to tell these apart.
        EXPECT_NEAR(endedAt - kFrame, 2.0, kFrame + 1e-6);
        EXPECT_FALSE(surface->isPlaying());
        EXPECT_EQ(surface->frame(), kFrames - 1);
        EXPECT_EQ(surface->shownFrames(), kFrames);
        // Zero in both passes: an app frame of 1/60 s is shorter than a picture's 0.04 s, so no
        // picture is late enough to be skipped.
        EXPECT_EQ(surface->droppedFrames(), 0);
    }
}

TEST_F(VideoSurfaceTest, SeeksLandOnTheAskedPicture) {
    struct Case {
        bool byFrame;
        double to;
        std::int64_t lands;
    };
    // Targets before, on and after the keyframe at picture 25, so landing
    // needs decoding forward from the previous keyframe.
    const Case cases[] = {
        {true, 37, 37}, {false, 1.3, 32}, {true, 3, 3},      {true, 25, 25},
        {false, 0, 0},  {true, 49, 49},   {false, 0.99, 24},
    };
    surface->Prepare();
    // Paused, so the frames run after each seek let the texture catch up without moving the
    // picture on.
    surface->Pause();
    frames(1);
    ASSERT_TRUE(surface->isPrepared());
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << (c.byFrame ? "frame " : "time ") << c.to);
        if (c.byFrame)
            surface->setFrame(static_cast<std::int64_t>(c.to));
        else
            surface->setTime(c.to);
        EXPECT_EQ(surface->frame(), c.lands);  // reported at once
        frames(2);
        EXPECT_EQ(surface->frame(), c.lands);
        EXPECT_NEAR(pictureOnScreen(), static_cast<double>(c.lands), 0.6);
        // A seek by time keeps the time asked for, 1.3 s, not the start of picture 32 at 1.28 s; a
        // seek by number takes the picture's start.
        EXPECT_NEAR(surface->time(), c.byFrame ? c.lands / kRate : c.to, 1e-9);
        EXPECT_TRUE(surface->isPaused());
    }
}

TEST_F(VideoSurfaceTest, PlaybackCarriesOnFromASeek) {
    surface->Play();
    frames(10);
    surface->setFrame(30);
    frames(1);
    EXPECT_EQ(surface->frame(), 30);
    frames(12);  // 0.2 s later: five pictures on
    EXPECT_EQ(surface->frame(), 35);
    EXPECT_NEAR(pictureOnScreen(), 35, 0.6);
    EXPECT_TRUE(surface->isPlaying());
}

TEST_F(VideoSurfaceTest, LatePicturesAreSkippedOnlyWhenAskedTo) {
    struct Case {
        bool skip;
        std::int64_t picturesPerStep;  // how far each 0.2 s frame moves the picture
        std::int64_t droppedPerStep;
    };
    for (auto c : {Case{false, 1, 0}, Case{true, 5, 4}}) {
        SCOPED_TRACE(c.skip ? "skipping" : "showing every picture");
        // Brings the second case back to the beginning; otherwise it would carry on from picture
        // 4, where the first one ends.
        surface->Stop();
        surface->skipOnDrop = c.skip;
        surface->Play();
        frames(1);
        ASSERT_EQ(surface->frame(), 0);
        // A frame of the app that takes 0.2 s: five pictures fall due at once.
        for (std::int64_t step = 1; step <= 4; ++step) {
            FrameLoop::frame(0.2);
            // Without skipping, each app frame moves on one picture and playback lags: after four
            // steps it is at 4 while the clock calls for 20. With skipping it is at 20, having
            // dropped 16.
            EXPECT_EQ(surface->frame(), step * c.picturesPerStep);
            EXPECT_NEAR(pictureOnScreen(), static_cast<double>(step * c.picturesPerStep), 0.6);
            EXPECT_EQ(surface->droppedFrames(), step * c.droppedPerStep);
        }
        EXPECT_TRUE(surface->isPlaying());
    }
}

TEST_F(VideoSurfaceTest, PlayingAfterTheEndStartsOver) {
    int ends = 0;
    surface->loopPointReached.add([&] { ++ends; });
    surface->Play();
    // 150 frames are 2.5 s, enough to run the 2 s clip to its end. The listener stays registered
    // for the second run.
    frames(150);
    ASSERT_EQ(ends, 1);
    surface->Play();
    frames(2);
    EXPECT_TRUE(surface->isPlaying());
    EXPECT_LE(surface->frame(), 1);
    frames(150);
    EXPECT_EQ(ends, 2);
}

TEST_F(VideoSurfaceTest, ACopyTakesTheSourceAndSettingsNotThePlayback) {
    surface->skipOnDrop = true;
    surface->Play();
    frames(10);
    Object* copy = Object::Instantiate(surface->object());
    auto* copied = copy->getComponent<VideoSurface>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->url(), mediaFixture("counting.mp4"));
    EXPECT_FALSE(copied->playOnAwake);
    EXPECT_TRUE(copied->skipOnDrop);
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_FALSE(copied->isPrepared());
    // Each surface needs a texture of its own, or the copy's playback would paint over the
    // original's.
    EXPECT_NE(copied->texture(), surface->texture());
    copied->Play();
    frames(3);
    EXPECT_TRUE(copied->isPlaying());
    EXPECT_LE(copied->frame(), 1);
    EXPECT_GE(surface->frame(), 3);
}

TEST_F(VideoSurfaceTest, AMissingFileFailsWithoutPlaying) {
    surface->setUrl(mediaFixture("no_such_clip.mp4"));
    surface->Play();
    frames(2);
    EXPECT_FALSE(surface->isPrepared());
    EXPECT_TRUE(surface->hasFailed());
    EXPECT_FALSE(surface->isPlaying());
    EXPECT_NE(surface->error().find("no_such_clip.mp4"), std::string::npos);
    EXPECT_EQ(surface->frame(), -1);
}

TEST_F(VideoSurfaceTest, ASurfaceThatPlaysOnAwakeStartsWithItsSource) {
    // Leaves playOnAwake at its default and never calls Play(), so setting the source is all that
    // starts it.
    auto* other = Object::create("auto")->addComponent<VideoSurface>();
    other->setUrl(mediaFixture("counting.mp4"));
    frames(3);
    EXPECT_TRUE(other->isPlaying());
    EXPECT_GE(other->frame(), 0);
    EXPECT_EQ(other->texture()->width(), 160);
}

// The surface's picture over the whole screen, drawn in each frame.
struct PictureView : ComponentOf<PictureView, Drawable> {
    // Borrowed, not owned; it has to be set before the first drawing, as draw() dereferences it
    // unchecked.
    VideoSurface* surface = nullptr;
    void draw(const Camera&) override {
        Draw::texture(*surface->texture(), Rect{0, 0, 64, 64}, Color{});
    }
};

std::vector<Uint32> wholeScreen() {
    std::vector<Uint32> pixels(64 * 64);
    EXPECT_TRUE(Renderer::instance().readPixels(nullptr, pixels.data(), 64 * 4));
    return pixels;
}

// The offscreen renderer makes a frame's pixels only when they are asked
// for; whenever that is, they must be the ones of that frame's own picture.
TEST_F(VideoSurfaceTest, FramesShowTheirOwnPictureWhenTheirPixelsAreAskedFor) {
    Object::create("camera")->addComponent<Camera>();
    Object::create("view")->addComponent<PictureView>()->surface = surface;
    surface->Pause();
    frames(1);
    ASSERT_TRUE(surface->isPrepared()) << surface->error();
    surface->setFrame(10);
    frames(2);
    RenderPass::drawFrame();
    // Turning the picture into colour is a GPU's work on a device: nothing
    // is drawn before the pixels are asked for.
    EXPECT_TRUE(RenderPass::lastRedraw().held);
    EXPECT_EQ(RenderPass::lastRedraw().drawn, 0);
    // The surface moves on before anyone looks at the frame drawn on 10.
    surface->setFrame(30);
    frames(2);
    ASSERT_EQ(surface->frame(), 30);
    // Read with pictureDrawn(), as drawing the texture again would show 30 and hide the frame
    // under test.
    EXPECT_NEAR(pictureDrawn(), 10, 0.6);
    RenderPass::drawFrame();
    EXPECT_NEAR(pictureDrawn(), 30, 0.6);
    // The screen redrawn where it changed holds what a whole drawing puts down.
    const std::vector<Uint32> changed = wholeScreen();
    // Makes the next drawing a whole one, to compare with the pixels kept from the partial redraw.
    RenderPass::forgetScreen();
    RenderPass::drawFrame();
    EXPECT_EQ(wholeScreen(), changed);

    // Screenshots during playback, a frame's pixels asked for in a file.
    const pomtik::test::TempDir folder;
    const std::string shot = folder.file("shot.png");
    surface->Play();
    for (int i = 0; i < 3; ++i) {
        // Seven frames are almost three pictures, so the shots show different ones, and three
        // shots from picture 30 stay short of the end at 49.
        frames(7);
        RenderPass::drawFrame();
        const std::int64_t shown = surface->frame();
        ASSERT_TRUE(Renderer::instance().saveScreenshot(shot));
        SDL_Surface* loaded = IMG_Load(shot.c_str());
        ASSERT_TRUE(loaded);
        // pictureIn() expects this channel layout, whatever format the file was loaded in.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_TRUE(argb);
        // The pitch is in bytes, so it is divided by 4 to step in pixels to row 32, column 32.
        const Uint32 pixel = static_cast<const Uint32*>(argb->pixels)[32 * argb->pitch / 4 + 32];
        SDL_FreeSurface(argb);
        EXPECT_NEAR(pictureIn(pixel), static_cast<double>(shown), 0.6) << "shot " << i;
    }
}

// variable_rate.mp4: 31 pictures, ten a second for 2 s, then two a second up
// to the last at 7 s, which stays on screen until the sound ends at 8 s;
// keyframes at pictures 0 and 25, picture n has luma 16 + 4n.
constexpr std::int64_t kVariablePictures = 31;
double variableStart(std::int64_t n) {
    // Picture 19 starts at 1.9 s, 20 at 2.0 s and 30 at 7.0 s.
    return n < 20 ? n * 0.1 : 2 + (n - 20) * 0.5;
}

class VariableRateTest : public VideoSurfaceTest {
  protected:
    void SetUp() override {
        VideoSurfaceTest::SetUp();
        surface->setUrl(mediaFixture("variable_rate.mp4"));
    }
};

TEST_F(VariableRateTest, SeeksGoByThePicturesOwnTimes) {
    struct Case {
        bool byFrame;
        double to;
        std::int64_t lands;
        double time;
    };
    // 6.35 s lies 4.35 s into the slow part, so it lands on 20 + 8 = 28. Picture 40 is past the
    // end and is held to the last, 30, at 7.0 s.
    const Case cases[] = {
        {false, 6.35, 28, 6.35}, {false, 1.05, 10, 1.05}, {true, 25, 25, 4.5},
        {false, 7.5, 30, 7.5},   {false, 2.2, 20, 2.2},   {true, 19, 19, 1.9},
        {false, 4.49, 24, 4.49}, {true, 40, 30, 7.0},     {false, 0, 0, 0},
    };
    surface->Pause();
    frames(1);
    ASSERT_TRUE(surface->isPrepared()) << surface->error();
    EXPECT_EQ(surface->frameCount(), kVariablePictures);
    EXPECT_NEAR(surface->length(), 8.0, 1e-3);
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << (c.byFrame ? "frame " : "time ") << c.to);
        if (c.byFrame)
            surface->setFrame(static_cast<std::int64_t>(c.to));
        else
            surface->setTime(c.to);
        EXPECT_EQ(surface->frame(), c.lands);
        frames(2);
        EXPECT_EQ(surface->frame(), c.lands);
        EXPECT_NEAR(pictureOnScreen(), static_cast<double>(c.lands), 0.6);
        EXPECT_NEAR(surface->time(), c.time, 1e-9);
    }
}

TEST_F(VariableRateTest, PlaysEachPictureForItsOwnDurationAndEndsWithTheLast) {
    int ends = 0;
    double endedAt = -1;
    surface->loopPointReached.add([&] {
        ++ends;
        endedAt = Time::time();
    });
    surface->Play();
    // At most 600 frames, or 10 s, so that a clip that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 600 && ends == 0; ++i) {
        frames(1);
        const double t = Time::time() - kFrame;  // the clock started a frame in
        std::int64_t expected = 0;
        while (expected + 1 < kVariablePictures && variableStart(expected + 1) <= t + 1e-4)
            ++expected;
        if (ends == 0) {
            ASSERT_EQ(surface->frame(), expected) << "at " << t << " s";
            ASSERT_NEAR(pictureOnScreen(), static_cast<double>(expected), 0.6) << "at " << t;
            ASSERT_LE(surface->time(), surface->length());
        }
    }
    EXPECT_EQ(ends, 1);
    // The end waits for the sound at 8 s, a second after the last picture appears.
    EXPECT_NEAR(endedAt - kFrame, 8.0, kFrame + 1e-3);
    EXPECT_EQ(surface->frame(), kVariablePictures - 1);
    EXPECT_EQ(surface->shownFrames(), kVariablePictures);
    EXPECT_NEAR(surface->time(), 8.0, 1e-3);
}

}  // namespace
