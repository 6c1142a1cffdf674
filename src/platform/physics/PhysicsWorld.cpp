/*
 * Keeps a Box2D world matched to the scene's objects. `sync` pushes transforms and settings into
 * bodies and fixtures, creating them when first needed; `step` syncs, simulates and then writes
 * movement back to the objects. Queries sync as well, so they see changes made since the last
 * step. User data links Box2D back to the components: a fixture points to its collider, a body to
 * its Rigidbody2D, and a fixed collider's own body carries none. The `synced` and `built` values
 * on the components record what was last exchanged, and comparing against them decides what has to
 * be redone.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace platform {
namespace {

using box2d::degrees;
using box2d::radians;
using box2d::toB2;
using box2d::toVec;

constexpr Vec2 kDefaultGravity{0, -9.81f};
// Solver passes per step: more make contacts stiffer and cost more time.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Shapes computed again within this of the built ones are the same shape, so
// float noise in the transforms does not rebuild fixtures every step.
constexpr float kGeometrySlack = 1e-4f;
// Smaller shapes than Box2D can hold are left out rather than let it fail.
constexpr float kMinExtent = 0.5f * b2_linearSlop;
constexpr float kMinArea = 1e-5f;
constexpr float kDefaultFriction = 0.4f;

// Keeps a layer usable as an index into the 32 rows and as a shift count: -1 becomes 0 and 40
// becomes 31.
int clampLayer(int layer) {
    return std::clamp(layer, 0, Physics2D::LayerCount - 1);
}

// Relies on `buildFixtures` storing the collider in each fixture it makes.
Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

bool live(const Component& c) {
    const Object* o = c.objectPtr();
    return o && c.enabled && !o->destroyed() && o->activeInHierarchy();
}

// Geometry is flattened: per shape a kind (1 circle, 0 polygon), then the
// circle's centre and radius or the polygon's point count and points, all in
// the body's frame.
bool sameGeometry(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return false;
    // The comparison is with the geometry last built, not last seen, so slow drift adds up until
    // it passes the slack and causes a rebuild.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > kGeometrySlack)
            return false;
    return true;
}

// Counts the points that lie apart from all earlier ones and sums cross products around the
// outline, which gives twice the signed area. A unit square has 4 distinct points and a sum of 2,
// so area 1; points on one line give 0 and are refused. The absolute value accepts either winding.
bool usablePolygon(const b2Vec2* p, int n) {
    int distinct = 0;
    for (int i = 0; i < n; ++i) {
        bool far = true;
        for (int j = 0; j < i; ++j)
            if (b2DistanceSquared(p[i], p[j]) < kMinExtent * kMinExtent)
                far = false;
        distinct += far ? 1 : 0;
    }
    float area = 0;
    for (int i = 0; i < n; ++i)
        area += b2Cross(p[i], p[(i + 1) % n]);
    return distinct >= 3 && std::fabs(area) / 2 > kMinArea;
}

}  // namespace

// Layers decide which fixtures meet: each collider's layer at its last sync,
// through the matrix Physics2D::IgnoreLayerCollision edits. All 32 layers fit,
// unlike Box2D's 16-bit category bits.
class PhysicsWorld::LayerFilter : public b2ContactFilter {
  public:
    // Holds a reference to the world's matrix, so edits to it apply without a new filter.
    explicit LayerFilter(const std::array<uint32_t, 32>& collides) : collides_(collides) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        int la = colliderOf(a)->builtLayer_;
        int lb = colliderOf(b)->builtLayer_;
        // Row `la`, bit `lb`. The order of the fixtures does not matter because `setLayersCollide`
        // keeps the matrix symmetric, and `syncCollider` clamps the layers into range.
        return (collides_[static_cast<size_t>(la)] >> lb) & 1u;
    }

  private:
    const std::array<uint32_t, 32>& collides_;
};

// Gives the world without hooking it into the frame loop; `instance` does that too.
PhysicsWorld& PhysicsWorld::existing() {
    return singleton<PhysicsWorld>();
}

PhysicsWorld& PhysicsWorld::instance() {
    PhysicsWorld& world = existing();
    world.ensureHooked();
    return world;
}

PhysicsWorld::PhysicsWorld()
    : world_(toB2(kDefaultGravity)), filter_(std::make_unique<LayerFilter>(collides_)) {
    world_.SetContactFilter(filter_.get());
    resetSettings();
}

void PhysicsWorld::ensureHooked() {
    if (!hook_.expired())
        return;
    // The hook holds the token; when the frame loop drops the hook the token
    // goes with it, which is how a reset is noticed.
    auto token = std::make_shared<int>(0);
    // Only a weak reference is kept here, so once this function returns the hook's copy alone
    // keeps the token alive.
    hook_ = token;
    FrameLoop::addFixedStepHook(
        [token] { PhysicsWorld::instance().step(static_cast<float>(Time::fixedDeltaTime)); });
    // Having to hook again means the frame loop was reset, so gravity and the layer matrix go back
    // to their defaults with it.
    resetSettings();
}

void PhysicsWorld::resetSettings() {
    world_.SetGravity(toB2(kDefaultGravity));
    collides_.fill(Physics2D::AllLayers);
    // Box2D keeps its earlier decision for contacts that already exist; refiltering makes it ask
    // the filter again.
    for (Collider2D* c : colliders_)
        for (b2Fixture* f : c->fixtures_)
            f->Refilter();
}

// Only lists the component; its Box2D body is made by `bodyOf`, at the latest in the next `sync`.
void PhysicsWorld::add(Rigidbody2D& body) {
    bodies_.push_back(&body);
}

void PhysicsWorld::remove(Rigidbody2D& body) {
    if (body.body_) {
        // Box2D frees the fixtures with the body; their colliders rebuild on
        // whatever holds them next.
        for (Collider2D* c : colliders_)
            if (c->fixtureBody_ == body.body_) {
                c->fixtures_.clear();
                c->fixtureBody_ = nullptr;
                c->builtGeometry_.clear();
            }
        world_.DestroyBody(body.body_);
        body.body_ = nullptr;
    }
    std::erase(bodies_, &body);
}

void PhysicsWorld::add(Collider2D& collider) {
    // Serials only grow, so a higher one means created later; `collidersAt` sorts by them.
    collider.serial_ = ++nextSerial_;
    colliders_.push_back(&collider);
}

void PhysicsWorld::remove(Collider2D& collider) {
    dropFixtures(collider);
    dropOwnBody(collider);
    std::erase(colliders_, &collider);
}

// Starts at the object itself and walks up, so the nearest Rigidbody2D wins, whether or not it is
// enabled.
Rigidbody2D* PhysicsWorld::rigidbodyFor(const Object& object) {
    // By exact type (the class is final): no cast scan per component.
    for (const Object* o = &object; o; o = o->parent())
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->component(i);
            if (typeid(*c) == typeid(Rigidbody2D))
                return static_cast<Rigidbody2D*>(c);
        }
    return nullptr;
}

// Makes the Box2D body on first use and afterwards carries over only what changed on the object.
// Returns null while the component has no object.
b2Body* PhysicsWorld::bodyOf(Rigidbody2D& rb) {
    Object* o = rb.objectPtr();
    if (!o)
        return nullptr;
    if (!rb.body_) {
        b2BodyDef def;
        def.type = toB2(rb.type_);
        def.position = toB2(o->worldPosition());
        def.angle = radians(o->worldRotation());
        def.gravityScale = rb.gravityScale_;
        def.linearDamping = rb.drag_;
        def.angularDamping = rb.angularDrag_;
        def.fixedRotation = rb.freezeRotation_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rb.body_ = world_.CreateBody(&def);
        markSynced(rb);
        applyMass(rb);
    }
    b2Body* b = rb.body_;
    bool simulated = live(rb);
    if (b->IsEnabled() != simulated)
        b->SetEnabled(simulated);
    Vec2 p = o->worldPosition();
    float r = o->worldRotation();
    // Only a move made outside physics differs from the synced values. Setting the transform
    // regardless would push the body through the degree conversion and its rounding each time.
    if (p != rb.syncedPosition_ || r != rb.syncedRotation_) {
        b->SetTransform(toB2(p), radians(r));
        markSynced(rb);
    }
    return b;
}

// Remembers both sides as they stand: the object's values let `bodyOf` notice outside moves, the
// body's let `writeBack` notice simulated ones. Each side is compared with its own record, so
// rounding between the two is not taken for movement.
void PhysicsWorld::markSynced(Rigidbody2D& rb) {
    rb.syncedPosition_ = rb.object().worldPosition();
    rb.syncedRotation_ = rb.object().worldRotation();
    rb.bodyPosition_ = toVec(rb.body_->GetPosition());
    rb.bodyAngle_ = rb.body_->GetAngle();
}

// Gives a dynamic body the component's mass while keeping the mass centre and the distribution
// that its fixtures produce. It must run again whenever fixtures are added or removed, since Box2D
// then recomputes the mass from density.
void PhysicsWorld::applyMass(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (!b || b->GetType() != b2_dynamicBody)
        return;
    // Starts from the fixtures' own figures, so a mass set earlier is not scaled a second time.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    float fromCenter = md.mass * b2Dot(md.center, md.center);
    float factor = md.mass > 0 ? rb.mass_ / md.mass : 1;
    // Box2D gives inertia about the body's origin, so the share due to the centre's offset is
    // taken off, the rest scaled, and the offset added back for the new mass. With mass 2, inertia
    // 3, centre (1, 0) and a wanted mass of 5: 3 - 2 = 1, times 2.5 is 2.5, plus 5 makes 7.5.
    md.I = (md.I - fromCenter) * factor + rb.mass_ * b2Dot(md.center, md.center);
    md.mass = rb.mass_;
    b->SetMassData(&md);
}

void PhysicsWorld::sync() {
    // Bodies go first, so those without colliders are created too and all transforms are current
    // before geometry is measured against them.
    for (size_t i = 0; i < bodies_.size(); ++i)
        bodyOf(*bodies_[i]);
    for (size_t i = 0; i < colliders_.size(); ++i)
        syncCollider(*colliders_[i]);
}

// Finds the body the collider belongs on, rebuilds its fixtures if that body or the geometry
// changed, and otherwise updates the trigger flag and layer in place.
void PhysicsWorld::syncCollider(Collider2D& c) {
    if (!live(c)) {
        dropFixtures(c);
        dropOwnBody(c);
        return;
    }
    const Object& o = c.object();
    b2Body* on = nullptr;
    if (Rigidbody2D* rb = rigidbodyFor(o)) {
        // A collider that was fixed until now may have come under a Rigidbody2D; its static body
        // goes, along with the fixtures on it.
        dropOwnBody(c);
        on = bodyOf(*rb);
    } else {
        b2Vec2 p = toB2(o.worldPosition());
        float angle = radians(o.worldRotation());
        if (!c.ownBody_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = p;
            def.angle = angle;
            c.ownBody_ = world_.CreateBody(&def);
        } else if (c.ownBody_->GetPosition() != p || c.ownBody_->GetAngle() != angle) {
            c.ownBody_->SetTransform(p, angle);
        }
        on = c.ownBody_;
    }
    // Measured in the body's frame, so an object moving together with its body gives the same
    // numbers and no rebuild; a new scale, or a shift relative to the body, gives different ones.
    std::vector<float> geometry = geometryOf(c, o, *on);
    int layer = clampLayer(o.layer);
    if (c.fixtureBody_ != on || !sameGeometry(geometry, c.builtGeometry_)) {
        dropFixtures(c);
        c.builtLayer_ = layer;
        c.builtTrigger_ = c.isTrigger;
        buildFixtures(c, *on, geometry);
        return;
    }
    if (c.builtTrigger_ != c.isTrigger) {
        c.builtTrigger_ = c.isTrigger;
        for (b2Fixture* f : c.fixtures_)
            f->SetSensor(c.isTrigger);
    }
    if (c.builtLayer_ != layer) {
        // Must be set before refiltering, because the layer filter reads `builtLayer_`.
        c.builtLayer_ = layer;
        for (b2Fixture* f : c.fixtures_)
            f->Refilter();
    }
}

std::vector<float> PhysicsWorld::geometryOf(const Collider2D& c, const Object& o,
                                            const b2Body& on) const {
    std::vector<ColliderShape> shapes;
    c.shapes(shapes);
    const b2Transform& xf = on.GetTransform();
    // Local to world through the object, then world to body. Box2D bodies have no scale, so the
    // object's scale ends up in the coordinates themselves.
    auto toBody = [&](Vec2 local) { return b2MulT(xf, toB2(o.transformPoint(local))); };
    Vec2 ws = o.worldScale();
    // A circle cannot be stretched, so the larger scale counts, without its sign: radius 0.5 at
    // scale (2, -3) becomes 1.5.
    float radiusScale = std::max(std::fabs(ws.x), std::fabs(ws.y));
    std::vector<float> g;
    for (const ColliderShape& s : shapes) {
        if (s.circle) {
            b2Vec2 p = toBody(s.center);
            g.insert(g.end(), {1, p.x, p.y, s.radius * radiusScale});
            continue;
        }
        g.insert(g.end(), {0, static_cast<float>(s.points.size())});
        for (Vec2 v : s.points) {
            b2Vec2 p = toBody(v);
            g.insert(g.end(), {p.x, p.y});
        }
    }
    return g;
}

void PhysicsWorld::buildFixtures(Collider2D& c, b2Body& on, const std::vector<float>& g) {
    b2FixtureDef def;
    // Equal density makes each shape weigh in by its area; `applyMass` then scales the total to
    // the wanted mass.
    def.density = 1;
    def.friction = kDefaultFriction;
    def.isSensor = c.isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    for (size_t i = 0; i < g.size();) {
        if (g[i] == 1) {
            b2CircleShape circle;
            circle.m_p = {g[i + 1], g[i + 2]};
            circle.m_radius = g[i + 3];
            // Advance before the size check, so a skipped circle does not stall the loop.
            i += 4;
            if (circle.m_radius < kMinExtent)
                continue;
            def.shape = &circle;
            c.fixtures_.push_back(on.CreateFixture(&def));
            continue;
        }
        int n = static_cast<int>(g[i + 1]);
        b2Vec2 points[b2_maxPolygonVertices];
        for (int k = 0; k < n && k < b2_maxPolygonVertices; ++k)
            points[k] = {g[i + 2 + 2 * k], g[i + 3 + 2 * k]};
        // Skips the kind, the count and every point, including those not copied: 4 points take 10
        // floats.
        i += 2 + 2 * static_cast<size_t>(n);
        // The count is tested first, so `usablePolygon` never reads past the array.
        if (n > b2_maxPolygonVertices || !usablePolygon(points, n))
            continue;
        b2PolygonShape polygon;
        polygon.Set(points, n);
        def.shape = &polygon;
        c.fixtures_.push_back(on.CreateFixture(&def));
    }
    c.fixtureBody_ = &on;
    // Stored whole, even if some shapes were left out, so the next sync finds no difference and
    // does not try them again.
    c.builtGeometry_ = g;
    // Null for a fixed collider's own body, which has no mass to set.
    if (auto* rb = reinterpret_cast<Rigidbody2D*>(on.GetUserData().pointer))
        applyMass(*rb);
}

void PhysicsWorld::dropFixtures(Collider2D& c) {
    if (!c.fixtureBody_)
        return;
    for (b2Fixture* f : c.fixtures_)
        c.fixtureBody_->DestroyFixture(f);
    c.fixtures_.clear();
    // Destroying fixtures made Box2D recompute the body's mass, so the component's mass is applied
    // again.
    if (auto* rb = reinterpret_cast<Rigidbody2D*>(c.fixtureBody_->GetUserData().pointer))
        applyMass(*rb);
    c.fixtureBody_ = nullptr;
    c.builtGeometry_.clear();
}

void PhysicsWorld::dropOwnBody(Collider2D& c) {
    if (!c.ownBody_)
        return;
    // Destroying the body frees its fixtures, so the pointers to them are only forgotten here, not
    // destroyed one by one.
    if (c.fixtureBody_ == c.ownBody_) {
        c.fixtures_.clear();
        c.fixtureBody_ = nullptr;
        c.builtGeometry_.clear();
    }
    world_.DestroyBody(c.ownBody_);
    c.ownBody_ = nullptr;
}

// Runs one fixed step: brings Box2D up to date, simulates, and hands the result to the objects.
void PhysicsWorld::step(float seconds) {
    sync();
    // A body moved to a target gets the velocity that lands it there in this
    // step, free of gravity and damping, and its own velocity back afterwards.
    struct Carried {
        Rigidbody2D* rb;
        b2Vec2 velocity;
        float gravityScale;
        float damping;
    };
    std::vector<Carried> carried;
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->moveTarget_)
            continue;
        Vec2 target = *rb->moveTarget_;
        // A target lasts for one step and is used up even if the body cannot move now.
        rb->moveTarget_.reset();
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody)
            continue;
        carried.push_back(
            {rb, b->GetLinearVelocity(), b->GetGravityScale(), b->GetLinearDamping()});
        b->SetGravityScale(0);
        b->SetLinearDamping(0);
        // Distance over time: from x = 1 to x = 2 in 0.02 seconds needs 50 units a second.
        b->SetLinearVelocity(toB2((target - toVec(b->GetPosition())) / seconds));
    }
    world_.Step(seconds, kVelocityIterations, kPositionIterations);
    for (const Carried& c : carried) {
        b2Body* b = c.rb->body_;
        b->SetGravityScale(c.gravityScale);
        b->SetLinearDamping(c.damping);
        b->SetLinearVelocity(c.velocity);
    }
    writeBack();
}

// Copies simulated movement to the objects. Bodies that did not change since the last exchange are
// left out, so resting objects are not written to.
void PhysicsWorld::writeBack() {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody)
            continue;
        Object& o = rb->object();
        bool moved = toVec(b->GetPosition()) != rb->bodyPosition_;
        bool turned = b->GetAngle() != rb->bodyAngle_ && !rb->freezeRotation_;
        if (!moved && !turned)
            continue;
        if (moved)
            o.setWorldPosition(toVec(b->GetPosition()));
        if (turned) {
            float parentRotation = o.parent() ? o.parent()->worldRotation() : 0;
            // The body's angle is a world angle, so the parent's rotation comes off: 90 degrees
            // under a parent at 30 gives a local 60.
            o.localRotation = degrees(b->GetAngle()) - parentRotation;
        }
        // Without this the next `bodyOf` would take the values just written for an outside move
        // and set the body's transform again.
        markSynced(*rb);
    }
}

// Box2D first reports fixtures whose bounds touch a tiny box around the point, then each is tested
// exactly. The hits are filtered by layer and sorted by creation, newest first.
std::vector<Collider2D*> PhysicsWorld::collidersAt(Vec2 point, uint32_t layerMask) {
    sync();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        std::vector<Collider2D*> hits;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = colliderOf(f);
            // A collider made of several pieces may hold the point in more than one of them but is
            // listed once.
            if (f->TestPoint(p) && std::find(hits.begin(), hits.end(), c) == hits.end())
                hits.push_back(c);
            // True asks for further fixtures; false would end the query at the first.
            return true;
        }
    } query;
    query.p = toB2(point);
    b2AABB box;
    box.lowerBound = query.p - b2Vec2(kMinExtent, kMinExtent);
    box.upperBound = query.p + b2Vec2(kMinExtent, kMinExtent);
    world_.QueryAABB(&query, box);
    std::erase_if(query.hits, [&](Collider2D* c) {
        return (Physics2D::layerBit(c->builtLayer_) & layerMask) == 0;
    });
    std::sort(query.hits.begin(), query.hits.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->serial_ > b->serial_; });
    return query.hits;
}

Vec2 PhysicsWorld::gravity() const {
    return toVec(world_.GetGravity());
}

void PhysicsWorld::setGravity(Vec2 g) {
    world_.SetGravity(toB2(g));
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    // One row is enough, since both directions are always written together.
    return (collides_[static_cast<size_t>(clampLayer(a))] >> clampLayer(b)) & 1u;
}

// Writes both directions: ignoring 2 and 5 clears bit 5 in row 2 and bit 2 in row 5. Layers out of
// range are clamped to the nearest valid one.
void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    a = clampLayer(a);
    b = clampLayer(b);
    auto set = [&](int x, int y) {
        if (collide)
            collides_[static_cast<size_t>(x)] |= 1u << y;
        else
            collides_[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Contacts that already exist follow the new rule only after being refiltered.
    for (Collider2D* c : colliders_)
        for (b2Fixture* f : c->fixtures_)
            f->Refilter();
}

}  // namespace platform
