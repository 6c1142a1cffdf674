#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;

namespace platform {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
// Force acts over the next step (scaled by it); Impulse changes the velocity at once.
enum class ForceMode2D { Force, Impulse };

// What a copy of a body takes with it: its settings, never its simulation.
struct Rigidbody2DSettings {
  protected:
    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1;
    bool freezeRotation_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float mass_ = 1;
};

// A 2D physics body moving its object. Colliders on the object and below it
// (down to another body) are its shape. The body and the object's transform
// follow each other: after each step the body places its object; setting the
// object's position or rotation, or `setPosition`, moves the body there at
// once (a teleport, not a motion physics resolves). MovePosition is the move
// physics sees. The body is simulated while its object is active.
class Rigidbody2D final : public ComponentOf<Rigidbody2D>, public Rigidbody2DSettings {
  public:
    Rigidbody2D();
    Rigidbody2D(const Rigidbody2D& other);
    Rigidbody2D& operator=(const Rigidbody2D&) = delete;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    // Keeps the body asleep if it was.
    void setBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    // Kinematic, or dynamic again.
    void setIsKinematic(bool kinematic) {
        setBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }

    Vec2 position();
    void setPosition(Vec2 p);
    float rotation();  // degrees
    void setRotation(float degrees);
    Vec2 velocity();
    void setVelocity(Vec2 v);
    float angularVelocity();  // degrees per second
    // Stays zero while rotation is frozen.
    void setAngularVelocity(float degreesPerSecond);

    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);
    // Linear and angular damping.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    // The body's mass whatever the size of its colliders (1 unless set).
    float mass() const { return mass_; }
    void setMass(float mass);

    // Only dynamic bodies answer forces. Wakes the body.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    // Moves the body to `target` during the next step with the velocity that
    // gets it there, so what is in the way is pushed. After that step the
    // body has the velocity it had before. A later call before the step wins.
    void MovePosition(Vec2 target);

    void Sleep();
    void WakeUp();
    bool IsSleeping();
    bool IsAwake() { return !IsSleeping(); }

  private:
    friend class PhysicsWorld;
    b2Body* body_ = nullptr;
    std::optional<Vec2> moveTarget_;
    // The object's world pose when the body last matched it; a difference
    // means someone moved the object.
    Vec2 syncedPosition_;
    float syncedRotation_ = 0;
    // The body's pose at that time; a difference means physics moved it.
    Vec2 bodyPosition_;
    float bodyAngle_ = 0;
};

}  // namespace platform
