#pragma once
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Services.h"

namespace platform {

class Collider2D;
class Object;
class Rigidbody2D;

// The one Box2D world behind Physics2D, Rigidbody2D and the colliders (used by
// this folder only). Made on first use and never destroyed, since components
// may still be going after everything else at exit. It steps at every fixed
// step through a frame loop hook; when the frame loop is reset and drops its
// hooks, the next use adds the hook again and restores the default settings.
//
// Components register when made. The world matches Box2D to them lazily, in
// `sync`, before every step and every query: bodies follow objects that were
// moved, colliders get fixtures when enabled and active and lose them when
// not, and fixtures are rebuilt when their shape, size or scale changed.
class PhysicsWorld {
  public:
    static PhysicsWorld& instance();
    // The world without hooking it into the frame loop: for components going
    // away, which may happen after the frame loop itself is gone at exit.
    static PhysicsWorld& existing();

    void add(Rigidbody2D& body);
    void remove(Rigidbody2D& body);
    void add(Collider2D& collider);
    void remove(Collider2D& collider);

    // The body, made if need be and moved to its object if that was moved;
    // null while the component has no object.
    b2Body* bodyOf(Rigidbody2D& body);
    void applyMass(Rigidbody2D& body);
    // Records that the body and its object agree now.
    void markSynced(Rigidbody2D& body);

    void sync();
    void step(float seconds);
    // Colliders holding `point` whose layer is in `layerMask`, made last first.
    std::vector<Collider2D*> collidersAt(Vec2 point, uint32_t layerMask);

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);

    // The Rigidbody2D on `object` or its nearest ancestor carrying one.
    static Rigidbody2D* rigidbodyFor(const Object& object);

  private:
    friend PhysicsWorld& singleton<PhysicsWorld>();
    class LayerFilter;
    PhysicsWorld();
    void ensureHooked();
    void resetSettings();
    void syncCollider(Collider2D& c);
    void dropFixtures(Collider2D& c);
    void dropOwnBody(Collider2D& c);
    void buildFixtures(Collider2D& c, b2Body& on, const std::vector<float>& geometry);
    std::vector<float> geometryOf(const Collider2D& c, const Object& o, const b2Body& on) const;
    void writeBack();

    b2World world_;
    std::unique_ptr<LayerFilter> filter_;
    std::array<uint32_t, 32> collides_{};
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::weak_ptr<int> hook_;  // expires when the frame loop drops our hook
    uint64_t nextSerial_ = 0;
};

}  // namespace platform
