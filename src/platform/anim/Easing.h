#pragma once

namespace platform {

// Easing curves for tweens: each maps progress 0..1 to eased progress 0..1.
enum class Ease {
    linear,
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
};

// What a tween uses when its caller names no curve: it starts quickly and
// settles softly onto the target.
inline constexpr Ease kDefaultEase = Ease::easeOutQuad;

// The eased progress for `t`, clamped to 0..1 first.
float applyEase(Ease ease, float t);

}  // namespace platform
