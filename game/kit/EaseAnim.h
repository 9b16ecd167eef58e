#pragma once
// The kit's easing curves. Each takes t = elapsed time, c = change (end - start) and d = duration
// and returns c * f(t / d); they are only evaluated while t < d. All arithmetic is in float so that
// the wheel lands on the same values on every device.

namespace Zemko {

enum class EaseAnim {
    EaseLinear,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseInCirc,
    EaseOutCirc,
    EaseInOutCirc,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
};

// A curve: (t, c, d) -> c * f(t / d).
using EaseFunc = float (*)(float t, float c, float d);

namespace Easing {
float EaseLinear(float t, float c, float d);
float EaseInSine(float t, float c, float d);
float EaseOutSine(float t, float c, float d);
float EaseInOutSine(float t, float c, float d);
float EaseInQuad(float t, float c, float d);
float EaseOutQuad(float t, float c, float d);
float EaseInOutQuad(float t, float c, float d);
float EaseInCubic(float t, float c, float d);
float EaseOutCubic(float t, float c, float d);
float EaseInOutCubic(float t, float c, float d);
float EaseInQuart(float t, float c, float d);
float EaseOutQuart(float t, float c, float d);
float EaseInOutQuart(float t, float c, float d);
float EaseInQuint(float t, float c, float d);
float EaseOutQuint(float t, float c, float d);
float EaseInOutQuint(float t, float c, float d);
float EaseInExpo(float t, float c, float d);
float EaseOutExpo(float t, float c, float d);
float EaseInOutExpo(float t, float c, float d);
float EaseInCirc(float t, float c, float d);
float EaseOutCirc(float t, float c, float d);
float EaseInOutCirc(float t, float c, float d);
float EaseInBack(float t, float c, float d);
float EaseOutBack(float t, float c, float d);
float EaseInOutBack(float t, float c, float d);
float EaseInElastic(float t, float c, float d);
float EaseOutElastic(float t, float c, float d);
float EaseInOutElastic(float t, float c, float d);
float EaseInBounce(float t, float c, float d);
float EaseOutBounce(float t, float c, float d);
float EaseInOutBounce(float t, float c, float d);
}  // namespace Easing

// The function of a curve; a value outside 1..30 gives the linear one.
EaseFunc EaseFunction(EaseAnim ease);

}  // namespace Zemko
