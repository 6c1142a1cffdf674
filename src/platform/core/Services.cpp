#include "platform/core/Services.h"

#include <vector>

#include "platform/core/FrameLoop.h"

namespace platform {
namespace {

std::vector<void (*)()>& resetSteps() {
    static std::vector<void (*)()> steps;
    return steps;
}

}  // namespace

void detail::addResetStep(void (*step)()) {
    resetSteps().push_back(step);
}

ResetStep::ResetStep(void (*step)()) {
    detail::addResetStep(step);
}

void resetServices() {
    // The objects first: a component's teardown may still reach a service.
    FrameLoop::reset();
    const auto& steps = resetSteps();
    // Newest first, as statics are destroyed; a step may register another
    // (a service first used while an older one is dropped), so by index.
    for (std::size_t i = steps.size(); i-- > 0;)
        steps[i]();
}

}  // namespace platform
