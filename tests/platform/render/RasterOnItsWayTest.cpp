#include "platform/render/RasterOnItsWay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Renderer.h"
#include "support/EngineTest.h"

namespace pomtik::test {
namespace {

using platform::RasterOnItsWay;
using platform::TexturePtr;

class RasterOnItsWayTest : public EngineTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::Renderer::instance().openHeadless(64, 64));
        platform::ArtCache::setArtFolder(POMTIK_BINARY_DIR "/assets/art");
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        platform::Renderer::instance().close();
    }
};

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
TEST_F(RasterOnItsWayTest, OnlyTheLatestAskStillWantedIsAnswered) {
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
        for (int i = 0; i < 500 && asker.onItsWay && asker.onItsWay->waiting(); ++i) {
            platform::FrameLoop::frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Room for any late answer to arrive (and be dropped).
        for (int i = 0; i < 50; ++i) {
            platform::FrameLoop::frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::vector<int> expected;
        for (int height : c.arrived)
            expected.push_back(height + base);
        EXPECT_EQ(asker.arrived, expected);
        base += 1;
    }
}

// A copy of a picture (an instantiated prefab) asks for its own raster: the
// answer on its way belongs to the picture that asked.
TEST_F(RasterOnItsWayTest, ACopyHasNothingOnItsWay) {
    RasterOnItsWay original;
    original.ask("pomtik_face", 90, 90, [](TexturePtr) {});
    const RasterOnItsWay copy(original);
    EXPECT_TRUE(original.isFor(90, 90));
    EXPECT_FALSE(copy.waiting());
}

}  // namespace
}  // namespace pomtik::test
