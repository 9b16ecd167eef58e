#pragma once
// A keyboard shortcut for the button on its object (Enter or Space for play, Left and Right for a
// pager's arrows): one of its keys presses the button as a tap on its middle would, and only then:
// the button is interactable and nothing drawn above it takes that tap (an open popup, a dimmed
// panel, an advert). A key that a screen above took this frame is not seen; one that presses the
// button is taken, so it acts once.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/input.h"

class KeyButton : public engine::Behaviour {
public:
    std::vector<engine::Key> keys;

    // Whether a tap on the button's middle would reach it now.
    bool Reachable() const;

protected:
    void update() override;
};
