/*
 * Checks circles on a sphere and on an ellipsoid by measuring back: points that a circle returns
 * must lie its radius from the centre by Geodesics::Distance. Angles are in radians. The spherical
 * class samples by fraction of its azimuth range and also solves for crossings with meridians and
 * parallels, where a root number picks the northern or southern, eastern or western answer and NaN
 * stands for no crossing. The ellipsoidal class samples, but answers NaN to both crossing queries.
 */
#include "boundaries/smallcircle/ISmallCircle.h"

#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using lum::kPi;
const Moduli kSphere(0, 1);

TEST(ISmallCircle, SphericalPointsLieOnTheCircle) {
    const Spherical centre(0.6, 0.3, 0.0);
    const SphericalSmallCircle circle(centre, 0.4, 0.5, kPi);
    EXPECT_EQ(circle.GetRadius(), 0.4);
    EXPECT_EQ(circle.GetModuli().GetK(), 0);
    for (double t : {0.0, 0.25, 1.0}) {
        const Spherical p = circle.PointAtFraction(t);
        EXPECT_NEAR(Geodesics::Distance(centre, p, kSphere), 0.4, 1e-14);
        // The azimuth is compared within half a turn either way: at t = 1, 0.5 + pi becomes 0.5 -
        // pi, about -2.64.
        EXPECT_NEAR(Geodesics::Azimuth(centre, p, kSphere), std::remainder(0.5 + t * kPi, 2 * kPi), 1e-12);
    }
}

TEST(ISmallCircle, SphericalCrossingsOfMeridiansAndParallels) {
    const Spherical centre(0.6, 0.3, 0.0);
    const SphericalSmallCircle circle(centre, 0.4, 0, 2 * kPi);
    for (const double lambda : {0.0, 0.3, 0.5, 0.7}) {
        const double north = circle.LatitudeAtLongitude(lambda, 0), south = circle.LatitudeAtLongitude(lambda, 1);
        EXPECT_GT(north, south) << lambda;
        for (const double phi : {north, south})
            EXPECT_NEAR(Geodesics::Distance(centre, {phi, lambda, 0.0}, kSphere), 0.4, 1e-12) << lambda;
    }
    // The circle reaches only about 0.49 in longitude either side of 0.3, and 1.5 is 1.2 away.
    EXPECT_TRUE(std::isnan(circle.LatitudeAtLongitude(1.5, 0)));  // the circle misses this meridian
    for (const double phi : {0.3, 0.6, 0.9}) {
        const double east = circle.LongitudeAtLatitude(phi, 0), west = circle.LongitudeAtLatitude(phi, 1);
        EXPECT_GT(east, 0.3);
        EXPECT_LT(west, 0.3);
        for (const double lambda : {east, west})
            EXPECT_NEAR(Geodesics::Distance(centre, {phi, lambda, 0.0}, kSphere), 0.4, 1e-12) << phi;
    }
    // A circle about the pole crosses every meridian once, at its parallel: the other root lies
    // beyond the pole, on the opposite meridian.
    const SphericalSmallCircle polar({lum::kHalfPi, 0, 0}, 0.5, 0, 2 * kPi);
    EXPECT_TRUE(std::isnan(polar.LatitudeAtLongitude(2.0, 0)));
    EXPECT_NEAR(polar.LatitudeAtLongitude(2.0, 1), lum::kHalfPi - 0.5, 1e-15);
}

TEST(ISmallCircle, EllipsoidalCirclesSampleButHaveNoCrossings) {
    const Moduli wgs84(0.08181919084262149, std::sqrt(1 - 0.08181919084262149 * 0.08181919084262149));
    const Spherical centre(0.6, 0.3, 0.0);
    const EllipsoidalSmallCircle circle(centre, 0.05, 0, 2 * kPi, wgs84);
    EXPECT_EQ(circle.GetModuli().GetK(), wgs84.GetK());
    for (double t : {0.0, 0.4}) EXPECT_NEAR(Geodesics::Distance(centre, circle.PointAtFraction(t), wgs84), 0.05, 1e-12);
    // Both lines pass through the centre and so cut the circle; NaN here means that the query has
    // no answer for this class, not a miss.
    EXPECT_TRUE(std::isnan(circle.LatitudeAtLongitude(0.3, 0)));
    EXPECT_TRUE(std::isnan(circle.LongitudeAtLatitude(0.6, 0)));
}

}  // namespace
