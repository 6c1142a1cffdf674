/*
 * Checks where a BarrierSizer puts its object: at the left or right edge of the camera's view,
 * with the height unchanged, or nowhere new when there is no camera. Each scene is built in a
 * fresh harness, and running one frame is what lets the component start, so the final position is
 * read after that frame.
 */
#include "books/BarrierSizer.h"

#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

struct Edge {
    int width, height;
    float cameraSize;
    bool isLeft;
    float x;  // where the object ends up
};

// The half-width of the view is the camera's size times the screen's width
// over its height: on a 1280x800 screen with a camera of size 5, 8 units.
TEST(BarrierSizerTest, StartingMovesItsObjectToTheEdgeOfTheViewAroundTen) {
    // On 2400x1080 the half-width is 5 * 2400 / 1080 = 11.1111, which puts the edges at -1.1111
    // and 21.1111.
    const Edge edges[] = {
        {1280, 800, 5, true, 2},         {1280, 800, 5, false, 18},
        {2400, 1080, 5, true, -1.1111f}, {2400, 1080, 5, false, 21.1111f},
        {1024, 768, 3, true, 6},         {1024, 768, 3, false, 14},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(std::to_string(e.width) + "x" + std::to_string(e.height) +
                     (e.isLeft ? " left" : " right"));
        test::Harness harness({.width = e.width, .height = e.height});
        platform::Object::create("Main Camera")
            ->addComponent<platform::Camera>()
            ->orthographicSize = e.cameraSize;
        platform::Object* parent = platform::Object::create("Edges");
        parent->localPosition = {-3, 1};
        platform::Object* barrier = platform::Object::create("Barrier", parent);
        // Under a parent at (-3, 1) this is world (1, -1.5). The offset parent catches a sizer
        // that writes the edge into the local position.
        barrier->localPosition = {4, -2.5f};
        barrier->addComponent<BarrierSizer>()->isLeft = e.isLeft;
        EXPECT_FLOAT_EQ(barrier->worldPosition().x, 1) << "nothing moves before it starts";
        harness.frames(1);
        EXPECT_NEAR(barrier->worldPosition().x, e.x, 1e-3);
        EXPECT_FLOAT_EQ(barrier->worldPosition().y, -1.5f) << "the height stays";
    }
}

TEST(BarrierSizerTest, WithoutACameraTheObjectStaysWhereItWasPut) {
    test::Harness harness;
    platform::Object* barrier = platform::Object::create("Barrier");
    barrier->localPosition = {4, 2};
    barrier->addComponent<BarrierSizer>()->isLeft = true;
    harness.frames(1);
    EXPECT_FLOAT_EQ(barrier->worldPosition().x, 4);
    EXPECT_FLOAT_EQ(barrier->worldPosition().y, 2);
}

}  // namespace
}  // namespace pomtik
