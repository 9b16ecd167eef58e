/*
 * Compares the easing functions with the same curves written independently in double precision.
 * Each table row maps u = t / d to the share of the change reached, and EaseFunction's result for
 * (t, c, d) must equal c times that share. The rows also stand in the numeric order of the enum,
 * which the main test checks along the way. Further tests pin single values, the join of the
 * in-out elastic curve and the linear fallback for numbers that name no curve.
 */
#include "game/kit/EaseAnim.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using Zemko::EaseAnim;

// The curves written out again in double precision, straight from their definitions.
double B(double u) {
    // Four parabolas that meet at height 1. At u = 1 / 2.75 this one gives 7.5625 / 2.75^2 = 1,
    // where the next one starts.
    if (u < 1 / 2.75) return 7.5625 * u * u;
    // Lowest at u = 1.5 / 2.75 with 0.75; half a unit of 1 / 2.75 to either side adds 0.25 and
    // brings it back to 1.
    if (u < 2 / 2.75) return 7.5625 * std::pow(u - 1.5 / 2.75, 2) + 0.75;
    if (u < 2.5 / 2.75) return 7.5625 * std::pow(u - 2.25 / 2.75, 2) + 0.9375;
    // The last bounce ends at u = 1 with 0.125^2 + 0.984375 = 1.
    return 7.5625 * std::pow(u - 2.625 / 2.75, 2) + 0.984375;
}

const double kPi = 3.14159265358979;

// Ties an enum value to its reference formula; the name serves the failure message alone.
struct Curve {
    EaseAnim ease;
    const char* name;
    std::function<double(double)> f;
};

// A row's index must equal its enum value, so a new curve belongs at the place its number gives
// it.
const Curve kCurves[] = {
    {EaseAnim::EaseLinear, "Linear", [](double u) { return u; }},
    {EaseAnim::EaseInSine, "InSine", [](double u) { return 1 - std::cos(u * kPi / 2); }},
    {EaseAnim::EaseOutSine, "OutSine", [](double u) { return std::sin(u * kPi / 2); }},
    {EaseAnim::EaseInOutSine, "InOutSine", [](double u) { return (1 - std::cos(u * kPi)) / 2; }},
    {EaseAnim::EaseInQuad, "InQuad", [](double u) { return u * u; }},
    {EaseAnim::EaseOutQuad, "OutQuad", [](double u) { return u * (2 - u); }},
    {EaseAnim::EaseInOutQuad, "InOutQuad", [](double u) { return u < 0.5 ? 2 * u * u : (4 - 2 * u) * u - 1; }},
    {EaseAnim::EaseInCubic, "InCubic", [](double u) { return std::pow(u, 3); }},
    {EaseAnim::EaseOutCubic, "OutCubic", [](double u) { return std::pow(u - 1, 3) + 1; }},
    {EaseAnim::EaseInOutCubic, "InOutCubic",
     [](double u) { return u < 0.5 ? 4 * std::pow(u, 3) : 4 * std::pow(u - 1, 3) + 1; }},
    {EaseAnim::EaseInQuart, "InQuart", [](double u) { return std::pow(u, 4); }},
    {EaseAnim::EaseOutQuart, "OutQuart", [](double u) { return 1 - std::pow(u - 1, 4); }},
    {EaseAnim::EaseInOutQuart, "InOutQuart",
     [](double u) { return u < 0.5 ? 8 * std::pow(u, 4) : 1 - 8 * std::pow(u - 1, 4); }},
    {EaseAnim::EaseInQuint, "InQuint", [](double u) { return std::pow(u, 5); }},
    {EaseAnim::EaseOutQuint, "OutQuint", [](double u) { return 1 + std::pow(u - 1, 5); }},
    {EaseAnim::EaseInOutQuint, "InOutQuint",
     [](double u) { return u < 0.5 ? 16 * std::pow(u, 5) : 1 + 16 * std::pow(u - 1, 5); }},
    {EaseAnim::EaseInExpo, "InExpo", [](double u) { return u == 0 ? 0 : std::pow(2, 10 * (u - 1)); }},
    {EaseAnim::EaseOutExpo, "OutExpo", [](double u) { return u == 1 ? 1 : 1 - std::pow(2, -10 * u); }},
    {EaseAnim::EaseInOutExpo, "InOutExpo",
     [](double u) {
         // The formula below would give 2^-10 / 2 at the start instead of 0.
         if (u == 0) return 0.0;
         // For u = 0.25 this is 2^-5 / 2 = 0.015625, the value KnownValues checks exactly.
         if (2 * u < 1) return std::pow(2, 10 * (2 * u - 1)) / 2;
         return (2 - std::pow(2, -10 * (2 * u - 1))) / 2;
     }},
    {EaseAnim::EaseInCirc, "InCirc", [](double u) { return 1 - std::sqrt(1 - u * u); }},
    {EaseAnim::EaseOutCirc, "OutCirc", [](double u) { return std::sqrt(1 - (u - 1) * (u - 1)); }},
    {EaseAnim::EaseInOutCirc, "InOutCirc",
     [](double u) {
         // Both halves reach 0.5 at u = 0.5, where each root is zero.
         return 2 * u < 1 ? (1 - std::sqrt(1 - 4 * u * u)) / 2 : (std::sqrt(1 - std::pow(2 * u - 2, 2)) + 1) / 2;
     }},
    {EaseAnim::EaseInBack, "InBack", [](double u) { return u * u * (2.70158 * u - 1.70158); }},
    {EaseAnim::EaseOutBack, "OutBack",
     [](double u) {
         // v runs from -1 to 0, so u = 0 gives (-2.70158 + 1.70158) + 1 = 0.
         const double v = u - 1;
         return v * v * (2.70158 * v + 1.70158) + 1;
     }},
    {EaseAnim::EaseInOutBack, "InOutBack",
     [](double u) {
         const double s = 1.70158 * 1.525;
         const double w = 2 * u;
         // The first half dips below zero: u = 0.25 gives w = 0.5 and about -0.0997.
         if (w < 1) return w * w * ((s + 1) * w - s) / 2;
         const double v = w - 2;
         return (v * v * ((s + 1) * v + s) + 2) / 2;
     }},
    {EaseAnim::EaseInElastic, "InElastic",
     [](double u) { return u == 0 ? 0 : (0.04 - 0.04 / u) * std::sin(25 * u) + 1; }},
    {EaseAnim::EaseOutElastic, "OutElastic", [](double u) { return 0.04 * u / (u - 1) * std::sin(25 * (u - 1)); }},
    {EaseAnim::EaseInOutElastic, "InOutElastic",
     [](double u) {
         const double w = u - 0.5;
         // Both formulas divide by w, so the middle needs its own value. For small w, sin(50 w) is
         // near 50 w, and the halves approach 0.01 * 50 = 0.5 and -0.5 + 1 = 0.5.
         if (w == 0) return 0.5;  // where both halves meet
         if (w < 0) return (0.02 + 0.01 / w) * std::sin(50 * w);
         return (0.02 - 0.01 / w) * std::sin(50 * w) + 1;
     }},
    {EaseAnim::EaseInBounce, "InBounce", [](double u) { return 1 - B(1 - u); }},
    {EaseAnim::EaseOutBounce, "OutBounce", [](double u) { return B(u); }},
    {EaseAnim::EaseInOutBounce, "InOutBounce",
     [](double u) { return u < 0.5 ? (1 - B(1 - 2 * u)) / 2 : B(2 * u - 1) / 2 + 0.5; }},
};

