#pragma once
// Screen size and orthographic cameras.
//
// A camera looks along +z from its transform's position (its rotation is not used: the game is
// flat). orthographicSize is half the height of the view in world units; the width follows the
// screen's aspect. Screen points are pixels from the top-left corner, y down; their z is the
// distance in front of the camera (world z - camera z).
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/render/color.h"
#include "engine/render/geometry.h"

namespace engine {

// The window or phone screen in pixels. The back end sets it at start and on every resize.
struct Screen {
    int width = 1280;
    int height = 720;
    float dpi = 160.0f;

    // Never below one pixel, so divisions stay finite.
    glm::vec2 size() const { return {width < 1 ? 1.0f : float(width), height < 1 ? 1.0f : float(height)}; }
    bool operator==(const Screen&) const = default;
};

class Camera : public Behaviour {
public:
    // The first active and enabled camera marked main (setMain(true), or tagged "MainCamera"), in
    // the order the cameras were enabled; null when there is none.
    static Camera* main(World& world);

    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float s) { orthographicSize_ = s; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { background_ = c; }
    bool isMain() const { return main_ || object().compareTag("MainCamera"); }
    void setMain(bool m) { main_ = m; }

    // Screen pixels per world unit for a screen of this size.
    float pixelsPerUnit(const Screen& screen) const;
    glm::vec3 screenToWorld(glm::vec3 screenPoint, const Screen& screen) const;
    glm::vec3 worldToScreen(glm::vec3 worldPoint, const Screen& screen) const;
    // The same for the world's current screen.
    glm::vec3 screenToWorld(glm::vec3 screenPoint) const;
    glm::vec3 worldToScreen(glm::vec3 worldPoint) const;
    // World x/y to screen pixels as one map.
    Affine2 worldToScreenMap(const Screen& screen) const;
    // The same for points given relative to the camera's position.
    Affine2 viewToScreenMap(const Screen& screen) const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    float orthographicSize_ = 5.0f;
    Color background_{0.19f, 0.3f, 0.47f, 1.0f};
    bool main_ = false;
};

}  // namespace engine
