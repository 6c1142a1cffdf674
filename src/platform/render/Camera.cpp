/*
 * Finds the camera to draw with and converts points between screen pixels and world units. The
 * conversions take centre and scale from `view`, which returns the held copy after `holdView` and
 * works it out from the object otherwise.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"

namespace platform {
namespace {
// Depth first, parents before children. An inactive object hides its whole subtree, but a disabled
// camera does not stop the search below it.
Camera* findCamera(Object* o) {
    if (!o->activeSelf() || o->destroyed())
        return nullptr;
    if (o->componentTraits() & Component::kCamera)
        if (auto* c = o->getComponent<Camera>(); c && c->enabled)
            return c;
    // The subtree's trait bits spare a walk through branches without a camera.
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
Camera::View Camera::view() const {
    if (*held_)
        return **held_;
    float halfHeight = orthographicSize * std::fabs(object().worldScale().y);
    // Size 5 at scale -2 gives a half height of 10, so a 600 pixel screen has 30 pixels per unit.
    // A zero height falls back to 1 instead of dividing by zero.
    return {object().worldPosition(), halfHeight > 0 ? Screen::height() / (2 * halfHeight) : 1};
}

void Camera::holdView() {
    // Without this reset, `view` would return the old held copy.
    held_->reset();
    *held_ = view();
}

float Camera::pixelsPerUnit() const {
    return view().pixelsPerUnit;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 p) const {
    const View v = view();
    return {v.centre.x + (p.x - Screen::width() / 2.0f) / v.pixelsPerUnit,
            v.centre.y - (p.y - Screen::height() / 2.0f) / v.pixelsPerUnit};
}

Vec2 Camera::WorldToScreenPoint(Vec2 w) const {
    const View v = view();
    return {Screen::width() / 2.0f + (w.x - v.centre.x) * v.pixelsPerUnit,
            Screen::height() / 2.0f - (w.y - v.centre.y) * v.pixelsPerUnit};
}

}  // namespace platform
