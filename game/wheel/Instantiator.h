#pragma once
// Switches between wheel templates: shows a copy of the current one (growing in over 0.25 s) in
// place of the previous copy, and half a second later starts a free spin on it. The interface
// buttons below the switcher are blocked meanwhile. CreateNext / CreatePrev step through the
// templates, wrapping at both ends.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "game/kit/EaseAnim.h"

namespace ZemkoFW {

class Instantiator : public engine::Behaviour {
public:
    // Template settings.
    std::vector<engine::Template> prefabs;
    Zemko::EaseAnim ease = Zemko::EaseAnim::EaseLinear;
    int current = 0;

    void CreateNext();
    void CreatePrev();

    engine::Object* CurrentGo() const { return currentGo.get(); }

protected:
    void start() override;

private:
    void Create();
    void SetButtons(bool interactable);

    engine::Ref<engine::Object> currentGo;
    engine::Ref<engine::Object> oldGo;
    std::vector<engine::Ref<engine::Button>> buttons;
};

}  // namespace ZemkoFW
