#include "boundaries/transforms/ComposedSphericalTransform.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

using lum::kPi;
using lum::kHalfPi;
using lum::kNaN;

bool SameBits(const Spherical& a, const Spherical& b) {
    return std::memcmp(&a.latitude, &b.latitude, 8) == 0 && std::memcmp(&a.longitude, &b.longitude, 8) == 0 &&
           std::memcmp(&a.height, &b.height, 8) == 0 && a.wrap == b.wrap;
}

// Angular distance on the unit sphere, so that longitudes at a pole or across the antimeridian
// compare by position.
double Distance(const Spherical& a, const Spherical& b) {
    const double c = std::sin(a.latitude) * std::sin(b.latitude) +
                     std::cos(a.latitude) * std::cos(b.latitude) * std::cos(a.longitude - b.longitude);
    const double s = std::hypot(std::cos(b.latitude) * std::sin(a.longitude - b.longitude),
                                std::cos(a.latitude) * std::sin(b.latitude) -
                                    std::sin(a.latitude) * std::cos(b.latitude) * std::cos(a.longitude - b.longitude));
    return std::atan2(s, c);
}

Spherical Point(double lat, double lon, double h = 0, std::int32_t wrap = 0) {
    Spherical p(lat, lon, h);
    p.wrap = wrap;
    return p;
}

TEST(CoordinateRotation, IdentityReturnsItsArgumentBitForBit) {
    const CoordinateRotation identity = CoordinateRotation::FromAngles(0, 0, 0);
    EXPECT_TRUE(identity.IsIdentity());
    for (const Spherical& p : {Point(0.2, 3.0, 0.5, 7), Point(kNaN, 1, kNaN, -3), Point(2, 9, 0, 1)})
        EXPECT_TRUE(SameBits(identity.Apply(p), p));
    const InverseCoordinateRotation inverse = InverseCoordinateRotation::FromAngles(0, 0, 0);
    EXPECT_TRUE(inverse.IsIdentity());
    EXPECT_TRUE(SameBits(inverse.Apply(Point(0.2, 3.0, 0.5, 7)), Point(0.2, 3.0, 0.5, 7)));
    // Equal centres.
    EXPECT_TRUE(CoordinateRotation(ProjectionCenter(0.3, 0.2, 0.1), ProjectionCenter(0.3, 0.2, 0.1)).IsIdentity());
}

TEST(CoordinateRotation, PolarTurn) {
    const CoordinateRotation turn = CoordinateRotation::FromAngles(0.5, 0, 0);
    EXPECT_FALSE(turn.IsIdentity());
    const Spherical r = turn.Apply(Point(0.2, 3.0, 0.25, 4));
    EXPECT_EQ(r.latitude, 0.2);
    EXPECT_EQ(r.longitude, 3.5 - 2 * kPi);
    EXPECT_EQ(r.height, 0.25);
    EXPECT_EQ(r.wrap, 4);  // the count passes through
    const Spherical back = InverseCoordinateRotation::FromAngles(0.5, 0, 0).Apply(r);
    EXPECT_NEAR(back.longitude, 3.0, 1e-15);

    // Equal latitudes and rotations: a pure turn by first.longitude - second.longitude.
    const CoordinateRotation centres(ProjectionCenter(0.4, 1.0, 0.2), ProjectionCenter(0.4, 0.3, 0.2));
    EXPECT_FALSE(centres.IsIdentity());
    const Spherical q = centres.Apply(Point(-0.6, 0.1));
    EXPECT_EQ(q.latitude, -0.6);
    EXPECT_NEAR(q.longitude, 0.8, 1e-15);
    const ProjectionCenter c = centres.GetCenter();
    EXPECT_EQ(c.GetLatitude(), 0);
    EXPECT_NEAR(c.GetLongitude(), 0.7, 1e-15);
    EXPECT_EQ(c.GetRotation(), 0);
}

