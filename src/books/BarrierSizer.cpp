#include "books/BarrierSizer.h"

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

namespace pomtik {

void BarrierSizer::Start() {
    const platform::Camera* camera = platform::Camera::main();
    const int height = platform::Screen::height();
    // Nothing to measure the view by: the object stays where the scene put it.
    if (!camera || height <= 0)
        return;
    const float halfWidth = camera->orthographicSize *
                            static_cast<float>(platform::Screen::width()) /
                            static_cast<float>(height);
    platform::Vec2 at = object().worldPosition();
    at.x = isLeft ? CENTRE_X - halfWidth : CENTRE_X + halfWidth;
    object().setWorldPosition(at);
}

}  // namespace pomtik
