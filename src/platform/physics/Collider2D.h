#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;
class b2Fixture;

namespace platform {

class Rigidbody2D;

// A convex piece of a collider's outline in its object's local space (before
// the object's scale), or a circle.
struct ColliderShape {
    bool circle = false;
    Vec2 center;               // circles
    float radius = 0;          // circles
    std::vector<Vec2> points;  // convex polygons, at most 8
};

// What a copy of a collider takes with it: its settings, never what physics
// built from them. Each kind of collider adds its own shape settings, which
// its copy takes as well.
struct Collider2DSettings {
    // Touches nothing and is touched by nothing; queries still find it.
    bool isTrigger = false;
    Vec2 offset;
};

// The shape of an object for physics and queries. Sizes and offsets are in
// the object's local space and follow its world scale. It belongs to the
// nearest Rigidbody2D on its object or above; without one it is a fixed
// collider that still follows its object when that is moved. Its collision
// layer is its object's `layer`, its tag the object's `tag`. Switching
// `enabled` off takes it out of contacts and queries.
class Collider2D : public Component, public Collider2DSettings {
  public:
    ~Collider2D() override;
    Collider2D& operator=(const Collider2D&) = delete;

    const std::string& tag() const;
    int layer() const;
    // The body this collider moves with, or null for a fixed collider.
    Rigidbody2D* attachedRigidbody() const;
    // Whether the collider, as physics has it now, holds the world point.
    bool OverlapPoint(Vec2 worldPoint);

    // The outline as convex pieces, in local space, offset applied.
    virtual void shapes(std::vector<ColliderShape>& out) const = 0;

  protected:
    Collider2D();
    Collider2D(const Collider2D& other);

  private:
    friend class PhysicsWorld;
    uint64_t serial_ = 0;  // creation order, for query results
    std::vector<b2Fixture*> fixtures_;
    b2Body* fixtureBody_ = nullptr;  // what the fixtures hang on
    b2Body* ownBody_ = nullptr;      // a fixed collider's own static body
    std::vector<float> builtGeometry_;
    bool builtTrigger_ = false;
    int builtLayer_ = 0;
};

}  // namespace platform
