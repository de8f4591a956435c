/*
 * Checks ScaledTangent and its inverse, which convert between geodetic and parametric latitude in
 * radians, first over a range of latitudes and then at the equator, the poles, on the sphere and
 * for NaN.
 */
#include "numerics/ellipsoid/AuxiliaryLatitude.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lum::kHalfPi;

TEST(AuxiliaryLatitude, ScaledTangentIsTheParametricLatitude) {
    const double f = 1 / 298.257223563;
    const Moduli wgs(std::sqrt(f * (2 - f)), 1 - f);
    // The step 0.125 is exact in binary, so the loop meets 0 and both ends, ±1.5, without drift.
    for (double phi = -1.5; phi <= 1.5; phi += 0.125) {
        // tan β = (b/a) tan φ, written without the tangent.
        const double expected = std::atan2((1 - f) * std::sin(phi), std::cos(phi));
        EXPECT_NEAR(AuxiliaryLatitude::ScaledTangent(phi, wgs), expected, 5e-16) << phi;
        EXPECT_NEAR(AuxiliaryLatitude::InverseScaledTangent(AuxiliaryLatitude::ScaledTangent(phi, wgs), wgs), phi, 5e-16);
    }
    // Between equator and pole the parametric latitude lies below the geodetic one, by at most
    // about f/2 radians near 45°.
    EXPECT_NEAR(lum::kQuarterPi - AuxiliaryLatitude::ScaledTangent(lum::kQuarterPi, wgs), f / 2, 1e-5);
}

TEST(AuxiliaryLatitude, ScaledTangentAtEquatorPolesSphereAndNaN) {
    const Moduli wgs(std::sqrt(0.0066943799901413165), 0.9966471893352525);
    EXPECT_EQ(AuxiliaryLatitude::ScaledTangent(0.0, wgs), 0.0);
    EXPECT_NEAR(AuxiliaryLatitude::ScaledTangent(kHalfPi, wgs), kHalfPi, 1e-15);
    EXPECT_NEAR(AuxiliaryLatitude::ScaledTangent(-kHalfPi, wgs), -kHalfPi, 1e-15);
    // The tangent is near 1e9 here; the result must still grow towards the pole.
    EXPECT_GT(AuxiliaryLatitude::ScaledTangent(kHalfPi - 1e-9, wgs), AuxiliaryLatitude::ScaledTangent(kHalfPi - 2e-9, wgs));
    const Moduli sphere(0.0, 1.0);
    for (const double phi : {-1.2, 0.1, 0.9}) EXPECT_NEAR(AuxiliaryLatitude::ScaledTangent(phi, sphere), phi, 2e-16);
    EXPECT_TRUE(std::isnan(AuxiliaryLatitude::ScaledTangent(std::numeric_limits<double>::quiet_NaN(), wgs)));
}

}  // namespace
