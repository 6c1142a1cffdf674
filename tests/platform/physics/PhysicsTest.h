/*
 * Gives physics tests short helpers for building boxes and bodies, advancing the world and reading
 * a point query as names. A test usually places objects with boxAt(), adds bodyOn() where
 * something should move, calls steps() and then compares namesAt() or a position.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/EngineTest.h"

namespace platform::test {

// A fresh world per test, stepped one fixed step per frame.
class PhysicsTest : public pomtik::test::EngineTest {
  protected:
    static void steps(int n) {
        for (int i = 0; i < n; ++i)
            FrameLoop::frame(Time::fixedDeltaTime);
    }
    // Adds a collider but no Rigidbody2D, so the box stays put as ground until bodyOn() is called
    // for it.
    static Object* boxAt(const std::string& name, Vec2 at, Vec2 size = {1, 1},
                         Object* parent = nullptr) {
        Object* o = Object::create(name, parent);
        o->localPosition = at;
        o->addComponent<BoxCollider2D>()->size = size;
        return o;
    }
    static Rigidbody2D* bodyOn(Object* o, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        auto* rb = o->addComponent<Rigidbody2D>();
        rb->setBodyType(type);
        return rb;
    }
    // The names of the objects of every collider at `p`, in query order.
    static std::vector<std::string> namesAt(Vec2 p, uint32_t mask = Physics2D::AllLayers) {
        std::vector<std::string> names;
        // Keeps the query's order and does not merge repeats, so an object is named once for each
        // of its colliders returned.
        for (Collider2D* c : Physics2D::OverlapPointAll(p, mask))
            names.push_back(c->object().name);
        return names;
    }
};

}  // namespace platform::test
