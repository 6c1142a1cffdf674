#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Renderer.h"
#include "support/EngineTest.h"

namespace pomtik::test {
namespace {

using platform::ArtCache;
using platform::TexturePtr;

class ArtCacheTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(platform::Renderer::instance().openHeadless(320, 240));
        ArtCache::setArtFolder(POMTIK_BINARY_DIR "/assets/art");
    }
    void TearDown() override {
        platform::Renderer::instance().close();
        EngineTest::TearDown();
    }

    // Frames until every request has had its answer, with real time for the
    // picture worker; a generous limit, so a loaded machine only waits longer.
    static void framesUntilAnswered(const std::vector<TexturePtr>& answers, const int& answered) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (answered < static_cast<int>(answers.size()) &&
               std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(answered, static_cast<int>(answers.size()));
    }
};

// Sprites showing the same art at the same size (a scenery's two flipped
// edges beside it) ask for it in the same frame; the raster is made once and
// all of them draw it, so its pixels are held once.
TEST_F(ArtCacheTest, RequestsForTheSameRasterBeforeItIsMadeShareOne) {
    std::vector<TexturePtr> answers(4);
    int answered = 0;
    const struct { int width, height; } asked[] = {{96, 96}, {96, 96}, {96, 96}, {48, 48}};
    for (size_t i = 0; i < answers.size(); ++i)
        ArtCache::getLater("pomtik_face", asked[i].width, asked[i].height,
                           [&answers, &answered, i](TexturePtr t) {
                               answers[i] = std::move(t);
                               ++answered;
                           });
    framesUntilAnswered(answers, answered);

    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0]->width(), 96);
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], answers[0]);
    ASSERT_NE(answers[3], nullptr);
    EXPECT_NE(answers[3], answers[0]);
    EXPECT_EQ(answers[3]->width(), 48);

    // Once made, it is handed out at once while anyone still holds it.
    TexturePtr later;
    ArtCache::getLater("pomtik_face", 96, 96, [&later](TexturePtr t) { later = std::move(t); });
    EXPECT_EQ(later, answers[0]);
}

// Once every holder has let a raster go, the next request makes it afresh
// rather than waiting for one that is no longer on its way.
TEST_F(ArtCacheTest, ARasterLetGoIsMadeAgainWhenAskedFor) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<TexturePtr> answers(2);
        int answered = 0;
        for (size_t i = 0; i < answers.size(); ++i)
            ArtCache::getLater("pomtik_face", 64, 64, [&answers, &answered, i](TexturePtr t) {
                answers[i] = std::move(t);
                ++answered;
            });
        framesUntilAnswered(answers, answered);
        ASSERT_NE(answers[0], nullptr);
        EXPECT_EQ(answers[1], answers[0]);
    }
}

// Art keeps its shape inside the box it is asked for, so boxes of other
// shapes round the same art (a panel placed wider in one dialog than in
// another) can come to the same raster: it is held once.
TEST_F(ArtCacheTest, BoxesThatFitTheArtToTheSameSizeShareItsRaster) {
    const TexturePtr square = ArtCache::get("pomtik_face", 96, 96);
    ASSERT_NE(square, nullptr);
    const struct { int width, height; } boxes[] = {{120, 96}, {96, 150}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(std::to_string(box.width) + "x" + std::to_string(box.height));
        const TexturePtr fitted = ArtCache::get("pomtik_face", box.width, box.height);
        ASSERT_NE(fitted, nullptr);
        EXPECT_EQ(fitted->width(), 96);
        EXPECT_EQ(fitted, square);
    }
    EXPECT_NE(ArtCache::get("pomtik_face", 120, 120), square);
}

}  // namespace
}  // namespace pomtik::test
