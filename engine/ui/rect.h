#pragma once
// The rectangle of a UI object, laid out in its parent's rectangle.
//
// Units are canvas units (reference pixels), y up. anchorMin/anchorMax are points of the parent
// rectangle (0..1); the object's size is the span between them plus sizeDelta; anchoredPosition is
// where the pivot sits from the point between the anchors picked by the pivot. rect() is the
// rectangle in the object's own space, around its pivot.
//
// The layout writes the pivot's place into the transform's local x/y (z is left alone), so world
// positions, child objects (sprites in a popup), tweens of the transform's scale and rotation all
// work as for any object. Moving the transform's local position from code moves anchoredPosition
// by the same amount. Setters lay out the object and its children at once; the UI system lays a
// canvas out again when its tree or the screen changed.
//
// The parent rectangle is that of the parent's UIRect, or the canvas when the parent is a root
// canvas without one; under any other parent it is an empty rectangle at the parent's origin.
#include <array>
#include <glm/glm.hpp>
#include <optional>

#include "engine/core/behaviour.h"
#include "engine/render/geometry.h"

namespace engine {

class UIRect : public Behaviour {
public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const;  // with any move of the transform since the last layout
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(glm::vec2 a);
    void setAnchorMax(glm::vec2 a);
    void setAnchors(glm::vec2 min, glm::vec2 max);
    void setPivot(glm::vec2 p);
    void setAnchoredPosition(glm::vec2 p);
    void setSizeDelta(glm::vec2 s);
    // Fills the parent: anchors 0..1, sizeDelta and anchoredPosition 0.
    void stretch();

    // The current size, and setters that pick sizeDelta for a size under the current anchors.
    glm::vec2 size() const { return rect_.size; }
    float width() const { return rect_.size.x; }
    float height() const { return rect_.size.y; }
    void setSize(glm::vec2 size);
    void setWidth(float w);
    void setHeight(float h);

    // In the object's own space, around the pivot (as of the last layout).
    const Rect& rect() const { return rect_; }
    // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec3, 4> worldCorners() const;
    // The same corners in screen pixels, through the canvas it is under (empty when it is not
    // under a root canvas).
    std::optional<std::array<glm::vec2, 4>> screenCorners() const;

    // Lays this object out in the given parent rectangle (in the parent's space) and writes its
    // transform. The UI system calls it; setters call it through refresh().
    void layoutIn(const Rect& parentRect);
    // Lays out this object and everything below it from its parent's current rectangle.
    void refresh();
    // The rectangle this object's anchors refer to: see the header note.
    Rect parentRect() const;

protected:
    void awake() override;
    void onDestroy() override;

private:
    friend class UISystem;
    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f}, sizeDelta_{100.0f};
    Rect rect_{{-50.0f, -50.0f}, {100.0f, 100.0f}};
    glm::vec2 written_{0.0f};  // the local x/y the last layout wrote
    bool wrote_ = false;
    bool uiAwake_ = false;
    void applyLayout(const Rect& parentRect);  // layoutIn for an object that is not a root canvas
};

}  // namespace engine
