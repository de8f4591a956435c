// Newton's method with the catalogue's stop rule: one correction after the first small one, a NaN
// ends it, and roots next to 0 end too, where the relative bar underflows beneath the last unit of
// the subnormals that every correction keeps (the flat-pole quartic's equation at a latitude of
// 4.9e-324 stepped about for ever).

#include "projection/kit/NewtonRoot.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTolerance = 1.0536712127723509e-08;  // sqrt(2^-53), as the families take it

// sin(b/2) + sin b = c sin phi, the McBryde-Thomas flat-pole quartic's auxiliary angle, from b = phi.
double QuarticAngle(double phi, int& passes) {
    const double target = lum::Sin(phi) * 1.7071067811865475;
    return kit::NewtonRoot(phi, kTolerance, [target](double b) {
        double s, c, sh, ch;
        lum::SinCos(b, s, c);
        lum::SinCos(b * 0.5, sh, ch);
        return (sh + s - target) / (0.5 * ch + c);
    }, 0, &passes);
}

TEST(NewtonRoot, RootsNextToZeroEnd) {
    const double tiny = std::numeric_limits<double>::denorm_min(), least = std::numeric_limits<double>::min();
    for (const double phi : {tiny, -tiny, 3 * tiny, 1e-320, -1e-310, least, -least, 1e-300, 0.0, -0.0}) {
        int passes = 0;
        const double b = QuarticAngle(phi, passes);
        EXPECT_LE(passes, 4) << phi;
        // b = (c / 1.5) phi next to 0, to the last units the subnormals keep.
        EXPECT_NEAR(b, phi * (1.7071067811865475 / 1.5), 4 * tiny + 1e-15 * std::fabs(phi)) << phi;
    }
}

TEST(NewtonRoot, RootsOfNormalSizeAndNaN) {
    const struct {
        double phi;
        int passes;  // the corrections a root of normal size takes: the floor changes none of them
    } rows[] = {{0.5, 5}, {-1.2, 6}, {1e-5, 3}};
    for (const auto& row : rows) {
        int passes = 0;
        const double b = QuarticAngle(row.phi, passes);
        EXPECT_EQ(passes, row.passes) << row.phi;
        EXPECT_NEAR(std::sin(b / 2) + std::sin(b), 1.7071067811865475 * std::sin(row.phi), 1e-15) << row.phi;
    }
    int passes = 0;
    EXPECT_TRUE(std::isnan(kit::NewtonRoot(NAN, kTolerance, [](double v) { return v; }, 0, &passes)));
    EXPECT_EQ(passes, 1);
    // A cap ends an iteration that would not settle.
    EXPECT_EQ(kit::NewtonRoot(1.0, kTolerance, [](double) { return 1.0; }, 7, &passes), -6.0);
    EXPECT_EQ(passes, 7);
}

}  // namespace
