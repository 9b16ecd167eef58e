#pragma once
// A sprite button on a scene object with a collider, pressed through the touch pad. It clicks once
// per press, at the release over it (the pad may report that release twice); a press dragged off
// and released elsewhere clicks nothing and keeps the pressed sprite until the next release over it.
// In toggle mode (canFixed) every press flips Pressed.
#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/render/renderers.h"
#include "engine/ui/ui_event.h"
#include "game/kit/TouchPadS.h"

namespace Zemko {

class SceneButton : public TouchPadMessageTarget {
public:
    // Template settings.
    std::string normalSprite;
    std::string pressedSprite;
    bool canFixed = false;     // toggle mode
    bool interactable = true;  // off: presses and releases are ignored

    // Raised at every click: listeners from the template (persistent) and from code.
    engine::UIEvent<> clickEvent;
    std::function<void(SceneButton&)> clickEventAction;

    bool Pressed() const { return pressed_; }
    // Clears Pressed and shows the normal sprite.
    void Release();
    // Sets Pressed and shows the pressed sprite.
    void SetPressed();

protected:
    void start() override;

private:
    void OnPress(TouchPadEventArgs& tpea);
    void OnRelease(TouchPadEventArgs& tpea);
    void Show(const std::string& sprite);

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    bool pDown = false;  // a press on this button is under way
    bool pressed_ = false;
};

}  // namespace Zemko
