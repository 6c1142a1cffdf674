/*
 * Small value types for points, colours and rectangles, with componentwise arithmetic and
 * interpolation.
 */
#pragma once
#include <cmath>

namespace platform {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    // Compares the floats exactly, with no tolerance.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // t is not clamped: between x = 2 and x = 6, 0.5 gives 4 and 1.5 gives 8.
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

// Colour channels in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static Color lerp(Color p, Color q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                p.a + (q.a - p.a) * t};
    }
    // From 0xRRGGBB, as the art direction writes its palette.
    static constexpr Color hex(unsigned rgb, float alpha = 1) {
        // Each channel's byte is shifted down, masked and divided by 255: 0xFF8000 gives r = 1, g
        // = 128/255 (about 0.5) and b = 0.
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                alpha};
    }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(Vec2 p) const {
        // Left and top edges are inside, right and bottom ones are not, so a point on the edge
        // between two adjoining rectangles lies in just one.
        return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
    }
    constexpr Vec2 center() const { return {x + w / 2, y + h / 2}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace platform