TEST(CoordinateRotation, CarriesPointsToTheOrigin) {
    std::mt19937_64 random(131);
    std::uniform_real_distribution<double> lat(-1.5, 1.5), lon(-3.1, 3.1);
    for (int i = 0; i < 200; ++i) {
        const double phi = lat(random), lambda = lon(random);
        const Spherical r = CoordinateRotation::FromAngles(-lambda, -phi, 0).Apply(Point(phi, lambda, 0, 2));
        EXPECT_NEAR(r.latitude, 0, 1e-15);
        EXPECT_NEAR(r.longitude, 0, 1e-15);
        EXPECT_EQ(r.wrap, 2);
    }
    const Spherical pole = CoordinateRotation::FromAngles(0, -kHalfPi, 0).Apply(Point(kHalfPi, 1.3));
    EXPECT_NEAR(pole.latitude, 0, 1e-15);
    EXPECT_NEAR(pole.longitude, 0, 1e-15);
    // b moves the meridian of longitude 0 north; c moves the north pole toward 90 W.
    const Spherical north = CoordinateRotation::FromAngles(0, 0.3, 0).Apply(Point(0, 0));
    EXPECT_NEAR(north.latitude, 0.3, 1e-15);
    EXPECT_NEAR(north.longitude, 0, 1e-15);
    const Spherical tilted = CoordinateRotation::FromAngles(0, 0, 0.3).Apply(Point(kHalfPi, 0));
    EXPECT_NEAR(tilted.latitude, kHalfPi - 0.3, 1e-15);
    EXPECT_NEAR(tilted.longitude, -kHalfPi, 1e-15);
}

TEST(CoordinateRotation, KeepsTheDistanceOfPointsNextToTheNewPole) {
    // A map centred on (phi0, lambda0) sees its centre at the north pole: a point a hair away must
    // keep its distance to the last digits (an arc sine of z near 1 would keep only half of them;
    // the point itself is only as exact as its latitude, to 4e-16).
    const ProjectionCenter pole(kHalfPi, 0, 0);
    const struct {
        double latitude, longitude, rotation;
    } centres[] = {{0.7, -1.7, 0}, {-0.58, 2.64, 0.3}, {0, 0, 0}};
    for (const auto& centre : centres) {
        const CoordinateRotation rotation(pole, ProjectionCenter(centre.latitude, centre.longitude, centre.rotation));
        for (const double step : {1e-4, 1e-7, 1e-9, 1e-12}) {
            const Spherical near = rotation.Apply(Point(centre.latitude + step, centre.longitude));
            EXPECT_NEAR(kHalfPi - near.latitude, step, step * 1e-6 + 4e-16) << step;
            // And the antipode's neighbourhood at the south pole.
            const Spherical far = rotation.Apply(Point(-centre.latitude - step, centre.longitude + kPi));
            EXPECT_NEAR(far.latitude + kHalfPi, step, step * 1e-6 + 4e-16) << step;
        }
    }
}

TEST(CoordinateRotation, CentresAndTheirInverse) {
    const ProjectionCenter centres[] = {{0.5, 0.3, 0.4}, {-0.7, 2.0, -1.1}, {1.2, -3.0, 2.5}, {0, 0, 0},
                                        {kHalfPi, 0.5, 0.2}, {-0.2, kPi, 0}, {0.9, -0.4, 0}};
    for (const ProjectionCenter& p : centres) {
        for (const ProjectionCenter& q : centres) {
            const CoordinateRotation forward(p, q);
            const InverseCoordinateRotation inverse(p, q);
            // The second centre is carried onto the first, and back. Latitudes come from an arc
            // sine, which next to a pole resolves only about the square root of the rounding.
            const Spherical qPoint = Point(q.GetLatitude(), q.GetLongitude());
            const Spherical pPoint = Point(p.GetLatitude(), p.GetLongitude());
            EXPECT_LT(Distance(forward.Apply(qPoint), pPoint), std::fabs(p.GetLatitude()) == kHalfPi ? 3e-8 : 1e-14);
            EXPECT_LT(Distance(inverse.Apply(pPoint), qPoint), std::fabs(q.GetLatitude()) == kHalfPi ? 3e-8 : 1e-14);
            // The inverse undoes the forward rotation everywhere.
            std::mt19937_64 random(7);
            std::uniform_real_distribution<double> lat(-kHalfPi, kHalfPi), lon(-kPi, kPi);
            for (int i = 0; i < 20; ++i) {
                const Spherical x = Point(lat(random), lon(random), 0.5, 3);
                const Spherical y = inverse.Apply(forward.Apply(x));
                EXPECT_LT(Distance(x, y), 5e-14);
                EXPECT_EQ(y.height, 0.5);
                EXPECT_EQ(y.wrap, 3);
            }
        }
    }
}

