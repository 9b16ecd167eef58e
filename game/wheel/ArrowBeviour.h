#pragma once
// The blinking "tap here" arrow over the spin button: Show(count, delay) fades it in and out count
// times (waiting delay before each fade-in and stayTime before each fade-out), then leaves it
// transparent. A request while it blinks is ignored.
#include <optional>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/render/renderers.h"
#include "game/kit/EaseAnim.h"
#include "game/kit/TweenSeq.h"

namespace ZemkoFW {

class ArrowBeviour : public engine::Behaviour {
public:
    // Template settings.
    bool showArrow = true;
    Zemko::EaseAnim ease = Zemko::EaseAnim::EaseInElastic;
    float fadeTime = 0.25f;
    float stayTime = 0.8f;

    void Show(int count, float delay);
    // Stops the blinking at once and leaves the arrow transparent.
    void CancelTween();
    bool Blinking() const { return tS.has_value(); }

protected:
    void onDestroy() override;

private:
    void SetAlpha(float a);

    engine::Ref<engine::SpriteRenderer> sR;  // found on first use
    std::optional<Zemko::TweenSeq> tS;       // set while blinking
};

}  // namespace ZemkoFW
