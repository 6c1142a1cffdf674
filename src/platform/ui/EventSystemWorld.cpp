// The world half of the event system's hit test, and world bounds for
// inspection: both go through the colliders of the physics world.
#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "platform/core/Object.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"

namespace platform {
namespace {

bool handlesPointers(const Object& leaf) {
    for (const Object* o = &leaf; o; o = o->parent())
        if (o->componentTraits() & Component::kPointerTarget)
            return true;
    return false;
}

// How high the object is drawn: its own sprite's (or its parents') sorting.
std::pair<int, int> drawOrderOf(const Object& leaf) {
    for (const Object* o = &leaf; o; o = o->parent())
        if (o->componentTraits() & Component::kDrawable)
            if (auto* s = o->getComponent<SpriteRenderer>())
                return {s->sortingLayer, s->sortingOrder};
    return {0, 0};
}

}  // namespace

Object* EventSystem::raycastWorld(Vec2 screenPoint) const {
    Camera* camera = Camera::main();
    if (!camera)
        return nullptr;
    Vec2 world = camera->ScreenToWorldPoint(screenPoint);
    std::vector<Object*> hits;
    for (Collider2D* c : Physics2D::OverlapPointAll(world, worldLayerMask))
        if (c && handlesPointers(c->object()))
            hits.push_back(&c->object());
    if (hits.empty())
        return nullptr;
    // Physics lists the newest collider first; the drawing order decides
    // between sprites sorted apart.
    std::stable_sort(hits.begin(), hits.end(), [](const Object* a, const Object* b) {
        return drawOrderOf(*a) > drawOrderOf(*b);
    });
    return hits.front();
}

std::optional<Rect> worldColliderScreenRect(const Object& object, const Camera& camera) {
    auto* collider = object.getComponent<Collider2D>();
    if (!collider)
        return std::nullopt;
    std::vector<ColliderShape> shapes;
    collider->shapes(shapes);
    float x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    auto take = [&](Vec2 local) {
        Vec2 s = camera.WorldToScreenPoint(object.transformPoint(local));
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    };
    for (auto& shape : shapes) {
        if (shape.circle) {
            for (Vec2 d : {Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1}, Vec2{0, 1}})
                take(shape.center + d * shape.radius);
        } else {
            for (Vec2 p : shape.points)
                take(p);
        }
    }
    if (x1 < x0)
        return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform
