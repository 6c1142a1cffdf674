/*
 * Redraws the message from a routine that loops at animationInterval.
 */
#include "home/EllipseAnimation.h"

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace pomtik {

void EllipseAnimation::Start() {
    subtitleText = object().getComponent<platform::Text>();
    platform::startRoutine(object(), Animate());
}

platform::Routine EllipseAnimation::Animate() {
    for (;;) {
        Step();
        co_await platform::Wait(animationInterval);
    }
}

void EllipseAnimation::Step() {
    // A negative count would turn into a huge string length, so a bad value stops the updates.
    if (dotsCount < 0 || dotsCount > 3)
        return;
    if (subtitleText)
        subtitleText->text = Strings::GetTranslation(text) + std::string(dotsCount, '.');
    // Counts 0, 1, 2, 3, then (3 + 1) % 4 gives 0.
    dotsCount = (dotsCount + 1) % 4;
}

}  // namespace pomtik
