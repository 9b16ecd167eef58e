#pragma once
// 2D helpers of the drawing model: rectangles and affine maps.
//
// World and canvas space are y-up; screen space is in pixels with the origin at the top-left and
// y down (as the pointer positions of engine::Input).
#include <glm/glm.hpp>
#include <optional>

namespace engine {

// An axis-aligned rectangle given by its lower-left corner and its size.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    // A point given in 0..1 of the rectangle (0, 0 is the lower-left corner).
    glm::vec2 pointAt(glm::vec2 normalized) const { return min + size * normalized; }
    // Edges count as inside.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

// p -> x * p.x + y * p.y + origin: the images of the two unit axes and of the origin.
struct Affine2 {
    glm::vec2 x{1.0f, 0.0f};
    glm::vec2 y{0.0f, 1.0f};
    glm::vec2 origin{0.0f, 0.0f};

    glm::vec2 apply(glm::vec2 p) const { return x * p.x + y * p.y + origin; }
    glm::vec2 applyVector(glm::vec2 v) const { return x * v.x + y * v.y; }
    float determinant() const { return x.x * y.y - y.x * x.y; }
    // (a * b).apply(p) == a.apply(b.apply(p))
    Affine2 operator*(const Affine2& b) const { return {applyVector(b.x), applyVector(b.y), apply(b.origin)}; }
    // Empty when the map squashes the plane to a line or a point (a zero scale).
    std::optional<Affine2> inverse() const;

    static Affine2 translation(glm::vec2 t) { return {{1.0f, 0.0f}, {0.0f, 1.0f}, t}; }
    static Affine2 scaling(glm::vec2 s) { return {{s.x, 0.0f}, {0.0f, s.y}, {0.0f, 0.0f}}; }
    // The x/y part of a 3D transform; z is dropped (the cameras look straight along z).
    static Affine2 fromMatrix(const glm::mat4& m) {
        return {{m[0][0], m[0][1]}, {m[1][0], m[1][1]}, {m[3][0], m[3][1]}};
    }
};

inline std::optional<Affine2> Affine2::inverse() const {
    const float d = determinant();
    if (d == 0.0f || !(d == d)) return std::nullopt;
    const float inv = 1.0f / d;
    Affine2 r;
    r.x = glm::vec2(y.y, -x.y) * inv;
    r.y = glm::vec2(-y.x, x.x) * inv;
    r.origin = -(r.x * origin.x + r.y * origin.y);
    return r;
}

}  // namespace engine
