/*
 * Turns a key press into a click on the button of the same object, once a hit test at the button's
 * middle has found that very button.
 */
#include "game/stage/KeyButton.h"

#include "engine/core/world.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

bool KeyButton::Reachable() const {
    const auto* button = object().get<engine::Button>();
    engine::UISystem* ui = world().system<engine::UISystem>();
    if (!button || !button->isActiveAndEnabled() || !button->interactable() || !ui) return false;
    // Layout runs first so that the rectangle and the hit test below work from current positions.
    ui->layout();
    const auto* rect = object().get<engine::UIRect>();
    const std::optional<glm::vec2> middle = ui->toScreen(object(), rect ? rect->rect().center() : glm::vec2(0.0f));
    if (!middle) return false;
    return ui->selectableAt(*middle) == button;
}

void KeyButton::update() {
    for (engine::Key k : keys) {
        if (!input().keyDown(k)) continue;
        // Returns before takeKey, so a key this button cannot use stays available to others.
        if (!Reachable()) return;
        input().takeKey(k);
        if (auto* button = object().get<engine::Button>()) button->click();
        return;
    }
}
