/*
 * Checks which colliders a point query returns and which bodies a ground holds up. The query tests
 * lay overlapping shapes over one another, change a layer, a switch or the set of objects, and
 * compare the names from namesAt() with an expected list, often without a step in between. The
 * ground tests share one scene, a box falling towards another; each parameter alters the ground
 * before the steps run and says whether the box should still land. The order of names matters
 * throughout: the collider made last comes first.
 */
#include <functional>

#include "PhysicsTest.h"

namespace platform::test {
namespace {

using Names = std::vector<std::string>;

// A slot (fixed box), a piece over it (kinematic, asleep, a circle), a
// second piece beside (dynamic, a triangle) and a board under all of them.
// All but the piece are triggers, so nothing pushes the overlapping shapes apart.
class Queries : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The triangle's body is dynamic and nothing holds it up, so with gravity it would sink
        // during steps() and the fixed sample points would miss it.
        Physics2D::setGravity({0, 0});
        board = boxAt("board", {0, 0}, {20, 20});
        board->getComponent<Collider2D>()->isTrigger = true;
        slot = boxAt("slot", {0, 0}, {2, 2});
        slot->getComponent<Collider2D>()->isTrigger = true;
        slot->tag = "piece-1";
        piece = Object::create("piece");
        piece->tag = "piece-1";
        piece->addComponent<CircleCollider2D>()->radius = 1;
        Rigidbody2D* rb = bodyOn(piece, RigidbodyType2D::Kinematic);
        // Put to sleep, so the expectations below also require that a resting body is found.
        rb->Sleep();
        other = Object::create("other");
        other->localPosition = {1.5f, 0};
        auto* triangle = other->addComponent<PolygonCollider2D>();
        // Placed at x = 1.5, the corners lie at (0.5, -1), (2.5, -1) and (1.5, 1). At y = -0.5 the
        // triangle spans x from 0.75 to 2.25, which is why (0.8, -0.5) is inside it.
        triangle->points = {{-1, -1}, {1, -1}, {0, 1}};
        triangle->isTrigger = true;
        bodyOn(other);
    }
    Object* board = nullptr;
    Object* slot = nullptr;
    Object* piece = nullptr;
    Object* other = nullptr;
};

TEST_F(Queries, APointFindsEveryColliderHoldingItTheOneMadeLastFirst) {
    struct Case {
        Vec2 at;
        Names expected;
    };
    // Each point separates shapes by a small margin. (0.8, -0.5) is 0.94 from the circle's centre
    // and so inside its radius of 1, while (0.7, -0.9) is 1.14 away and only the circle drops out.
    // The board ends at x = 10, so 10.5 finds nothing.
    const Case cases[] = {
        {{0, 0}, {"piece", "slot", "board"}},
        {{0.95f, 0.95f}, {"slot", "board"}},  // inside the square, outside the circle
        {{0.8f, -0.5f}, {"other", "piece", "slot", "board"}},
        {{0.7f, -0.9f}, {"other", "slot", "board"}},
        {{2.4f, -0.9f}, {"other", "board"}},
        {{-9.9f, 9.9f}, {"board"}},
        {{10.5f, 0}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namesAt(c.at), c.expected) << c.at.x << "," << c.at.y;
        // The single query must agree with the head of the full list, and give null where that
        // list is empty.
        Collider2D* first = Physics2D::OverlapPoint(c.at);
        EXPECT_EQ(first ? first->object().name : "", c.expected.empty() ? "" : c.expected[0]);
    }
    // The slot carries the same tag, so this checks that a collider reports its object's tag; the
    // table above already settles which one comes first.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->tag(), "piece-1");
    EXPECT_TRUE(piece->getComponent<Collider2D>()->OverlapPoint({0.5f, 0.5f}));
    EXPECT_FALSE(piece->getComponent<Collider2D>()->OverlapPoint({0.95f, 0.95f}));

    // The order is the creation order, not where physics happens to keep them:
    // it holds through steps, moves and collider changes.
    slot->localPosition = {0.1f, 0};
    piece->getComponent<CircleCollider2D>()->radius = 1.5f;
    board->getComponent<Collider2D>()->enabled = false;
    steps(3);
    board->getComponent<Collider2D>()->enabled = true;
    // The point tells the old shapes from the new: the slot now reaches x = 1.1 and the circle
    // 1.5, where both ended at 1 before. The board, switched off and on again, must return to the
    // end of the list rather than the front.
    EXPECT_EQ(namesAt({1.05f, 0}), (Names{"other", "piece", "slot", "board"}));
}

