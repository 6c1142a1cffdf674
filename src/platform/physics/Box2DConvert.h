#pragma once
#include <box2d/box2d.h>

#include <numbers>

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody2D.h"

// Between our types and Box2D's, for the physics folder only: vectors, angles
// (we speak degrees, Box2D radians) and body types.
namespace platform::box2d {

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 toVec(const b2Vec2& v) {
    return {v.x, v.y};
}
inline float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}
inline float degrees(float radians) {
    return radians * 180.0f / std::numbers::pi_v<float>;
}
inline b2BodyType toB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

}  // namespace platform::box2d
