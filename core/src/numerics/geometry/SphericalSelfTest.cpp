// Registered self-test: prints four geodetic points converted to Cartesian on an ellipsoid of
// eccentricity 0.01 and back, one line each, for reading by eye. It checks nothing.

#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"
#include "runtime/selftest/UnitTests.h"

#include <iostream>

namespace {

void SphericalCartesianConversionTest() {
    using lum::kHalfPi;
    constexpr double e = 0.01;
    const Spherical points[] = {{kHalfPi, 1, 0.01}, {-kHalfPi, 1, -0.1}, {0.6, 1, 1e-7}, {-0.3, -2, -0.01}};
    for (const Spherical& p : points) {
        const Vector3 v = ToCartesianOnEllipsoid(p, e);
        std::cout << v << ", " << ToSphericalOnEllipsoid(v, e) << '\n';
    }
}

UnitTests::Register gSphericalCartesianConversionTest("SphericalCartesianConversionTest", SphericalCartesianConversionTest);

}  // namespace
