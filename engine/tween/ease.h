#pragma once
// Easing curves of the transform tweens, by name.
//
// Each maps the share of a tween's time gone, 0..1, to the share of the way covered: 0 at 0 and 1 at
// 1 (Back and Elastic overshoot between). Sine to Bounce follow the usual Penner formulas.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The curve at t (clamped to 0..1).
float evaluate(Ease ease, float t);

// "Linear", "InOutBounce" ... exactly as the enumerators are spelled.
std::string_view easeName(Ease ease);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace engine
