#include "platform/anim/Tween.h"

#include <algorithm>
#include <optional>

#include "platform/core/Modal.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

// See the animator: the clock sums frame times in double.
constexpr double kTweenTimeSlack = 1e-6;

enum class Space { world, local, worldX };

struct Move {
    uint64_t serial = 0;
    Space space = Space::world;
    Vec2 from;
    Vec2 to;
    double startTime = 0;
    double duration = 0;
    Ease ease = kDefaultEase;
    std::function<void()> onComplete;
};

// Carries the move of its object. Added on the first move and kept; a copy of
// a template object starts with no move.
class TweenRunner : public Component {
  public:
    TweenRunner() = default;
    // Builds an empty runner instead of copying, so a copied object inherits neither the move nor
    // its callback.
    std::unique_ptr<Component> clone() const override { return std::make_unique<TweenRunner>(); }

    std::optional<Move> move;
    uint64_t lastSerial = 0;

    // The serial tells a handle's own move from a later one in the same slot; null means the
    // handle is stale.
    Move* moveWith(uint64_t serial) { return move && move->serial == serial ? &*move : nullptr; }

    void LateUpdate() override {
        if (!move)
            return;
        // Under an open dialog the move waits where it is: its start goes on
        // with the clock, so it resumes from here once the dialog closes.
        if (Modal::covers(object())) {
            move->startTime += Time::deltaTime();
            return;
        }
        // Never before its start, which a wait under a dialog may have
        // pushed past this frame's time by a frame's rounding.
        double elapsed = std::max(0.0, Time::time() - move->startTime);
        bool arrived = elapsed >= move->duration - kTweenTimeSlack;
        float progress = arrived ? 1.0f : static_cast<float>(elapsed / move->duration);
        place(Vec2::lerp(move->from, move->to, applyEase(move->ease, progress)));
        if (!arrived)
            return;
        // Cleared before the callback, which may well start the next move.
        auto done = std::move(move->onComplete);
        move.reset();
        if (done)
            done();
    }

  private:
    void place(Vec2 p) {
        Object& o = object();
        switch (move->space) {
            case Space::world:
                o.setWorldPosition(p);
                break;
            case Space::local:
                o.localPosition = p;
                break;
            case Space::worldX: {
                // Reads the position afresh each frame so that only x is overwritten and y keeps
                // what others set.
                Vec2 w = o.worldPosition();
                w.x = p.x;
                o.setWorldPosition(w);
                break;
            }
        }
    }
};

TweenRunner& runnerOf(Object& object) {
    if (auto* r = object.getComponent<TweenRunner>())
        return *r;
    return *object.addComponent<TweenRunner>();
}

TweenRunner* runnerIn(const Ref<Component>& ref) {
    // The unchecked cast relies on handles being built only from the runner that start() returns.
    return static_cast<TweenRunner*>(ref.get());
}

}  // namespace

TweenHandle& TweenHandle::setEase(Ease ease) {
    // Progress is measured from the start time, so changing the curve midway makes the object jump
    // to the new curve's position.
    if (auto* r = runnerIn(runner_))
        if (Move* m = r->moveWith(serial_))
            m->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::setOnComplete(std::function<void()> onComplete) {
    if (auto* r = runnerIn(runner_))
        if (Move* m = r->moveWith(serial_))
            m->onComplete = std::move(onComplete);
    return *this;
}

void TweenHandle::cancel() {
    if (auto* r = runnerIn(runner_))
        if (r->moveWith(serial_))
            r->move.reset();
}

bool TweenHandle::running() const {
    auto* r = runnerIn(runner_);
    return r && r->moveWith(serial_);
}

namespace {

struct Started {
    TweenRunner* runner;
    uint64_t serial;
};

Started start(Object& object, Space space, Vec2 from, Vec2 to, float seconds) {
    TweenRunner& runner = runnerOf(object);
    Move m;
    m.serial = ++runner.lastSerial;
    m.space = space;
    m.from = from;
    m.to = to;
    m.startTime = Time::time();
    // Negative times become zero, so the move arrives at the runner's next LateUpdate.
    m.duration = std::max(0.0f, seconds);
    // Overwrites any running move, whose callback is dropped without being called.
    runner.move = std::move(m);
    return {&runner, runner.lastSerial};
}

}  // namespace

TweenHandle Tween::MoveTo(Object& object, Vec2 worldTarget, float seconds) {
    auto s = start(object, Space::world, object.worldPosition(), worldTarget, seconds);
    return TweenHandle(s.runner, s.serial);
}

TweenHandle Tween::MoveLocal(Object& object, Vec2 localTarget, float seconds) {
    auto s = start(object, Space::local, object.localPosition, localTarget, seconds);
    return TweenHandle(s.runner, s.serial);
}

TweenHandle Tween::MoveX(Object& object, float worldX, float seconds) {
    Vec2 from = object.worldPosition();
    auto s = start(object, Space::worldX, from, {worldX, from.y}, seconds);
    return TweenHandle(s.runner, s.serial);
}

void Tween::Cancel(Object& object) {
    if (auto* r = object.getComponent<TweenRunner>())
        r->move.reset();
}

bool Tween::IsMoving(const Object& object) {
    auto* r = object.getComponent<TweenRunner>();
    return r && r->move.has_value();
}

}  // namespace platform
