#pragma once
// A popup on its way out: it shrinks away in a short moment, as it grew in, and is destroyed at the
// end of it. Meanwhile it takes no taps and counts as closed (the back key passes it by).
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class PopupClosing : public engine::Behaviour {
public:
    static constexpr float kShrink = 0.15f;  // seconds

    // Starts the shrink of this popup; false when it is closing already.
    static bool Close(engine::Object& popup);
    static bool IsClosing(const engine::Object& popup) { return popup.get<PopupClosing>() != nullptr; }

protected:
    void awake() override;
};
