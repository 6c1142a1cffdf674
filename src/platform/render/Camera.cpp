#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"

namespace platform {
namespace {
Camera* findCamera(Object* o) {
    if (!o->activeSelf() || o->destroyed())
        return nullptr;
    if (o->componentTraits() & Component::kCamera)
        if (auto* c = o->getComponent<Camera>(); c && c->enabled)
            return c;
    if (!(o->subtreeTraits() & Component::kCamera))
        return nullptr;
    for (auto& ch : o->children())
        if (Camera* c = findCamera(ch.get()))
            return c;
    return nullptr;
}
}  // namespace

Camera* Camera::firstIn(Object& root) {
    return findCamera(&root);
}

Camera* Camera::main() {
    auto& s = SceneManager::instance();
    if (Camera* c = findCamera(s.sceneRoot()))
        return c;
    return findCamera(s.persistentRoot());
}

// The camera object's scale widens or narrows the view, so an animation clip
// can zoom a camera by scaling it.
float Camera::pixelsPerUnit() const {
    float halfHeight = orthographicSize * std::fabs(object().worldScale().y);
    return halfHeight > 0 ? Screen::height() / (2 * halfHeight) : 1;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 p) const {
    Vec2 c = object().worldPosition();
    float ppu = pixelsPerUnit();
    return {c.x + (p.x - Screen::width() / 2.0f) / ppu,
            c.y - (p.y - Screen::height() / 2.0f) / ppu};
}

Vec2 Camera::WorldToScreenPoint(Vec2 w) const {
    Vec2 c = object().worldPosition();
    float ppu = pixelsPerUnit();
    return {Screen::width() / 2.0f + (w.x - c.x) * ppu,
            Screen::height() / 2.0f - (w.y - c.y) * ppu};
}

}  // namespace platform
