#pragma once
// How a wheel button shows whether it can be pressed: while its scene button is not interactable
// it shows the disabled sprite and its face (label and icon) is dimmed; held, its face moves down
// with the pressed sprite.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/color.h"
#include "engine/render/renderers.h"
#include "game/kit/SceneButton.h"

namespace ZemkoFW {

class SpinButtonLook : public engine::Behaviour {
public:
    // Scene settings.
    engine::Ref<Zemko::SceneButton> button;
    std::string disabledSprite;
    engine::Ref<engine::Object> face;  // moves down this far (its parent's units) while held
    float pressDrop = 0.06f;

protected:
    void start() override;
    void update() override;

private:
    void Dim(bool dim);

    struct Part {
        engine::Ref<engine::SpriteRenderer> sprite;
        engine::Ref<engine::WorldText> text;
        engine::Color color;
    };
    engine::Ref<engine::SpriteRenderer> look_;  // the button's own sprite
    std::vector<Part> parts_;
    glm::vec3 faceRest_{0.0f};
    int shown_ = -1;  // 1 interactable, 0 not, -1 not yet shown
    bool dropped_ = false;
};

}  // namespace ZemkoFW
