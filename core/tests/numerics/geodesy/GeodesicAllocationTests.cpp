// The free functions, the origin families and the sampling of a line allocate nothing: the test
// programs' operator new counts what each step asks for.

#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include "AllocationProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(GeodesicAllocation, NothingPerCall) {
    // The ellipsoid given by a pair of moduli, one given by a single modulus, and the sphere, so
    // that each kind of surface is counted.
    for (const Moduli& m : {Moduli(std::sqrt(0.0066943799901413165), 0.9966471893352525), Moduli(0.5), Moduli()}) {
        const Spherical origin(0.3, -2.0, 0.0);
        std::shared_ptr<IGeodesicsFromOrigin> family;
        std::shared_ptr<IGeodesic> line;
        const std::size_t made = AllocationProbe::CountDuring([&] {
            family = IGeodesicsFromOrigin::Create(origin, m);
            line = IGeodesic::Between(origin, Spherical(-0.5, 1.0, 0.0), m);
        });
        // Without this check a probe that counted nothing would also pass the zero below.
        EXPECT_EQ(made, 2u);  // the counter sees the two objects made
        double sum = 0;
        const std::size_t during = AllocationProbe::CountDuring([&] {
            for (int i = 0; i < 200; ++i) {
                // asin of sin folds the angle into ±π/2 and remainder the longitude into ±π: at i
                // = 10, 3.7 becomes latitude -0.558.
                const Spherical p(std::asin(std::sin(i * 0.37)), std::remainder(i * 1.91, lum::kTwoPi), 0.0);
                double d, az;
                Geodesics::Inverse(origin, p, d, az, m);
                sum += d + az + Geodesics::Distance(origin, p, m) + Geodesics::Azimuth(origin, p, m);
                sum += Geodesics::Destination(origin, i * 0.013, i * 0.7, m).latitude;
                family->Inverse(p, d, az);
                sum += d + family->Distance(p) + family->Azimuth(p) + family->Destination(i * 0.013, i * 0.7).longitude;
                // The fraction stops at 199 / 200 = 0.995, since DistanceAt throws outside the
                // line.
                sum += line->PointAtDistance(i * 0.01).latitude + line->PointAt(i / 200.0).latitude + line->DistanceAt(i / 200.0);
                // The parallels stop at 0.398, which the line reaches; one beyond its vertex would
                // give NaN.
                sum += line->LatitudeAtLongitude(i * 0.03, 0) + line->LongitudeAtLatitude(i * 0.002, 1);
            }
        });
        // A NaN from any call carries through the additions to here.
        EXPECT_FALSE(std::isnan(sum));
        EXPECT_EQ(during, 0u);
    }
}

}  // namespace
