#include "PhysicsTest.h"

namespace platform::test {
namespace {

struct Push {
    const char* what;
    RigidbodyType2D type;
    ForceMode2D mode;
    float mass;
    float expectedSpeed;  // after one step, for a push of 10 along x
};

void PrintTo(const Push& p, std::ostream* os) {
    *os << p.what;
}

class Pushes : public PhysicsTest, public ::testing::WithParamInterface<Push> {};

TEST_P(Pushes, OnlyDynamicBodiesAnswerForcesInProportionToTheirMass) {
    const Push& p = GetParam();
    Physics2D::setGravity({0, 0});
    // Twice the default size: the set mass counts, not the collider's area.
    Object* o = boxAt("piece", {1, 2}, {2, 2});
    Rigidbody2D* rb = bodyOn(o, p.type);
    rb->setMass(p.mass);

    rb->AddForce({10, 0}, p.mode);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, p.expectedSpeed, 1e-3f) << p.what;
    steps(9);
    // The object goes where the body went.
    float travelled = p.expectedSpeed * 10 * static_cast<float>(Time::fixedDeltaTime);
    EXPECT_NEAR(o->worldPosition().x, 1 + travelled, 1e-3f) << p.what;
    EXPECT_NEAR(rb->position().x, o->worldPosition().x, 1e-5f) << p.what;
    EXPECT_FLOAT_EQ(o->worldPosition().y, 2) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Pushes,
    ::testing::Values(
        // A force acts over one step: v = F / m * dt.
        Push{"dynamic, force", RigidbodyType2D::Dynamic, ForceMode2D::Force, 1, 0.2f},
        Push{"heavier dynamic, force", RigidbodyType2D::Dynamic, ForceMode2D::Force, 4, 0.05f},
        Push{"dynamic, impulse", RigidbodyType2D::Dynamic, ForceMode2D::Impulse, 2, 5},
        Push{"kinematic, force", RigidbodyType2D::Kinematic, ForceMode2D::Force, 1, 0},
        Push{"kinematic, impulse", RigidbodyType2D::Kinematic, ForceMode2D::Impulse, 1, 0}));

TEST_F(PhysicsTest, GravityPullsDynamicBodiesOnly) {
    Rigidbody2D* falling = bodyOn(boxAt("falling", {0, 0}));
    Rigidbody2D* floating = bodyOn(boxAt("floating", {5, 0}), RigidbodyType2D::Kinematic);
    Rigidbody2D* weightless = bodyOn(boxAt("weightless", {10, 0}));
    weightless->setGravityScale(0);
    steps(50);
    EXPECT_LT(falling->position().y, -4);
    EXPECT_FLOAT_EQ(floating->position().y, 0);
    EXPECT_FLOAT_EQ(weightless->position().y, 0);
}

// A copied piece: its body and collider settings come along, and it is
// simulated on its own from where the copy is placed.
TEST_F(PhysicsTest, ACopiedBodyTakesItsSettingsAndSimulatesOnItsOwn) {
    Object* piece = boxAt("piece", {0, 0});
    Rigidbody2D* body = bodyOn(piece, RigidbodyType2D::Kinematic);
    body->setGravityScale(0.5f);
    body->setFreezeRotation(true);
    body->setDrag(2);
    body->setAngularDrag(3);
    body->setMass(4);
    auto* box = piece->getComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->offset = {0.25f, 0};
    box->size = {2, 1};
    steps(1);

    Object* copy = Object::Instantiate(*piece);
    copy->name = "copy";
    copy->localPosition = {10, 0};
    auto* copied = copy->getComponent<Rigidbody2D>();
    auto* copiedBox = copy->getComponent<BoxCollider2D>();
    ASSERT_TRUE(copied && copiedBox);
    EXPECT_EQ(copied->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(copied->gravityScale(), 0.5f);
    EXPECT_TRUE(copied->freezeRotation());
    EXPECT_FLOAT_EQ(copied->drag(), 2);
    EXPECT_FLOAT_EQ(copied->angularDrag(), 3);
    EXPECT_FLOAT_EQ(copied->mass(), 4);
    EXPECT_TRUE(copiedBox->isTrigger);
    EXPECT_EQ(copiedBox->size, (Vec2{2, 1}));

    copied->setVelocity({1, 0});
    steps(50);
    EXPECT_NEAR(copied->position().x, 11, 0.05);
    EXPECT_FLOAT_EQ(body->position().x, 0);
    // Each collider where its own body is, offset to the right.
    EXPECT_EQ(namesAt({12.1f, 0}), std::vector<std::string>{"copy"});
    EXPECT_EQ(namesAt({1.1f, 0}), std::vector<std::string>{"piece"});
}

// Moves its body to `target` at every fixed step, as a dragged piece does.
struct Follower : ComponentOf<Follower> {
    Vec2 target;
    int fixedUpdates = 0;
    void FixedUpdate() override {
        ++fixedUpdates;
        object().getComponent<Rigidbody2D>()->MovePosition(target);
    }
};

TEST_F(PhysicsTest, TheWorldStepsAtTheFixedRateRightAfterFixedUpdate) {
    Physics2D::setGravity({0, 0});
    Rigidbody2D* drifting = bodyOn(boxAt("drifting", {0, 0}));
    drifting->setVelocity({1, 0});
    Object* dragged = boxAt("dragged", {0, 5});
    bodyOn(dragged, RigidbodyType2D::Kinematic);
    auto* follower = dragged->addComponent<Follower>();

    follower->target = {2, 5};
    FrameLoop::frame(0.01);  // not yet a fixed step
    EXPECT_EQ(drifting->position(), (Vec2{0, 0}));
    EXPECT_EQ(dragged->worldPosition(), (Vec2{0, 5}));
    FrameLoop::frame(0.01);
    EXPECT_EQ(follower->fixedUpdates, 1);
    EXPECT_NEAR(dragged->worldPosition().x, 2, 1e-4f);  // moved in the same step

    // A second of frames is fifty steps of 0.02 s, whatever the frame rate.
    for (int i = 0; i < 60; ++i)
        FrameLoop::frame(1.0 / 60);
    EXPECT_NEAR(drifting->position().x, 1.02f, 1e-3f);
}

TEST_F(PhysicsTest, AnInactiveBodyIsOutOfTheWorldUntilActiveAgain) {
    Object* o = boxAt("piece", {0, 0});
    Rigidbody2D* rb = bodyOn(o);
    steps(10);
    Vec2 at = o->worldPosition();
    Vec2 v = rb->velocity();
    o->setActive(false);
    steps(20);
    EXPECT_EQ(o->worldPosition(), at);
    EXPECT_EQ(rb->position(), at);
    EXPECT_TRUE(Physics2D::OverlapPointAll(at).empty());

    o->setActive(true);
    EXPECT_EQ(rb->velocity(), v);  // it goes on as it was
    steps(1);
    EXPECT_LT(o->worldPosition().y, at.y);
}

class MoveTo : public PhysicsTest, public ::testing::WithParamInterface<RigidbodyType2D> {};

TEST_P(MoveTo, ABodyMovedToAPositionGetsThereInOneStepAndPushesWhatIsInTheWay) {
    Object* mover = boxAt("mover", {0, 0});
    Rigidbody2D* rb = bodyOn(mover, GetParam());
    rb->setVelocity({0, 0.5f});
    Object* box = boxAt("box", {3, 0});
    Rigidbody2D* boxBody = bodyOn(box);
    boxBody->setGravityScale(0);

    // The last call before the step wins.
    rb->MovePosition({-7, -7});
    rb->MovePosition({0.25f, 0});
    steps(1);
    EXPECT_NEAR(rb->position().x, 0.25f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 0, 1e-4f);  // neither gravity nor its own velocity
    EXPECT_NEAR(mover->worldPosition().x, 0.25f, 1e-4f);
    // Its own velocity is back once the move is done.
    EXPECT_NEAR(rb->velocity().y, 0.5f, 1e-4f);
    rb->setVelocity({0, 0});

    // A kinematic mover shoves the box ahead of it as it would when moving by itself.
    for (int i = 2; i <= 16; ++i) {
        rb->MovePosition({0.25f * static_cast<float>(i), 0});
        steps(1);
    }
    EXPECT_GT(box->worldPosition().x, 3.5f);
    EXPECT_GT(boxBody->velocity().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, MoveTo,
                         ::testing::Values(RigidbodyType2D::Kinematic, RigidbodyType2D::Dynamic),
                         [](const auto& info) {
                             return info.param == RigidbodyType2D::Kinematic ? "Kinematic"
                                                                             : "Dynamic";
                         });

TEST_F(PhysicsTest, ASleepingBodyStaysPutUntilWokenOrPushed) {
    Object* o = boxAt("piece", {0, 0});
    Rigidbody2D* rb = bodyOn(o);
    steps(1);
    EXPECT_FALSE(rb->IsSleeping());

    float restingY = rb->position().y;
    rb->Sleep();
    steps(20);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FLOAT_EQ(rb->position().y, restingY);
    EXPECT_FLOAT_EQ(o->worldPosition().y, restingY);

    rb->WakeUp();
    steps(5);
    EXPECT_LT(rb->position().y, restingY);

    rb->Sleep();
    rb->AddForce({0, 1000});
    EXPECT_TRUE(rb->IsAwake());
    steps(1);
    EXPECT_GT(rb->velocity().y, 0);
}

// Fitting a piece: put to sleep, placed exactly, made kinematic; it stays
// there asleep under gravity. Freeing it again: woken, dynamic, pushed.
TEST_F(PhysicsTest, AFittedBodyStaysExactlyInPlaceUntilFreed) {
    Physics2D::setGravity({0, -9.81f});
    Object* o = boxAt("piece", {0, 0});
    Rigidbody2D* rb = bodyOn(o);
    rb->AddForce({500, 300});
    steps(3);

    rb->Sleep();
    rb->setPosition({4, 2});
    rb->setIsKinematic(true);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(o->worldPosition(), (Vec2{4, 2}));
    steps(30);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(o->worldPosition(), (Vec2{4, 2}));
    EXPECT_EQ(rb->position(), (Vec2{4, 2}));

    rb->WakeUp();
    rb->setIsKinematic(false);
    rb->AddForce({-1000, 0});
    steps(5);
    EXPECT_LT(o->worldPosition().x, 3.5f);
}

TEST_F(PhysicsTest, MovingTheObjectPlacesItsBodyAndColliders) {
    Object* parent = Object::create("board");
    parent->localPosition = {10, 0};
    parent->localScale = {2, 2};
    Object* o = boxAt("piece", {1, 0}, {1, 1}, parent);  // world (12, 0), two units wide
    Rigidbody2D* rb = bodyOn(o, RigidbodyType2D::Kinematic);
    EXPECT_EQ(rb->position(), (Vec2{12, 0}));
    EXPECT_EQ(namesAt({12.9f, 0.9f}), std::vector<std::string>{"piece"});
    EXPECT_TRUE(namesAt({13.1f, 0}).empty());

    parent->localPosition = {0, 5};
    steps(1);
    EXPECT_EQ(rb->position(), (Vec2{2, 5}));
    EXPECT_EQ(namesAt({2, 5}), std::vector<std::string>{"piece"});
    EXPECT_TRUE(namesAt({12, 0}).empty());

    // And a body moved by physics puts its object (under a moved parent) where it went.
    rb->setBodyType(RigidbodyType2D::Dynamic);
    rb->setGravityScale(0);
    rb->setVelocity({1, 0});
    steps(50);
    EXPECT_NEAR(o->worldPosition().x, 3, 1e-3f);
    EXPECT_NEAR(o->localPosition.x, 1.5f, 1e-3f);
}

TEST_F(PhysicsTest, TurningGoesBothWaysBetweenObjectAndBody) {
    Physics2D::setGravity({0, 0});
    Object* parent = Object::create("board");
    parent->localRotation = 30;
    Object* bar = boxAt("bar", {0, 0}, {4, 0.2f}, parent);
    Rigidbody2D* rb = bodyOn(bar);
    EXPECT_NEAR(rb->rotation(), 30, 1e-3f);
    EXPECT_NE(Physics2D::OverlapPoint({1.6f, 0.92f}), nullptr);  // along 30 degrees
    EXPECT_EQ(Physics2D::OverlapPoint({1.9f, 0}), nullptr);

    rb->setAngularDrag(0);
    rb->setAngularVelocity(90);
    steps(50);
    EXPECT_NEAR(rb->rotation(), 120, 0.1f);
    EXPECT_NEAR(bar->localRotation, 90, 0.1f);
    EXPECT_NEAR(bar->worldRotation(), 120, 0.1f);

    rb->setAngularVelocity(0);
    bar->localRotation = -30;  // level again
    EXPECT_NEAR(rb->rotation(), 0, 1e-3f);
    EXPECT_NE(Physics2D::OverlapPoint({1.9f, 0}), nullptr);

    rb->setFreezeRotation(true);
    rb->setAngularVelocity(90);
    steps(10);
    EXPECT_NEAR(bar->worldRotation(), 0, 1e-3f);
    EXPECT_NEAR(rb->rotation(), 0, 1e-3f);
    EXPECT_FLOAT_EQ(rb->angularVelocity(), 0);
    EXPECT_NE(Physics2D::OverlapPoint({1.9f, 0}), nullptr);
}

}  // namespace
}  // namespace platform::test
