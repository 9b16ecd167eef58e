/*
 * Holds a colour as four plain floats with a few constants, a tint product and a blend; nothing
 * here clamps, so results can leave 0..1.
 */
#pragma once
// An RGBA colour with components in 0..1 (not premultiplied).
#include <glm/glm.hpp>

namespace engine {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Component-wise product (tints, group opacity).
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    glm::vec4 vec() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

constexpr Color lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

}  // namespace engine
