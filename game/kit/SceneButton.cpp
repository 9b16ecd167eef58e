/*
 * start() finds the sprite renderer and hooks the two handlers to the pad's events; from then on
 * presses and releases drive the state, the sprite and the click.
 */
#include "game/kit/SceneButton.h"

namespace Zemko {

void SceneButton::start() {
    spriteRenderer = object().get<engine::SpriteRenderer>();
    PointerUpEvent.add([this](TouchPadEventArgs& e) { OnRelease(e); });
    PointerDownEvent.add([this](TouchPadEventArgs& e) { OnPress(e); });
}

void SceneButton::Show(const std::string& sprite) {
    // An empty name leaves the current sprite in place.
    if (engine::SpriteRenderer* r = spriteRenderer.get(); r && !sprite.empty()) r->setSprite(sprite);
}

void SceneButton::Release() {
    pressed_ = false;
    Show(normalSprite);
}

void SceneButton::SetPressed() {
    pressed_ = true;
    Show(pressedSprite);
}

void SceneButton::OnPress(TouchPadEventArgs&) {
    if (!interactable) return;
    pDown = true;
    // Toggle mode flips at the press, and the release only shows the result.
    if (canFixed) pressed_ = !pressed_;
    Show(pressedSprite);
}

void SceneButton::OnRelease(TouchPadEventArgs&) {
    // pDown lets one press click only once.
    if (!interactable || !pDown) return;
    pDown = false;
    if (!canFixed) pressed_ = false;
    if (spriteRenderer && !normalSprite.empty() && !pressedSprite.empty())
        spriteRenderer->setSprite(pressed_ ? pressedSprite : normalSprite);
    // Raised after the state and sprite are settled, so listeners see the final Pressed().
    clickEvent.invoke();
    // A copy: the action may replace itself.
    if (auto action = clickEventAction) action(*this);
}

}  // namespace Zemko
