/*
 * Shapes linear progress with closed-form quadratic curves, clamping it first so that overshoot
 * cannot leave the curve.
 */
#include "platform/anim/Easing.h"

#include <algorithm>

namespace platform {

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::easeInQuad:
            return t * t;
        case Ease::easeOutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::easeInOutQuad:
            if (t < 0.5f)
                return 2 * t * t;
            // Mirrors the first half: 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
            return 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    }
    return t;
}

}  // namespace platform
