#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/FreshOnCopy.h"
#include "platform/core/Math.h"

namespace platform {

// An orthographic camera: its object's world position is the centre of the
// view, `orthographicSize` half the view's height in world units (times the
// object's vertical scale). World y
// points up; screen y points down.
class Camera : public ComponentOf<Camera> {
  public:
    Camera() { addTraits(kCamera); }
    float orthographicSize = 5;
    Color background = Color::hex(0x8ED1FC);

    // The first active camera in the scene (or surviving objects).
    static Camera* main();
    // The first active camera at or below `root` (a scene still being loaded,
    // say), or null.
    static Camera* firstIn(Object& root);

    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec2 world) const;
    // Pixels per world unit at the current screen height.
    float pixelsPerUnit() const;

    // While a render pass draws, nothing moves the camera: its view is
    // worked out once for all the drawables instead of once for each call.
    void holdView();
    void releaseView() { held_->reset(); }

  private:
    struct View {
        Vec2 centre;
        float pixelsPerUnit;
    };
    View view() const;
    FreshOnCopy<std::optional<View>> held_;
};

}  // namespace platform
