#pragma once
// Canvases and group opacity.
//
// A root canvas (one with no canvas above it) covers the screen. Its size in canvas units follows
// the reference resolution: with ScaleWithScreenSize one canvas unit is scaleFactor pixels, where
// scaleFactor = (screenW / refW)^(1 - match) * (screenH / refH)^match, so match 0 keeps the width,
// 1 the height. The layout places the canvas object every frame:
//   ScreenSpaceCamera with a live camera: in front of that camera at planeDistance (world z =
//     camera z + planeDistance), scaled so one canvas unit covers scaleFactor pixels; it is drawn
//     in the camera stage at its sorting layer and order, and sprites under it are seen with it.
//   ScreenSpaceOverlay (or a camera canvas whose camera is gone): world units are screen pixels
//     (y up, origin at the lower-left corner); drawn after the camera stage by sortingOrder.
// A canvas under another canvas is laid out and drawn as part of the outer one.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/camera.h"
#include "engine/render/geometry.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Behaviour {
public:
    Canvas();

    RenderMode renderMode() const { return mode_; }
    void setRenderMode(RenderMode m) { mode_ = m; }
    Camera* worldCamera() const { return camera_.get(); }
    void setWorldCamera(Camera* c) { camera_ = c; }
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float d) { planeDistance_ = d; }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int o) { sortingOrder_ = o; }
    int sortingLayerID() const { return layerId_; }
    void setSortingLayerID(int id) { layerId_ = id; }

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    glm::vec2 referenceResolution() const { return reference_; }
    void setReferenceResolution(glm::vec2 r) { reference_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float m) { match_ = m; }
    // Pixels per canvas unit in ConstantPixelSize mode (default 1).
    void setConstantScale(float s) { constantScale_ = s; }

    // Pixels per canvas unit on this screen.
    float scaleFactor(const Screen& screen) const;
    // The canvas rectangle in canvas units, centred on the canvas object's origin.
    Rect rectOn(const Screen& screen) const;
    // The camera it is drawn through, or null when it draws as an overlay.
    Camera* renderingCamera() const;
    // World x/y to screen pixels for this canvas (the camera's map, or the overlay's).
    Affine2 worldToScreen(const Screen& screen) const;
    // False for a canvas inside another one.
    bool isRootCanvas() const;
    uint64_t serial() const { return serial_; }

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    RenderMode mode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> camera_;
    float planeDistance_ = 100.0f;
    int sortingOrder_ = 0;
    int layerId_ = 0;
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    glm::vec2 reference_{1280.0f, 720.0f};
    float match_ = 0.0f;
    float constantScale_ = 1.0f;
    uint64_t serial_;
};

// Opacity and interaction for an object and everything below it. Nested groups multiply their
// alpha; any group with interactable false makes the buttons below it non-interactable; any group
// with blocksRaycasts false makes the graphics below it invisible to raycasts. A disabled group
// does nothing. Opacity does not change raycasts.
class CanvasGroup : public Behaviour {
public:
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a; }  // drawn clamped to 0..1
    bool interactable() const { return interactable_; }
    void setInteractable(bool i) { interactable_ = i; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool b) { blocksRaycasts_ = b; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    friend class UISystem;
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool uiAwake_ = false;
};

}  // namespace engine