TEST(CoordinateRotation, RotationAboutTheCentre) {
    // A first centre at the origin: the second centre comes to (0, 0) and the sphere then turns
    // about (0, 0) by its rotation, moving the image of the meridian through it.
    const CoordinateRotation r(ProjectionCenter(0, 0, 0), ProjectionCenter(0.5, 0.3, 0.4));
    const Spherical north = r.Apply(Point(0.5 + 1e-6, 0.3));
    EXPECT_NEAR(std::atan2(north.latitude, north.longitude), kHalfPi + 0.4, 1e-6);
}

TEST(CoordinateRotation, GetCenterTable) {
    struct Row { double a, b, c, lat, lon, rot; };
    const Row rows[] = {
        {0.3, 0.4, 0.7, 0.4, 0.3, 0.7},
        {0.3, kHalfPi, 0.7, kHalfPi, -0.4, 0},    // north pole: a - c
        {0.3, -kHalfPi, 0.7, -kHalfPi, 1.0, 0},   // south pole: a + c
        {0, 0, 0, 0, 0, 0},
        {-2.5, -1.2, 3.0, -1.2, -2.5, 3.0},
        {1.0, 0, 0, 0, 1.0, 0},
    };
    for (const Row& r : rows) {
        for (const ProjectionCenter& c : {CoordinateRotation::FromAngles(r.a, r.b, r.c).GetCenter(),
                                          InverseCoordinateRotation::FromAngles(r.a, r.b, r.c).GetCenter()}) {
            EXPECT_NEAR(c.GetLatitude(), r.lat, 1e-15) << r.a << " " << r.b << " " << r.c;
            EXPECT_NEAR(c.GetLongitude(), r.lon, 1e-15) << r.a << " " << r.b << " " << r.c;
            EXPECT_NEAR(c.GetRotation(), r.rot, 1e-15) << r.a << " " << r.b << " " << r.c;
        }
    }
    // Centres survive the trip through a rotation and back.
    std::mt19937_64 random(6131);
    std::uniform_real_distribution<double> lat(-1.57, 1.57), angle(-3.14, 3.14);
    for (int i = 0; i < 1000; ++i) {
        const double a = angle(random), b = lat(random), c = angle(random);
        for (const ProjectionCenter& got : {CoordinateRotation::FromAngles(a, b, c).GetCenter(),
                                            InverseCoordinateRotation::FromAngles(a, b, c).GetCenter()}) {
            EXPECT_NEAR(got.GetLatitude(), b, 1e-12);
            EXPECT_NEAR(got.GetLongitude(), a, 1e-12);
            EXPECT_NEAR(got.GetRotation(), c, 1e-12);
        }
    }
}

TEST(CoordinateRotation, NaNInGivesNaNOut) {
    const Spherical r = CoordinateRotation::FromAngles(0.3, 0.4, 0.5).Apply(Point(kNaN, 0.2, 0, 1));
    EXPECT_TRUE(std::isnan(r.latitude) && std::isnan(r.longitude));
    const Spherical t = CoordinateRotation::FromAngles(0.3, 0, 0).Apply(Point(0.1, kNaN));
    EXPECT_EQ(t.latitude, 0.1);
    EXPECT_TRUE(std::isnan(t.longitude));
    const InverseCoordinateRotation undefined(ProjectionCenter(kNaN, 0, 0), ProjectionCenter(0.2, 0.1, 0.3));
    EXPECT_TRUE(std::isnan(undefined.Apply(Point(0.1, 0.2)).latitude));
}

TEST(SphericalTransform, ComposeKeepsTheOtherPartBesideAnIdentity) {
    const SharedSphericalTransform identity = std::make_shared<CoordinateRotation>(CoordinateRotation::FromAngles(0, 0, 0));
    const SharedSphericalTransform a = std::make_shared<CoordinateRotation>(CoordinateRotation::FromAngles(0.2, 0.3, 0.4));
    const SharedSphericalTransform b = std::make_shared<InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(-1, 0.5, 0));
    EXPECT_EQ(SphericalTransform::Compose(a, identity).get(), a.get());
    EXPECT_EQ(SphericalTransform::Compose(identity, b).get(), b.get());

    const SharedSphericalTransform ab = SphericalTransform::Compose(a, b);
    const auto* composed = dynamic_cast<const ComposedSphericalTransform*>(ab.get());
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->First().get(), a.get());
    EXPECT_EQ(composed->Second().get(), b.get());
    EXPECT_FALSE(ab->IsIdentity());
    const Spherical p = Point(0.3, -2.0, 0.1, 5);
    EXPECT_TRUE(SameBits(ab->Apply(p), a->Apply(b->Apply(p))));  // b first, then a
}

}  // namespace
