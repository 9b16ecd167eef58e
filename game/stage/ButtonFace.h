#pragma once
// The feel of a sprite button: its face (the icon and caption on a child) follows the pressed
// sprite down while the button is held, and is dimmed while the button cannot be pressed.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"

class ButtonFace : public engine::Behaviour {
public:
    static constexpr float kPressDrop = 6.0f;     // a held button's face moves down this far
    static constexpr float kDisabledFace = 0.8f;  // opacity of the face of a disabled button

    engine::Ref<engine::Selectable> button;
    engine::Ref<engine::UIRect> face;

protected:
    void update() override;

private:
    float shownAlpha_ = 1.0f;
};
