// The ellipsoidal equidistant cylindric's inverse, Newton's method on the rectifying latitude,
// against the bracketed search on the same ordinate: from the sphere to very flat ellipsoids (where
// Newton hands over to the search), at random latitudes and at latitudes crowding onto the poles
// and the equator; round trips, the poles' ordinates, what lies beyond them, and NaN.

#include "CylindricTestSupport.h"

#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/cylindric/CylindricFamily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace EquidistantInverseTestFile {
namespace {

using namespace CylindricTest;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// From the sphere (e = 0) to 0.5, where the series start is off by 0.025 rad, and on to 0.9 and
// 0.99, where it is off by radians and the bracketed search has to take over.
const double kFlattenings[] = {0.0, 1e-3, 1 / 298.257223563, 1 / 150.0, 0.1, 0.5, 0.9, 0.99};

TEST(EquidistantInverse, AgreesWithTheBracketedSearchAndRoundTrips) {
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> longitude(-kPi, kPi);
    for (const double f : kFlattenings) {
        const RectifyingLatitude rectifying(Flattened(f)->GetModuli());
        const auto ordinate = [&rectifying](double phi) { return rectifying.To(phi); };
        // Both inverses are as exact as the ordinate, which rounds to about 3.5 / k'^2 units in
        // its last place, k' = 1 - f (its terms cancel to k'^2 phi next to the equator).
        const double ulpsAllowed = 8 / ((1 - f) * (1 - f));
        // At f = 0.99 the ordinate itself holds only 11 digits.
        const double tripAllowed = f <= 0.9 ? 1e-12 : 1e-11;
        for (const double parallel : {0.0, 30.0, 60.0, 89.0}) {
            SCOPED_TRACE("f " + std::to_string(f) + ", parallel " + std::to_string(parallel));
            const auto p = WithParallel("equidistant cylindric", 1, parallel, Flattened(f));
            for (const double phi : SweepLatitudes(static_cast<std::uint64_t>(parallel) + 1, 2000)) {
                const double lambda = longitude(engine);
                const Vector2 image = p->Forward({phi, lambda, 0});
                ASSERT_EQ(image.y, rectifying.To(phi)) << phi;
                const Spherical back = p->Inverse(image);
                const double searched = CylindricFamily::LatitudeAtOrdinate(image.y, ordinate);
                ASSERT_LE(std::fabs(back.latitude - searched), ulpsAllowed * Ulp(searched))
                    << phi << ": found " << back.latitude << ", searched " << searched;
                // Relative next to the equator, where 1e-300 must not come back as 0.
                ASSERT_LE(std::fabs(back.latitude - phi), tripAllowed * std::fmax(std::fabs(phi), 1.0)) << phi;
                ASSERT_LE(std::fabs(back.longitude - lambda), 1e-12) << phi << " " << lambda;
            }
        }
    }
}

TEST(EquidistantInverse, PolesExactlyBeyondThemNaNAndNaNInNaNOut) {
    for (const double f : kFlattenings) {
        SCOPED_TRACE("f " + std::to_string(f));
        const auto p = WithParallel("equidistant cylindric", 1, 30, Flattened(f));
        const double k0 = p->Forward({0, 1, 0}).x;
        const double north = p->Forward({kHalfPi, 0, 0}).y, south = p->Forward({-kHalfPi, 0, 0}).y;
        for (const double pole : {north, south}) {
            const Spherical s = p->Inverse({0.5, pole});
            EXPECT_EQ(s.latitude, pole > 0 ? kHalfPi : -kHalfPi);
            EXPECT_EQ(s.longitude, 0.5 / k0);
            // One unit inside a pole's ordinate is a latitude at most at the pole (where the
            // ordinate is steeper than the latitude, the pole itself).
            const double inside = p->Inverse({0.5, std::nextafter(pole, 0.0)}).latitude;
            EXPECT_LE(std::fabs(inside), kHalfPi);
            EXPECT_GT(std::fabs(inside), kHalfPi - 1e-14);
        }
        EXPECT_EQ(p->Inverse({0.5, 0.0}).latitude, 0.0);
        for (const double y : {std::nextafter(north, kInfinity), std::nextafter(south, -kInfinity), 2.0, -2.0, kInfinity,
                               -kInfinity, kNaN}) {
            const Spherical s = p->Inverse({0.5, y});
            EXPECT_TRUE(std::isnan(s.latitude)) << y;
            EXPECT_TRUE(std::isnan(s.longitude)) << y;
        }
        // A NaN abscissa has no point either: no latitude is made up from the ordinate alone.
        const double y = p->Forward({0.4, 0, 0}).y;
        const Spherical noX = p->Inverse({kNaN, y});
        EXPECT_TRUE(std::isnan(noX.latitude));
        EXPECT_TRUE(std::isnan(noX.longitude));
    }
}

}  // namespace

}  // namespace EquidistantInverseTestFile
