#pragma once
// UI graphics: images and text labels, and masks.
//
// A graphic draws its object's UIRect (an object without one draws nothing). Its final colour is
// color * tint (a button's colour transition) * canvasAlpha (a toggle's check mark) * the
// opacity of every enabled CanvasGroup above it. raycastTarget makes it catch pointer raycasts
// (images by default, labels not).
//
// materialForRendering() is the material the graphic draws with: its own (or the default UI
// material) with the stencil of the masks around it set up ("_Stencil" = depth, "_StencilComp" 3
// Equal) when it is maskable and inside a mask; with drawsOutsideMask, the comparison is 6 NotEqual
// (inside or outside a mask), so it draws only where the masks did not. The copy is made once and
// kept while its base, depth and comparison stay the same. Subclasses may change the result.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/animation_target.h"
#include "engine/render/color.h"
#include "engine/render/draw_list.h"
#include "engine/render/geometry.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"

namespace engine {

class UIRect;
class UISystem;

// What a graphic needs to draw: set by the UI system's walk.
struct UIDrawContext {
    Affine2 toScreen;  // the object's space to screen pixels
    const glm::mat4* localToWorld = nullptr;
    float alpha = 1.0f;  // group opacity
    int maskDepth = 0;
};

class Graphic : public Behaviour, public AnimationTarget {
public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool r) { raycastTarget_ = r; }
    bool maskable() const { return maskable_; }
    void setMaskable(bool m) { maskable_ = m; }
    // Draws only where the masks around it did not draw (an inverted mask: a cover with a hole).
    bool drawsOutsideMask() const { return outside_; }
    void setDrawsOutsideMask(bool o) { outside_ = o; }
    const MaterialRef& material() const { return material_; }  // null: the default UI material
    void setMaterial(MaterialRef m) { material_ = std::move(m); }

    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    float canvasAlpha() const { return canvasAlpha_; }
    void setCanvasAlpha(float a) { canvasAlpha_ = a; }

    // As of the last layout: how many masks are around it.
    int stencilDepth() const { return stencilDepth_; }
    virtual MaterialRef materialForRendering() const;

    UIRect* rect() const;
    // Whether a point of the object's own space, inside its UIRect's rectangle `rect`, hits it
    // (a graphic may narrow its rectangle, not widen it).
    virtual bool hitTest(glm::vec2 local, const Rect& rect) const { return rect.contains(local); }
    // Appends its items (called by the UI system's walk).
    virtual void emit(DrawListBuilder& builder, const UIDrawContext& ctx) const = 0;

    void setAnimatedColor(const Color& c) override { color_ = c; }

protected:
    void awake() override;
    void onDestroy() override;
    // Starts an item for this graphic with colour, material, stencil and local rect; false when it
    // draws nowhere (nothing was started).
    bool beginItem(DrawListBuilder& b, const UIDrawContext& ctx, DrawKind kind, const Rect& local) const;

private:
    friend class UISystem;
    Color color_;
    Color tint_;
    float canvasAlpha_ = 1.0f;
    bool raycastTarget_ = true;
    bool maskable_ = true;
    bool outside_ = false;
    MaterialRef material_;
    int stencilDepth_ = 0;
    mutable Ref<UIRect> rect_;  // found on first use
    bool uiAwake_ = false;
    // The last masked copy, kept while its base and depth stay the same.
    mutable MaterialRef masked_;
    mutable const Material* maskedBase_ = nullptr;
    mutable MaterialRef maskedBaseRef_;
    mutable int maskedDepth_ = 0;
    mutable bool maskedOutside_ = false;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name);  // "" draws a plain rectangle; an unknown name logs once
    // Drawn instead of sprite while set (a button's sprite transition).
    const std::string& overrideSprite() const { return override_; }
    void setOverrideSprite(std::string name) { override_ = std::move(name); }
    const std::string& activeSprite() const { return override_.empty() ? sprite_ : override_; }

    ImageType type() const { return type_; }
    void setType(ImageType t) { type_ = t; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool p) { preserveAspect_ = p; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int o) { fillOrigin_ = o; }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool c) { fillClockwise_ = c; }

    // Sizes the UIRect to the sprite's pixels (at 100 pixels per unit: one canvas unit per pixel).
    void setNativeSize();

    void setAnimatedSprite(const std::string& s) override { setSprite(s); }
    void emit(DrawListBuilder& builder, const UIDrawContext& ctx) const override;

protected:
    void onEnable() override;

private:
    std::string sprite_;
    std::string override_;
    ImageType type_ = ImageType::Simple;
    bool preserveAspect_ = false;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

// A full-screen image that catches every touch so nothing behind it reacts (the popups' backdrop).
// The same as an Image with these defaults: half-transparent black, raycastTarget on.
class Overlay : public Image {
public:
    Overlay() { setColor({0.0f, 0.0f, 0.0f, 0.5f}); }
};

// A text label; fontSize is in canvas units.
class Text : public Graphic {
public:
    Text() {
        setRaycastTarget(false);
        text_.reserve(31);  // a label's numbers that grow (scores, purses) never allocate
    }
    const std::string& text() const { return text_; }
    void setText(std::string_view t) { text_.assign(t); }  // into the storage it has
    const std::string& font() const { return font_; }
    void setFont(std::string name);  // "" is the default font; an unknown name logs once
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { fontSize_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    bool wrap() const { return wrap_; }
    void setWrap(bool w) { wrap_ = w; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { lineSpacing_ = s; }

    void emit(DrawListBuilder& builder, const UIDrawContext& ctx) const override;

protected:
    void onEnable() override;

private:
    std::string text_;
    std::string font_;
    float fontSize_ = 28.0f;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool wrap_ = true;
    float lineSpacing_ = 1.0f;
};

// Limits what is drawn below it to the shape of the graphic on its object (and raycasts to the
// same shape: a point outside the mask misses what draws only inside it, and the other way round
// for graphics that draw only outside). Without an active graphic on its object it does nothing.
class Mask : public Behaviour {
public:
    bool showMaskGraphic() const { return show_; }
    void setShowMaskGraphic(bool s) { show_ = s; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    friend class UISystem;
    bool show_ = true;
    bool uiAwake_ = false;
};

}  // namespace engine
