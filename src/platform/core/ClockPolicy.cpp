/*
 * Implements the two clock policies as stateless objects with fixed, opposite answers, and picks
 * the app's by asking Time.
 */
#include "platform/core/ClockPolicy.h"

#include "platform/core/Time.h"

namespace platform {
namespace {

class SimulatedClock final : public ClockPolicy {
  public:
    bool waitsForWork() const override { return true; }
    bool soundKeepsTime() const override { return false; }
};

class RealClock final : public ClockPolicy {
  public:
    bool waitsForWork() const override { return false; }
    bool soundKeepsTime() const override { return true; }
};

}  // namespace

const ClockPolicy& ClockPolicy::simulated() {
    // Built on the first call and kept until exit, so callers may hold the reference.
    static const SimulatedClock policy;
    return policy;
}

const ClockPolicy& ClockPolicy::real() {
    static const RealClock policy;
    return policy;
}

const ClockPolicy& ClockPolicy::app() {
    // Chosen anew on each call; a kept reference would not follow a later change of clock.
    return Time::simulated() ? simulated() : real();
}

}  // namespace platform
