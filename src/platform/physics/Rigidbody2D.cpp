/*
 * Passes a component's settings and motion calls on to its Box2D body, converting between degrees
 * and radians on the way. Calls that need the live body fetch it through `PhysicsWorld::bodyOf`
 * and accept null: getters then return zero and motion calls do nothing. Settings are stored in
 * the component as well, so they can be read and copied without a body.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
namespace {

using box2d::degrees;
using box2d::radians;
using box2d::toB2;
using box2d::toVec;

// Keeps the mass above zero: `setMass(0)` stores 0.0001.
constexpr float kMinMass = 1e-4f;

}  // namespace

Rigidbody2D::Rigidbody2D() {
    PhysicsWorld::instance().add(*this);
}

// Only the settings are copied. The body pointer, pending move and synced poses start from their
// defaults, so two components never share one body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : ComponentOf<Rigidbody2D>(other), Rigidbody2DSettings(other) {
    PhysicsWorld::instance().add(*this);
}

// Must not go through `instance`, which would try to hook into a frame loop that may be gone.
Rigidbody2D::~Rigidbody2D() {
    PhysicsWorld::existing().remove(*this);
}

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
    // Stored first, so the choice holds even when there is no body to change.
    type_ = type;
    auto& world = PhysicsWorld::instance();
    b2Body* b = world.bodyOf(*this);
    if (!b)
        return;
    // Box2D wakes a body whose type changes; a sleeping piece that becomes
    // kinematic is meant to stay asleep.
    bool asleep = !b->IsAwake() && b->GetType() != b2_staticBody;
    b->SetType(toB2(type));
    if (asleep)
        b->SetAwake(false);
    // Has to follow `SetType`, where Box2D works the mass out again from the fixtures and drops
    // the configured one.
    world.applyMass(*this);
}

Vec2 Rigidbody2D::position() {
    b2Body* b = PhysicsWorld::instance().bodyOf(*this);
    return b ? toVec(b->GetPosition()) : Vec2{};
}

void Rigidbody2D::setPosition(Vec2 p) {
    auto& world = PhysicsWorld::instance();
    if (b2Body* b = world.bodyOf(*this)) {
        b->SetTransform(toB2(p), b->GetAngle());
        object().setWorldPosition(p);
        // Body and object were both moved above; without recording that they agree, the next
        // comparison would take this for an outside move.
        world.markSynced(*this);
    }
}

float Rigidbody2D::rotation() {
    b2Body* b = PhysicsWorld::instance().bodyOf(*this);
    return b ? degrees(b->GetAngle()) : 0;
}

void Rigidbody2D::setRotation(float degrees) {
    auto& world = PhysicsWorld::instance();
    if (b2Body* b = world.bodyOf(*this)) {
        b->SetTransform(b->GetPosition(), radians(degrees));
        Object& o = object();
        // The angle asked for is a world angle, so the parent's is taken off: 90 under a parent
        // turned by 30 stores 60.
        o.localRotation = degrees - (o.parent() ? o.parent()->worldRotation() : 0);
        world.markSynced(*this);
    }
}

Vec2 Rigidbody2D::velocity() {
    b2Body* b = PhysicsWorld::instance().bodyOf(*this);
    return b ? toVec(b->GetLinearVelocity()) : Vec2{};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    // Box2D ignores this for static bodies, and wakes a sleeping one only if the velocity is not
    // zero.
    if (b2Body* b = PhysicsWorld::instance().bodyOf(*this))
        b->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() {
    b2Body* b = PhysicsWorld::instance().bodyOf(*this);
    return b ? degrees(b->GetAngularVelocity()) : 0;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    // Box2D freezes rotation only against torques; a spin set by hand would
    // still turn the body away from its object.
    if (freezeRotation_)
        degreesPerSecond = 0;
    if (b2Body* b = PhysicsWorld::instance().bodyOf(*this))
        b->SetAngularVelocity(radians(degreesPerSecond));
}

void Rigidbody2D::setGravityScale(float scale) {
    gravityScale_ = scale;
    // Uses `body_` directly, so changing a setting neither makes a body nor moves one.
    if (body_)
        body_->SetGravityScale(scale);
}

void Rigidbody2D::setFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_)
        body_->SetFixedRotation(freeze);
}

void Rigidbody2D::setDrag(float drag) {
    // Negative damping would speed the body up, so -2 is stored as 0.
    drag_ = std::max(0.0f, drag);
    if (body_)
        body_->SetLinearDamping(drag_);
}

void Rigidbody2D::setAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (body_)
        body_->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::setMass(float mass) {
    mass_ = std::max(kMinMass, mass);
    PhysicsWorld::instance().applyMass(*this);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    b2Body* b = PhysicsWorld::instance().bodyOf(*this);
    if (!b)
        return;
    // With mass 2, an impulse of 10 adds 5 to the velocity at once, while a force of 10 over a
    // 0.02 second step adds 0.1.
    if (mode == ForceMode2D::Impulse)
        b->ApplyLinearImpulseToCenter(toB2(force), true);
    else
        b->ApplyForceToCenter(toB2(force), true);
}

// Only records the target; the move itself is left to the step. Without a body the request is
// dropped, not kept for later.
void Rigidbody2D::MovePosition(Vec2 target) {
    if (PhysicsWorld::instance().bodyOf(*this))
        moveTarget_ = target;
}

// Box2D also clears the velocity and pending forces here, so waking the body does not resume its
// old motion.
void Rigidbody2D::Sleep() {
    if (b2Body* b = PhysicsWorld::instance().bodyOf(*this))
        b->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = PhysicsWorld::instance().bodyOf(*this))
        b->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() {
    b2Body* b = PhysicsWorld::instance().bodyOf(*this);
    // No body counts as asleep.
    return !b || !b->IsAwake();
}

}  // namespace platform
