#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/MainThread.h"
#include "platform/core/Object.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/render/RasterOnItsWay.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineTest.h"

namespace pomtik::test {
namespace {

using platform::Object;
using platform::RasterOnItsWay;
using platform::SpriteRenderer;
using platform::TexturePtr;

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

// What a picture is left with: the heights of the rasters that reached it.
struct Asker {
    std::optional<RasterOnItsWay> onItsWay{std::in_place};
    std::vector<int> arrived;
    int offset = 0;  // keeps each case's sizes its own

    void ask(int base) {
        const int height = base + offset;
        onItsWay->ask("pomtik_face", height, height,
                      [this](TexturePtr t) { arrived.push_back(t->height()); });
    }
};

struct WhileOnItsWay {
    const char* name;
    std::function<void(Asker&)> then;
    std::vector<int> arrived;
};

// Each case asks at sizes of its own, so no answer comes from the cache.
TEST_F(SpriteRasterTest, ARasterOnItsWayReachesOnlyTheLatestAskStillWanted) {
    const WhileOnItsWay cases[] = {
        {"nothing happens", [](Asker&) {}, {101}},
        {"a newer size is asked for", [](Asker& a) { a.ask(202); }, {202}},
        {"the picture takes new art", [](Asker& a) { a.onItsWay->forget(); }, {}},
        {"the picture goes", [](Asker& a) { a.onItsWay.reset(); }, {}},
    };
    int base = 0;
    for (const WhileOnItsWay& c : cases) {
        SCOPED_TRACE(c.name);
        Asker asker;
        asker.offset = base;
        asker.ask(101);
        c.then(asker);
        if (asker.onItsWay) {
            EXPECT_EQ(asker.onItsWay->waiting(), !c.arrived.empty());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (asker.onItsWay && asker.onItsWay->waiting() &&
               std::chrono::steady_clock::now() < deadline)
            frameAndWait();
        // Room for any late answer to arrive (and be dropped).
        for (int i = 0; i < 50; ++i)
            frameAndWait();
        std::vector<int> expected;
        for (int height : c.arrived)
            expected.push_back(height + base);
        EXPECT_EQ(asker.arrived, expected);
        base += 1;
    }
}

// A copy made while its original waits for a raster (an instantiated
// prefab) asks for one of its own: the answer on its way is the original's.
TEST_F(SpriteRasterTest, ACopyMadeWhileARasterIsOnItsWayGetsOneOfItsOwn) {
    auto* camera = Object::create("Main Camera")->addComponent<platform::Camera>();
    Object* face = Object::create("Face");
    auto* sprite = face->addComponent<SpriteRenderer>();
    sprite->setArt("pomtik_face");
    face->localScale = {0.5f, 0.5f};
    frameAndWait();  // the first raster, made on the spot
    ASSERT_NE(sprite->texture(), nullptr);
    face->localScale = {2, 2};
    platform::FrameLoop::frame(kFrame);
    platform::RenderPass::drawFrame();  // a larger one asked for
    auto* copied = Object::Instantiate(*face)->getComponent<SpriteRenderer>();
    ASSERT_NE(copied, nullptr);

    const long drawn = std::lround(2 * camera->pixelsPerUnit());
    const auto madeLarge = [drawn](const SpriteRenderer* s) {
        return s->texture() && s->texture()->height() >= drawn;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(madeLarge(sprite) && madeLarge(copied)) && std::chrono::steady_clock::now() < deadline)
        frameAndWait();
    EXPECT_TRUE(madeLarge(sprite));
    EXPECT_TRUE(madeLarge(copied)) << "the copy waits for an answer that is not its own";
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
    platform::ArtCache::getLater("panel", 600, 400, [&](platform::TexturePtr got) {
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
