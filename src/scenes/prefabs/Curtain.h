#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "scenes/prefabs/Elements.h"

namespace platform {
class Animator;
}

// A scene's opening and closing: a cream cover with Pomtik's face over the
// whole screen that fades away on the trigger "Open" and comes back on
// "Close". It starts closed, so a scene can wait behind it until it is ready.
namespace pomtik::prefabs {

struct CurtainStyle {
    std::string art = "pomtik_face";
    float seconds = 0.5f;
};
struct CurtainView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::Animator> animator{};  // triggers "Open" and "Close"
};
CurtainView curtain(platform::Object* canvas, const std::string& name,
                    const CurtainStyle& style = {});

}  // namespace pomtik::prefabs
