#pragma once
// Buttons and toggles.
//
// The UI system sends the primary pointer to them: a press goes to the nearest active Selectable
// at or above the front-most graphic under the pointer (a label on a button presses the button;
// an overlay with no button above it swallows the press). A click is a press and a release on the
// same Selectable while it is interactable; a press and release on different ones clicks nothing.
// A non-interactable Selectable still swallows the press but does nothing with it.
//
// Transitions show the state on targetGraphic (the graphic on the same object unless set):
// ColorTint sets the graphic's tint from colors, SpriteSwap sets the image's override sprite from
// spriteState (empty: the image's own sprite). Pressed means held down with the pointer over it.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class Transition { None, ColorTint, SpriteSwap };

struct ColorBlock {
    Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressed{0.784f, 0.784f, 0.784f, 1.0f};
    Color disabled{0.784f, 0.784f, 0.784f, 0.5f};
    float multiplier = 1.0f;
};

struct SpriteState {
    std::string pressed;
    std::string disabled;
};

class Selectable : public Behaviour {
public:
    enum class VisualState { Normal, Pressed, Disabled };

    bool interactable() const { return interactable_; }
    void setInteractable(bool i) { interactable_ = i; }
    // Its own flag and that of every enabled CanvasGroup above it.
    bool isInteractable() const;

    Graphic* targetGraphic() const { return target_.get(); }
    void setTargetGraphic(Graphic* g) { target_ = g; }
    Transition transition() const { return transition_; }
    void setTransition(Transition t) { transition_ = t; }
    ColorBlock& colors() { return colors_; }
    SpriteState& spriteState() { return sprites_; }

    // Held down by the pointer (pressed on it and not yet released).
    bool isHeld() const { return held_; }
    VisualState visualState() const { return visual_; }

    // From the UI system.
    virtual void pointerDown();
    virtual void pointerUp();
    virtual void pointerClick() = 0;
    // Shows the state: pressed when held with the pointer over it.
    void refreshVisual(bool pointerInside) { applyVisual(isInteractable(), pointerInside); }
    // The same with isInteractable() known (the UI system's walk).
    void applyVisual(bool interactable, bool pointerInside);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class UISystem;
    bool uiAwake_ = false;
    bool interactable_ = true;
    Ref<Graphic> target_;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    SpriteState sprites_;
    bool held_ = false;
    VisualState visual_ = VisualState::Normal;
};

class Button : public Selectable {
public:
    UIEvent<>& onClick() { return onClick_; }
    // A click from code: runs the listeners when the button is active and interactable.
    void click();
    void pointerClick() override { click(); }

private:
    UIEvent<> onClick_;
};

// A switch. graphic (the check mark) is shown while on (its canvasAlpha is 1, else 0).
class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    // Changing the value runs onValueChanged with the new value.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    UIEvent<bool>& onValueChanged() { return onValueChanged_; }
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

    void pointerClick() override;

protected:
    void onEnable() override;

private:
    void showGraphic() const;
    bool isOn_ = true;
    Ref<Graphic> graphic_;
    UIEvent<bool> onValueChanged_;
};

}  // namespace engine