TEST(EaseAnim, EveryCurveFollowsItsFormula) {
    ASSERT_EQ(std::size(kCurves), 31u);
    // Curves see t < d only; a change of 3 over 2 s checks the scaling by c and by t / d.
    const double us[] = {0.0, 0.1, 0.2, 0.25, 0.3, 0.45, 0.5, 0.55, 0.7, 0.75, 0.85, 0.95, 0.99};
    for (size_t i = 0; i < std::size(kCurves); ++i) {
        const Curve& c = kCurves[i];
        // Ties the table's order to the enum's numbers, and with the size check above leaves no
        // gap from 0 to 30.
        EXPECT_EQ(static_cast<int>(c.ease), static_cast<int>(i)) << c.name;
        for (double u : us) {
            // With u = 0.25 the call gets t = 0.5, and InQuad must return 3 * 0.0625 = 0.1875.
            const float got = Zemko::EaseFunction(c.ease)(static_cast<float>(u * 2.0), 3.0f, 2.0f);
            // The allowance covers float rounding against the double reference at a change of 3.
            EXPECT_NEAR(got, 3.0 * c.f(u), 3e-5) << c.name << " at u = " << u;
        }
    }
}

TEST(EaseAnim, KnownValues) {
    // The overshoot of the back curve: (-0.5)^2 * (2.70158 * -0.5 + 1.70158) + 1.
    EXPECT_FLOAT_EQ(Zemko::Easing::EaseOutBack(0.5f, 1.0f, 1.0f), 1.0876975f);
    // Powers of two have exact floats, so this can be compared without a tolerance.
    EXPECT_EQ(Zemko::Easing::EaseInOutExpo(0.25f, 1.0f, 1.0f), 0.015625f);  // 2^-5 / 2, exactly
    EXPECT_EQ(Zemko::Easing::EaseOutBounce(0.0f, 1.0f, 1.0f), 0.0f);
    // The one check at t = d: the curve must reach the full change.
    EXPECT_FLOAT_EQ(Zemko::Easing::EaseInSine(1.0f, 1.0f, 1.0f), 1.0f);
}

TEST(EaseAnim, InOutElasticHasNoDropInTheMiddle) {
    const float mid = Zemko::Easing::EaseInOutElastic(0.5f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(mid, 0.5f);
    // One ten-thousandth before the middle the curve stands near 0.4999, well within the
    // allowance; a drop at the join would be far larger.
    EXPECT_NEAR(Zemko::Easing::EaseInOutElastic(0.4999f, 1.0f, 1.0f), mid, 1e-3);
    EXPECT_NEAR(Zemko::Easing::EaseInOutElastic(0.5001f, 1.0f, 1.0f), mid, 1e-3);
}

TEST(EaseAnim, ValuesOutsideTheTableRunLinear) {
    // 0 is the linear curve itself and 31 the first number past the last curve; the negative one
    // must not be used as an index.
    for (int v : {-1, 0, 31, 1000})
        EXPECT_EQ(Zemko::EaseFunction(static_cast<EaseAnim>(v)), &Zemko::Easing::EaseLinear) << v;
    // The highest valid number, 30, must still find its own curve, which fixes the upper bound
    // from the other side.
    EXPECT_EQ(Zemko::EaseFunction(EaseAnim::EaseInOutBounce), &Zemko::Easing::EaseInOutBounce);
}

}  // namespace
