/*
 * Turns images and labels into draw items, with the stencil state that masks need. An emit checks
 * its rectangle and its sprite or font, calls beginItem for the shared colour, material and
 * transform, then fills in its own fields and adds the geometry. The mask depth and the group
 * opacity come from outside, through stencilDepth_ and the draw context. Graphics and masks also
 * mark the UI system dirty when they awake or are destroyed.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"

namespace engine {

MaterialRef Graphic::materialForRendering() const {
    const MaterialRef& base = material_ ? material_ : defaultUIMaterial();
    const int depth = maskable_ ? std::max(stencilDepth_, 0) : 0;
    // Outside masks the base itself is returned, so unmasked graphics with the same material share
    // one object.
    if (depth == 0 && !outside_) return base;
    if (masked_ && maskedBase_ == base.get() && maskedDepth_ == depth && maskedOutside_ == outside_) return masked_;
    // The stencil values go into a copy because other graphics may be using the base.
    auto m = std::make_shared<Material>(*base);
    if (depth > 0) {
        m->setInt("_Stencil", depth);
        m->setInt("_StencilComp", static_cast<int>(StencilComp::Equal));
    }
    // Must follow the block above, since it replaces Equal with NotEqual. At depth 0 only the
    // comparison is set.
    if (outside_) m->setInt("_StencilComp", static_cast<int>(StencilComp::NotEqual));
    masked_ = m;
    maskedBase_ = base.get();
    // Holding a reference keeps the base alive, so its address cannot be reused by a new material
    // and wrongly match maskedBase_.
    maskedBaseRef_ = base;
    maskedDepth_ = depth;
    maskedOutside_ = outside_;
    return masked_;
}

UIRect* Graphic::rect() const {
    // An empty handle is looked up again, so a UIRect added after a failed lookup is still found.
    if (UIRect* r = rect_.get()) return r;
    rect_ = object().get<UIRect>();
    return rect_.get();
}

void Graphic::awake() {
    uiAwake_ = true;
    UISystem::of(world()).markDirty();
}
void Graphic::onDestroy() {
    uiAwake_ = false;
    UISystem::of(world()).markDirty();
}

bool Graphic::beginItem(DrawListBuilder& b, const UIDrawContext& ctx, DrawKind kind, const Rect& local) const {
    DrawItem& it = b.begin(kind, &object());
    it.ui = true;
    it.material = materialForRendering();
    Color c = color_ * tint_;
    // The three opacities multiply: colour alpha 0.8, canvas alpha 0.5 and group alpha 0.5 draw at
    // 0.2, before any tint alpha.
    c.a *= canvasAlpha_ * ctx.alpha;
    it.color = c;
    it.toScreen = ctx.toScreen;
    if (ctx.localToWorld) it.localToWorld = *ctx.localToWorld;
    it.localRect = local;
    // After a false result the item is cancelled, so callers must return without touching the
    // list's last item.
    if (!b.applyStencil(it, ctx.maskDepth)) {
        b.cancel();
        return false;
    }
    return true;
}

void Image::setSprite(std::string name) {
    sprite_ = std::move(name);
    // While disabled only the name is stored; onEnable resolves it later.
    if (isActiveAndEnabled()) RenderSystem::of(world()).sprites().resolve(sprite_);
}

void Image::onEnable() { RenderSystem::of(world()).sprites().resolve(sprite_); }

void Image::setNativeSize() {
    UIRect* r = rect();
    if (!r) return;
    const SpriteInfo* s = RenderSystem::of(world()).sprites().resolve(activeSprite());
    if (!s) return;
    // A 200-pixel-wide sprite at 50 pixels per unit becomes 400 canvas units wide.
    r->setSize(s->pixelSize * (100.0f / s->pixelsPerUnit));
}

void Image::emit(DrawListBuilder& b, const UIDrawContext& ctx) const {
    const UIRect* r = rect();
    if (!r) return;
    const SpriteInfo* s = nullptr;
    // A name that does not resolve draws nothing, while an empty name goes on with a null sprite
    // and draws a plain rectangle.
    if (!activeSprite().empty() && !(s = b.render().sprites().resolve(activeSprite()))) return;
    Rect local = r->rect();
    if (preserveAspect_ && s && type_ != ImageType::Sliced && s->pixelSize.y > 0 && local.size.y != 0) {
        const float want = s->pixelSize.x / s->pixelSize.y;
        const float have = local.size.x / local.size.y;
        const glm::vec2 pivot = r->pivot();
        // Too wide: the width shrinks and the spare space is split by the pivot. A square sprite
        // in a 300x100 rectangle gets width 100, and with pivot x 0.5 its left edge moves right by
        // 100.
        if (have > want) {
            const float w = local.size.y * want;
            local.min.x += (local.size.x - w) * pivot.x;
            local.size.x = w;
        } else if (have < want) {
            const float h = local.size.x / want;
            local.min.y += (local.size.y - h) * pivot.y;
            local.size.y = h;
        }
    }
    if (!beginItem(b, ctx, DrawKind::Sprite, local)) return;
    // The last item is the one beginItem has just started, so nothing may be added between the two
    // calls.
    b.list().items.back().sprite = s;
    const Rect full{{0.0f, 0.0f}, {1.0f, 1.0f}};
    switch (type_) {
        case ImageType::Simple:
            b.quad(local, full);
            break;
        case ImageType::Sliced:
            if (s && s->border != glm::vec4(0.0f) && s->pixelSize.x > 0 && s->pixelSize.y > 0) {
                const glm::vec4 px = s->border;
                // Uses the same pixel-to-canvas-unit factor as setNativeSize, so borders keep
                // their native size however far the image is stretched. The last argument below
                // gives the same borders as fractions of the sprite.
                const float perUnit = 100.0f / s->pixelsPerUnit;
                b.sliced(local, px * perUnit,
                         {px.x / s->pixelSize.x, px.y / s->pixelSize.y, px.z / s->pixelSize.x, px.w / s->pixelSize.y});
            } else {
                b.quad(local, full);
            }
            break;
        case ImageType::Filled:
            b.filled(local, static_cast<int>(fillMethod_), fillOrigin_, fillAmount_, fillClockwise_);
            break;
    }
}

void Text::setFont(std::string name) {
    font_ = std::move(name);
    if (isActiveAndEnabled()) RenderSystem::of(world()).fonts().resolve(font_);
}

void Text::onEnable() { RenderSystem::of(world()).fonts().resolve(font_); }

void Text::emit(DrawListBuilder& b, const UIDrawContext& ctx) const {
    const UIRect* r = rect();
    if (!r || text_.empty()) return;
    const FontInfo* f = b.render().fonts().resolve(font_);
    if (!f) return;
    if (!beginItem(b, ctx, DrawKind::Text, r->rect())) return;
    DrawItem& it = b.list().items.back();
    it.text = text_;
    it.font = f;
    // The length of the mapped y axis is the number of screen pixels per local unit, so size 28
    // under a scale of 1.5 gives 42 pixels, even when the object is rotated.
    it.fontPixelSize = fontSize_ * glm::length(ctx.toScreen.y);
    it.alignment = alignment_;
    it.wrap = wrap_;
    it.lineSpacing = lineSpacing_;
    b.quad(r->rect(), {{0.0f, 0.0f}, {1.0f, 1.0f}});
}

void Mask::awake() {
    uiAwake_ = true;
    UISystem::of(world()).markDirty();
}
void Mask::onDestroy() {
    uiAwake_ = false;
    UISystem::of(world()).markDirty();
}

}  // namespace engine