TEST_F(Queries, TheLayerMaskPicksColliders) {
    slot->layer = 8;
    piece->layer = 3;
    EXPECT_EQ(namesAt({0, 0}, Physics2D::layerBit(8)), Names{"slot"});
    EXPECT_EQ(namesAt({0, 0}, Physics2D::layerBit(8) | Physics2D::layerBit(0)),
              (Names{"slot", "board"}));
    // An inverted mask means everything but that layer, so only the piece on layer 3 drops out.
    EXPECT_EQ(namesAt({0, 0}, ~Physics2D::layerBit(3)), (Names{"slot", "board"}));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, Physics2D::layerBit(5)), nullptr);
    piece->layer = 8;  // moved at run time
    EXPECT_EQ(namesAt({0, 0}, Physics2D::layerBit(8)), (Names{"piece", "slot"}));
}

TEST_F(Queries, SwitchedOffInactiveAndDestroyedCollidersAreNotFound) {
    auto* slotCollider = slot->getComponent<Collider2D>();
    slotCollider->enabled = false;
    EXPECT_EQ(namesAt({0, 0}), (Names{"piece", "board"}));
    EXPECT_FALSE(slotCollider->OverlapPoint({0, 0}));
    slotCollider->enabled = true;
    // Switched on again, the slot takes its old place between the other two, with no step needed.
    EXPECT_EQ(namesAt({0, 0}), (Names{"piece", "slot", "board"}));

    piece->setActive(false);
    EXPECT_EQ(namesAt({0, 0}), (Names{"slot", "board"}));
    // Steps run while the piece is inactive, so coming back must work after physics has gone on
    // without it.
    steps(2);
    piece->setActive(true);
    EXPECT_EQ(namesAt({0, 0}), (Names{"piece", "slot", "board"}));

    // Gone at once, before the object itself is freed at the end of the frame.
    Object::Destroy(piece);
    EXPECT_EQ(namesAt({0, 0}), (Names{"slot", "board"}));
    Object::Destroy(other);
    steps(2);
    EXPECT_EQ(namesAt({0, 0}), (Names{"slot", "board"}));
    EXPECT_EQ(namesAt({1.5f, 0}), Names{"board"});
}

TEST_F(Queries, ACopiedObjectBringsItsOwnColliders) {
    Object* copy = Object::Instantiate(*slot);
    copy->name = "copy";
    copy->localPosition = {-1, 0};
    // The copy spans x from -2 to 0 and was made last, so it leads the list although it came from
    // the slot, the second oldest object.
    EXPECT_EQ(namesAt({-0.5f, 0}), (Names{"copy", "piece", "slot", "board"}));
    Object::Destroy(slot);
    steps(1);
    // The copy must outlive its source, which shows that the two share no collider.
    EXPECT_EQ(namesAt({-0.5f, 0}), (Names{"copy", "piece", "board"}));
}

