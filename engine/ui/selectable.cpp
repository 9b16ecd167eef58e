/*
 * Turns pointer state and interactability into the look of a button or toggle, and clicks into
 * listener calls. The UI system drives the pointer methods and passes applyVisual the answer from
 * its own walk, while refreshVisual asks isInteractable, which climbs the parents. Waking and
 * destroying flip uiAwake_ and mark the UI system's trees dirty, so the next refresh picks the
 * component up or drops it.
 */
#include "engine/ui/selectable.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool Selectable::isInteractable() const {
    if (!interactable_) return false;
    for (const Object* o = &object(); o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (auto* g = dynamic_cast<const CanvasGroup*>(b.get());
                g && g->alive() && g->enabled() && !g->interactable())
                return false;
    return true;
}

void Selectable::pointerDown() { held_ = true; }
void Selectable::pointerUp() { held_ = false; }

void Selectable::applyVisual(bool interactable, bool pointerInside) {
    visual_ =
        !interactable ? VisualState::Disabled : (held_ && pointerInside ? VisualState::Pressed : VisualState::Normal);
    Graphic* g = target_.get();
    if (!g) return;
    if (transition_ == Transition::ColorTint) {
        Color c = visual_ == VisualState::Disabled  ? colors_.disabled
                  : visual_ == VisualState::Pressed ? colors_.pressed
                                                    : colors_.normal;
        // The multiplier scales alpha too: the default disabled alpha of 0.5 with a multiplier of
        // 2 becomes 1.
        const float m = colors_.multiplier;
        g->setTint({c.r * m, c.g * m, c.b * m, c.a * m});
    } else if (transition_ == Transition::SpriteSwap) {
        if (auto* img = dynamic_cast<Image*>(g))
            img->setOverrideSprite(visual_ == VisualState::Disabled  ? sprites_.disabled
                                   : visual_ == VisualState::Pressed ? sprites_.pressed
                                                                     : std::string());
    }
}

void Selectable::awake() {
    if (!target_) target_ = object().get<Graphic>();
    uiAwake_ = true;
    UISystem::of(world()).markDirty();
}

void Selectable::onEnable() { refreshVisual(false); }

void Selectable::onDisable() { held_ = false; }

void Selectable::onDestroy() {
    uiAwake_ = false;
    UISystem::of(world()).markDirty();
}

void Button::click() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick_.invoke();
}

void Toggle::setIsOn(bool on) {
    // Setting the same value runs no listeners but still writes the graphic's alpha.
    if (on == isOn_) {
        showGraphic();
        return;
    }
    // Stored before the listeners run, so they read the new value, and one that sets the same
    // value again returns early instead of recursing.
    isOn_ = on;
    showGraphic();
    onValueChanged_.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = g;
    showGraphic();
}

void Toggle::pointerClick() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    showGraphic();
}

void Toggle::showGraphic() const {
    if (Graphic* g = graphic_.get()) g->setCanvasAlpha(isOn_ ? 1.0f : 0.0f);
}

}  // namespace engine
