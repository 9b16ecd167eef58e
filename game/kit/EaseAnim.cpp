/*
 * Every curve turns t and d into a progress u = t / d, shapes it and scales the result by c; the
 * caller adds the start value. The tween picks a curve through EaseFunction() and calls it on each
 * update until its time is up, then uses the end value itself. That is why a zero duration never
 * reaches these divisions. Most in-out curves run the "in" shape at half height up to u = 0.5 and
 * the "out" shape after it, so both branches must give 0.5 there. The functions keep no state.
 */
#include "game/kit/EaseAnim.h"

#include <cmath>

#include "game/kit/SimpleTween.h"

namespace Zemko {
namespace {

// Back curves: overshoot 1.70158 (and 1.70158 + 1); the in-out form 1.70158 * 1.525 (and + 1).
constexpr float kBack = 1.70158f;
// One more than kBack, so that the curve ends on 1: 2.70158 - 1.70158.
constexpr float kBack1 = 2.70158f;
constexpr float kBackInOut = 2.5949095f;
constexpr float kBackInOut1 = 3.5949095f;

// The bounce: four parabolic arcs, each lower than the one before.
float Bounce(float u) {
    // Reaches 1 at u = 1 / 2.75, where the next arc takes over.
    if (u < 1.0f / 2.75f) return 7.5625f * u * u;
    if (u < 2.0f / 2.75f) {
        // Moves the arc's lowest point to u = 0: it dips to 0.75 in the middle and is 1 at both
        // ends. The later arcs work alike, dipping to 0.9375 and 0.984375.
        u -= 1.5f / 2.75f;
        return 7.5625f * u * u + 0.75f;
    }
    if (u < 2.5f / 2.75f) {
        u -= 2.25f / 2.75f;
        return 7.5625f * u * u + 0.9375f;
    }
    u -= 2.625f / 2.75f;
    return 7.5625f * u * u + 0.984375f;
}

}  // namespace

namespace Easing {

float EaseLinear(float t, float c, float d) { return c * (t / d); }

// Cosine is flat at 0, so the change begins gently.
float EaseInSine(float t, float c, float d) { return c * (1.0f - std::cos(t / d * SimpleTween::PId2)); }

float EaseOutSine(float t, float c, float d) { return c * std::sin(t / d * SimpleTween::PId2); }

float EaseInOutSine(float t, float c, float d) { return c * ((1.0f - std::cos(t / d * SimpleTween::PI)) * 0.5f); }

float EaseInQuad(float t, float c, float d) {
    const float u = t / d;
    return c * (u * u);
}

float EaseOutQuad(float t, float c, float d) {
    const float u = t / d;
    // The quadratic "in" curve mirrored: u = 0.5 gives 0.75 here and 0.25 there.
    return c * (u * (2.0f - u));
}

float EaseInOutQuad(float t, float c, float d) {
    const float u = t / d;
    return c * (u < 0.5f ? 2.0f * u * u : (4.0f - 2.0f * u) * u - 1.0f);
}

float EaseInCubic(float t, float c, float d) {
    const float u = t / d;
    return c * (u * u * u);
}

float EaseOutCubic(float t, float c, float d) {
    // v runs from -1 to 0, so its cube plus 1 runs from 0 to 1; u = 0.5 gives 0.875.
    const float v = t / d - 1.0f;
    return c * (v * v * v + 1.0f);
}

float EaseInOutCubic(float t, float c, float d) {
    const float u = t / d;
    // The factor 4 brings this half to 4 * 0.125 = 0.5 at the middle.
    if (u < 0.5f) return c * (4.0f * u * u * u);
    const float v = u - 1.0f;
    return c * (4.0f * v * v * v + 1.0f);
}

float EaseInQuart(float t, float c, float d) {
    const float u = t / d;
    return c * (u * u * u * u);
}

float EaseOutQuart(float t, float c, float d) {
    const float v = t / d - 1.0f;
    // An even power loses the sign of v, so it is subtracted here, where the cubic and quintic
    // curves add.
    return c * (1.0f - v * v * v * v);
}

float EaseInOutQuart(float t, float c, float d) {
    const float u = t / d;
    if (u < 0.5f) return c * (8.0f * u * u * u * u);
    const float v = u - 1.0f;
    return c * (1.0f - 8.0f * v * v * v * v);
}

float EaseInQuint(float t, float c, float d) {
    const float u = t / d;
    return c * (u * u * u * u * u);
}

float EaseOutQuint(float t, float c, float d) {
    const float v = t / d - 1.0f;
    return c * (1.0f + v * v * v * v * v);
}

float EaseInOutQuint(float t, float c, float d) {
    const float u = t / d;
    if (u < 0.5f) return c * (16.0f * u * u * u * u * u);
    const float v = u - 1.0f;
    return c * (1.0f + 16.0f * v * v * v * v * v);
}

float EaseInExpo(float t, float c, float d) {
    const float u = t / d;
    // The formula alone gives 1/1024 at u = 0, so the start is answered with an exact 0.
    return u == 0.0f ? 0.0f : c * std::exp2(10.0f * (u - 1.0f));
}

float EaseOutExpo(float t, float c, float d) {
    const float u = t / d;
    // Likewise the formula would stop at 1 - 1/1024.
    return u == 1.0f ? c : c * (1.0f - std::exp2(-10.0f * u));
}

float EaseInOutExpo(float t, float c, float d) {
    const float u = t / d;
    if (u == 0.0f) return 0.0f;
    if (u == 1.0f) return c;
    // w runs from 0 to 2, one unit for each half.
    const float w = 2.0f * u;
    if (w < 1.0f) return c * (std::exp2(10.0f * (w - 1.0f)) * 0.5f);
    return c * ((2.0f - std::exp2(-10.0f * (w - 1.0f))) * 0.5f);
}

float EaseInCirc(float t, float c, float d) {
    const float u = t / d;
    // Needs u within 0..1, or the root is taken of a negative number; u = 0.6 gives 1 - 0.8 = 0.2.
    return c * (1.0f - std::sqrt(1.0f - u * u));
}

float EaseOutCirc(float t, float c, float d) {
    const float v = t / d - 1.0f;
    return c * std::sqrt(1.0f - v * v);
}

float EaseInOutCirc(float t, float c, float d) {
    const float w = 2.0f * (t / d);
    if (w < 1.0f) return c * ((1.0f - std::sqrt(1.0f - w * w)) * 0.5f);
    const float v = w - 2.0f;
    return c * ((std::sqrt(1.0f - v * v) + 1.0f) * 0.5f);
}

float EaseInBack(float t, float c, float d) {
    const float u = t / d;
    // Negative until u is about 0.63, so the value first backs away from the start: u = 0.5 gives
    // about -0.088.
    return c * (u * u * (kBack1 * u - kBack));
}

float EaseOutBack(float t, float c, float d) {
    const float v = t / d - 1.0f;
    // Passes the end and comes back: u = 0.5 gives about 1.088.
    return c * (v * v * (kBack1 * v + kBack) + 1.0f);
}

float EaseInOutBack(float t, float c, float d) {
    const float w = 2.0f * (t / d);
    if (w < 1.0f) return c * (w * w * (kBackInOut1 * w - kBackInOut) * 0.5f);
    const float v = w - 2.0f;
    return c * ((v * v * (kBackInOut1 * v + kBackInOut) + 2.0f) * 0.5f);
}

float EaseInElastic(float t, float c, float d) {
    const float u = t / d;
    // Avoids dividing by zero; the formula also tends to 0 here.
    if (u == 0.0f) return 0.0f;
    return c * ((0.04f - 0.04f / u) * std::sin(25.0f * u) + 1.0f);
}

float EaseOutElastic(float t, float c, float d) {
    const float u = t / d;
    // Zero at t = d, where the next line would divide by it, so this curve must only be called
    // while t < d.
    const float v = u - 1.0f;
    return c * ((0.04f * u / v) * std::sin(25.0f * v));
}

float EaseInOutElastic(float t, float c, float d) {
    const float w = t / d - 0.5f;
    // Both halves meet at 0.5 in the middle; returning it there keeps the curve whole instead of
    // dropping to the start value for the one sample that lands exactly on u = 0.5.
    if (w == 0.0f) return c * 0.5f;
    // At u = 0 the bracket is 0.02 - 0.02 = 0, so the curve starts exactly at 0 without a special
    // case.
    if (w < 0.0f) return c * ((0.02f + 0.01f / w) * std::sin(50.0f * w));
    return c * ((0.02f - 0.01f / w) * std::sin(50.0f * w) + 1.0f);
}

// The bounce played backwards and upside down: the small hops come first.
float EaseInBounce(float t, float c, float d) { return c * (1.0f - Bounce(1.0f - t / d)); }

float EaseOutBounce(float t, float c, float d) { return c * Bounce(t / d); }

float EaseInOutBounce(float t, float c, float d) {
    const float u = t / d;
    // Each half squeezes a whole bounce into half the time and half the height.
    if (u < 0.5f) return c * ((1.0f - Bounce(1.0f - 2.0f * u)) * 0.5f);
    return c * (Bounce(2.0f * u - 1.0f) * 0.5f + 0.5f);
}

}  // namespace Easing

EaseFunc EaseFunction(EaseAnim ease) {
    // Indexed by the enum's value, so the order must match EaseAnim; a new curve needs an entry
    // here and a higher bound below.
    static constexpr EaseFunc table[] = {
        Easing::EaseLinear,     Easing::EaseInSine,     Easing::EaseOutSine,     Easing::EaseInOutSine,
        Easing::EaseInQuad,     Easing::EaseOutQuad,    Easing::EaseInOutQuad,   Easing::EaseInCubic,
        Easing::EaseOutCubic,   Easing::EaseInOutCubic, Easing::EaseInQuart,     Easing::EaseOutQuart,
        Easing::EaseInOutQuart, Easing::EaseInQuint,    Easing::EaseOutQuint,    Easing::EaseInOutQuint,
        Easing::EaseInExpo,     Easing::EaseOutExpo,    Easing::EaseInOutExpo,   Easing::EaseInCirc,
        Easing::EaseOutCirc,    Easing::EaseInOutCirc,  Easing::EaseInBack,      Easing::EaseOutBack,
        Easing::EaseInOutBack,  Easing::EaseInElastic,  Easing::EaseOutElastic,  Easing::EaseInOutElastic,
        Easing::EaseInBounce,   Easing::EaseOutBounce,  Easing::EaseInOutBounce,
    };
    const int i = static_cast<int>(ease);
    // 0 is linear by either route; negative or larger values fall back instead of reading past the
    // table.
    return i >= 1 && i <= 30 ? table[i] : Easing::EaseLinear;
}

}  // namespace Zemko
