#pragma once
#include <cstdint>
#include <functional>

#include "platform/anim/Easing.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class Object;

// A running move, to adjust right after starting it. Empty (and harmless to
// use) once the move has ended, was replaced or its object is gone.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle& setEase(Ease ease);
    // Runs once, the frame the object arrives; never for a move that is
    // replaced or cancelled, or whose object is destroyed first.
    TweenHandle& setOnComplete(std::function<void()> onComplete);
    void cancel();
    bool running() const;

  private:
    friend class Tween;
    TweenHandle(Ref<Component> runner, uint64_t serial) : runner_(runner), serial_(serial) {}
    Ref<Component> runner_;
    uint64_t serial_ = 0;
};

// Moves an object to a position over a time on an easing curve (the default
// ease-out unless set), stepping after Update and routines each frame. The
// move belongs to its object: it ends with it, and a new move of the same
// object replaces the one running, starting from where the object is.
// The clock decides progress, so the move arrives on the first frame at or
// after its start plus its duration, even if its object sat inactive meanwhile;
// only an open dialog over its object (platform::Modal) holds it, for as long
// as it is open.
//
//   Tween::MoveTo(*camera, leftStop->worldPosition(), 0.6f);
//   Tween::MoveX(*strip, target, seconds)
//       .setEase(Ease::easeInOutQuad)
//       .setOnComplete([self = Ref(this)] { if (self) self->OnPageFliped(); });
class Tween {
  public:
    static TweenHandle MoveTo(Object& object, Vec2 worldTarget, float seconds);
    static TweenHandle MoveLocal(Object& object, Vec2 localTarget, float seconds);
    // Only the world x changes; y follows whatever else moves the object.
    static TweenHandle MoveX(Object& object, float worldX, float seconds);
    static void Cancel(Object& object);
    static bool IsMoving(const Object& object);
};

}  // namespace platform
