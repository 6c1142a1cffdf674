/*
 * Turns a polygon outline into convex shapes for the physics side. `shapes` shifts and cleans the
 * points, makes them run counter-clockwise, and emits them whole when they are few and convex;
 * otherwise `triangulate` cuts them up. The winding must be settled first, because the convexity
 * and ear tests read the sign of `cross`.
 */
#include "platform/physics/PolygonCollider2D.h"

#include <algorithm>

namespace platform {
namespace {

constexpr int kMaxConvexPoints = 8;  // what one physics polygon can hold

// Twice the signed area of o, a, b: (0,0), (1,0), (0,1) gives 1, the clockwise order gives -1, and
// points in line give 0.
float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Points in line pass, since only a clockwise turn fails.
bool convex(const std::vector<Vec2>& ccw) {
    size_t n = ccw.size();
    for (size_t i = 0; i < n; ++i)
        if (cross(ccw[i], ccw[(i + 1) % n], ccw[(i + 2) % n]) < 0)
            return false;
    return true;
}

// The border counts as inside, so a point merely touching a candidate ear blocks it.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise outline.
void triangulate(const std::vector<Vec2>& ccw, std::vector<ColliderShape>& out) {
    std::vector<size_t> left(ccw.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = i;
    // Each round removes one corner, so five points give two clipped ears plus the final triangle.
    while (left.size() > 3) {
        size_t n = left.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            Vec2 a = ccw[left[(i + n - 1) % n]], b = ccw[left[i]], c = ccw[left[(i + 1) % n]];
            if (cross(a, b, c) <= 0)
                continue;  // a reflex or flat corner is no ear
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                size_t k = left[j];
                // The ear's own corners lie on its border and would block it, so they are skipped
                // by index.
                if (k != left[(i + n - 1) % n] && k != left[i] && k != left[(i + 1) % n])
                    empty = !inTriangle(ccw[k], a, b, c);
            }
            if (!empty)
                continue;
            out.push_back({false, {}, 0, {a, b, c}});
            left.erase(left.begin() + static_cast<long>(i));
            clipped = true;
        }
        if (!clipped)
            return;  // not a simple outline: keep the triangles found so far
    }
    out.push_back({false, {}, 0, {ccw[left[0]], ccw[left[1]], ccw[left[2]]}});
}

}  // namespace

void PolygonCollider2D::shapes(std::vector<ColliderShape>& out) const {
    std::vector<Vec2> p;
    for (Vec2 v : points)
        if (p.empty() || !(p.back() == v + offset))
            p.push_back(v + offset);
    // An outline closed by repeating its first point loses the repeat.
    if (p.size() > 1 && p.front() == p.back())
        p.pop_back();
    if (p.size() < 3)
        return;
    if (signedArea(p) < 0)
        std::reverse(p.begin(), p.end());
    if (p.size() <= static_cast<size_t>(kMaxConvexPoints) && convex(p)) {
        out.push_back({false, {}, 0, std::move(p)});
        return;
    }
    triangulate(p, out);
}

}  // namespace platform
