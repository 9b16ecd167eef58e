#pragma once
// Raises an event on request (a hook for scene tools and tests).
#include "engine/core/behaviour.h"
#include "engine/ui/ui_event.h"

namespace Zemko {

class Inspector_Button : public engine::Behaviour {
public:
    engine::UIEvent<> clickFirstEvent;  // listeners set in the template

    void FirstButton_Click() { clickFirstEvent.invoke(); }
};

}  // namespace Zemko
