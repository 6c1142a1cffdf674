#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/MainThread.h"
#include "platform/core/Object.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineTest.h"

namespace pomtik::test {
namespace {

using platform::Object;
using platform::SpriteRenderer;

class SpriteRasterTest : public EngineTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::Renderer::instance().openHeadless(640, 480));
        platform::ArtCache::setArtFolder(POMTIK_BINARY_DIR "/assets/art");
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        platform::Renderer::instance().close();
    }

    // A frame drawn, then time for the picture worker to hand back what it made.
    static void frameAndWait() {
        platform::FrameLoop::frame(kFrame);
        platform::RenderPass::drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

// A sprite zooming in asks for rasters with room to grow on and keeps each
// until it is drawn a quarter larger; wherever the zoom stops, the picture
// must end up made at least as large as it is drawn.
TEST_F(SpriteRasterTest, ASpriteThatStopsGrowingIsRasterisedAtLeastAtItsDrawnSize) {
    for (float endScale : {1.0f, 1.2f, 1.4f, 1.7f, 2.3f}) {
        SCOPED_TRACE(endScale);
        platform::FrameLoop::reset();
        auto* camera = Object::create("Main Camera")->addComponent<platform::Camera>();
        Object* face = Object::create("Face");
        auto* sprite = face->addComponent<SpriteRenderer>();
        sprite->setArt("pomtik_face");
        sprite->size = {1, 1};

        const int steps = 40;
        for (int i = 0; i <= steps; ++i) {
            float s = 0.3f + (endScale - 0.3f) * static_cast<float>(i) / steps;
            face->localScale = {s, s};
            frameAndWait();
        }
        for (int i = 0; i < 60; ++i)
            frameAndWait();

        ASSERT_NE(sprite->texture(), nullptr);
        float drawn = endScale * camera->pixelsPerUnit();
        EXPECT_GE(sprite->texture()->height(), std::lround(drawn));
    }
}

// Many parts of a scene ask for the same art at the same size before the
// first raster is back: they share that one raster, and another size is a
// raster of its own.
TEST_F(SpriteRasterTest, RequestsForTheSameRasterOnItsWayShareIt) {
    platform::TextureLoader::clearCache();
    std::vector<platform::TexturePtr> same(3), other(1);
    int answers = 0;
    for (auto& t : same)
        platform::ArtCache::getLater("panel", 300, 200, [&](platform::TexturePtr got) {
            t = std::move(got);
            ++answers;
        });
    platform::ArtCache::getLater("panel", 301, 200, [&](platform::TexturePtr got) {
        other[0] = std::move(got);
        ++answers;
    });
    for (int i = 0; i < 5000 && answers < 4; ++i) {
        platform::drainMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(answers, 4);
    ASSERT_NE(same[0], nullptr);
    EXPECT_EQ(same[1], same[0]);
    EXPECT_EQ(same[2], same[0]);
    ASSERT_NE(other[0], nullptr);
    EXPECT_NE(other[0], same[0]);
}

}  // namespace
}  // namespace pomtik::test