TEST_F(PhysicsTest, AnOutlineThatIsNotConvexHoldsExactlyItsOwnPoints) {
    // A jigsaw-like piece: a 2x2 square with a tab out on the right and a
    // notch in on the top, twelve points.
    Object* o = Object::create("piece");
    o->localPosition = {5, 5};
    o->addComponent<PolygonCollider2D>()->points = {
        {-1, -1}, {1, -1},   {1, -0.3f},   {1.6f, -0.3f}, {1.6f, 0.3f}, {1, 0.3f},
        {1, 1},   {0.3f, 1}, {0.3f, 0.4f}, {-0.3f, 0.4f}, {-0.3f, 1},   {-1, 1}};
    struct Case {
        Vec2 local;
        bool inside;
    };
    // (1.2, -0.6) and (0, 0.7) lie outside the outline but inside its convex hull, so a shape
    // simplified to its hull would fail here. (0, 0.3) is just under the notch, whose floor is at
    // 0.4.
    const Case cases[] = {
        {{0, 0}, true},        {{-0.9f, 0.9f}, true},  {{0.9f, -0.9f}, true}, {{1.5f, 0}, true},
        {{1.5f, 0.5f}, false}, {{1.2f, -0.6f}, false}, {{0, 0.7f}, false},    {{0, 0.3f}, true},
        {{0.6f, 0.9f}, true},  {{-1.1f, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Physics2D::OverlapPoint(Vec2{5, 5} + c.local) != nullptr, c.inside)
            << c.local.x << "," << c.local.y;

    // Mirrored (a negative scale), it holds the mirrored points.
    o->localScale = {-1, 1};
    // The tab reached from x = 6 to 6.6 and now reaches from 4 down to 3.4, so the two points
    // trade places.
    EXPECT_NE(Physics2D::OverlapPoint({3.5f, 5}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({6.5f, 5}), nullptr);
}

struct Ground {
    const char* what;
    // Runs once both boxes and the falling body exist, and may itself run frames.
    std::function<void(Object& ground)> change;
    bool holds;
};

// GoogleTest finds this by argument-dependent lookup and prints the description instead of the
// struct's raw bytes.
void PrintTo(const Ground& g, std::ostream* os) {
    *os << g.what;
}

class Grounds : public PhysicsTest, public ::testing::WithParamInterface<Ground> {};

TEST_P(Grounds, WhatStopsAFallingBody) {
    const Ground& g = GetParam();
    Physics2D::setGravity({0, -9.81f});
    Object* ground = boxAt("ground", {0, -2}, {10, 1});
    Object* piece = boxAt("piece", {0, 0});
    bodyOn(piece);
    g.change(*ground);
    steps(60);
    // The ground's top is at -1.5, so a landed box of height 1 has its centre at -1. Below -3 its
    // top has passed the ground's underside at -2.5, so it has fallen right through.
    if (g.holds)
        EXPECT_NEAR(piece->worldPosition().y, -1, 0.05f) << g.what;
    else
        EXPECT_LT(piece->worldPosition().y, -3) << g.what;
}

INSTANTIATE_TEST_SUITE_P(
    Colliders, Grounds,
    ::testing::Values(
        Ground{"a plain ground", [](Object&) {}, true},
        Ground{"a ground on another layer", [](Object& o) { o.layer = 8; }, true},
        Ground{"a ground whose layer ignores the piece's",
               [](Object& o) {
                   o.layer = 8;
                   Physics2D::IgnoreLayerCollision(8, 0);
               },
               false},
        Ground{"layers ignored after they met",
               [](Object& o) {
                   o.layer = 8;
                   for (int i = 0; i < 40; ++i)  // until the piece rests on it
                       FrameLoop::frame(Time::fixedDeltaTime);
                   // The contact already exists here, so the new setting has to end it, not just
                   // prevent later ones. The layers are given in the opposite order to the case
                   // above, as the pair has no direction.
                   Physics2D::IgnoreLayerCollision(0, 8);
               },
               false},
        Ground{"a switched-off ground",
               [](Object& o) { o.getComponent<Collider2D>()->enabled = false; }, false},
        Ground{"an inactive ground", [](Object& o) { o.setActive(false); }, false},
        Ground{"a ground destroyed", [](Object& o) { Object::Destroy(&o); }, false},
        Ground{"a kinematic ground",
               [](Object& o) {
                   o.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
               },
               true},
        Ground{"an inactive kinematic ground",
               [](Object& o) {
                   o.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
                   o.setActive(false);
               },
               false},
        Ground{"a trigger ground",
               [](Object& o) { o.getComponent<Collider2D>()->isTrigger = true; }, false}));

TEST_F(PhysicsTest, LayerSettingsStartAfreshWithTheFrameLoop) {
    Physics2D::IgnoreLayerCollision(8, 2);
    Physics2D::setGravity({1, 1});
    // Asked with the layers swapped, since the setting holds for the pair.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(2, 8));
    FrameLoop::reset();
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(2, 8));
    EXPECT_EQ(Physics2D::gravity(), (Vec2{0, -9.81f}));
}

}  // namespace
}  // namespace platform::test
