// Tobler-Mercator next to its poles, where the image runs off to infinity: against mpmath at 50
// digits (data/make_tobler_mercator_pole_table.py, which records PROJ's answers beside it), the
// forward to a few units in the last place of each coordinate and the inverse of the exact image
// to the rounding that image's own coordinates leave; and the poles themselves, which have no
// image.

#include "PseudocylindricTestSupport.h"

#include "evaluation/full/FullProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace PseudocylindricTest;
constexpr double kU = 0x1p-53;

// |got - want| in units of 2^-53 |want|; a NaN counts as infinitely far.
double Units(double got, double want) { return got == got ? std::fabs(got - want) / (kU * std::fabs(want)) : INFINITY; }

TEST(ToblerMercatorPoles, ForwardAndInverseKeepTheirDigitsUpToThePoles) {
    const char* sweep = std::getenv("LUM_TOBLER_POLE_TABLE");  // a longer table written by the script
    const std::string path = sweep ? std::string(sweep) : std::string(LUM_TEST_DATA_DIR "/tobmerc_poles.csv");
    const auto tobler = Make("Tobler-Mercator");
    const auto full = FullProjection::Create(tobler, Sphere());
    double worstX = 0, worstY = 0, toolX = 0, toolY = 0, worstLatitude = 0, worstLongitude = 0;
    std::size_t rows = 0;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        const Spherical p(v[0], v[1], 0);
        const double x = v[2], y = v[3];
        ++rows;
        for (const IProjection* object : {static_cast<const IProjection*>(tobler.get()), static_cast<const IProjection*>(full.get())}) {
            ASSERT_TRUE(object->IsForwardDefined(p)) << v[0];
            const Vector2 image = object->Forward(p);
            const double ex = Units(image.x, x), ey = Units(image.y, y);
            EXPECT_LE(ex, 8) << "x at " << v[0] << ", " << v[1] << ": " << image.x << " for " << x;
            EXPECT_LE(ey, 8) << "y at " << v[0] << ", " << v[1] << ": " << image.y << " for " << y;
            worstX = std::fmax(worstX, ex), worstY = std::fmax(worstY, ey);
            // The exact image rounded to doubles comes back to the point within what that rounding
            // leaves: dphi = cos phi dy, and a relative 2 tanh|y| dy of the longitude, dy up to
            // half a unit of y's last place.
            const Spherical back = object->Inverse(Vector2(x, y));
            const double dy = kU * std::fabs(y);
            const double latitudeUnits = std::fabs(back.latitude - p.latitude) / (kU * std::fabs(p.latitude) + std::cos(p.latitude) * dy);
            const double longitudeUnits = std::fabs(back.longitude - p.longitude) / (kU * std::fabs(p.longitude) * (1 + 2 * std::fabs(y)));
            EXPECT_LE(latitudeUnits, 4) << "latitude of " << x << ", " << y << ": " << back.latitude << " for " << v[0];
            EXPECT_LE(longitudeUnits, 4) << "longitude of " << x << ", " << y << ": " << back.longitude << " for " << v[1];
            worstLatitude = std::fmax(worstLatitude, latitudeUnits != latitudeUnits ? INFINITY : latitudeUnits);
            worstLongitude = std::fmax(worstLongitude, longitudeUnits != longitudeUnits ? INFINITY : longitudeUnits);
        }
        toolX = std::fmax(toolX, Units(v[4], x)), toolY = std::fmax(toolY, Units(v[5], y));
    }
    ASSERT_GT(rows, 1000u);
    std::printf("Tobler-Mercator next to the poles, %zu rows: forward within %.1f and %.1f units of 2^-53 in x and y (the tool %.1f "
                "and %.1f); inverse within %.1f and %.1f of what the image's rounding leaves\n",
                rows, worstX, worstY, toolX, toolY, worstLatitude, worstLongitude);
}

// The point, 89.9999999 degrees, where the digits next to the pole were lost (y was
// 20.859469818); the poles, which lie at infinity; the side meridian a degree from the pole, whose
// image came back beyond it; plane points whose latitude rounds to a pole.
TEST(ToblerMercatorPoles, PolesHaveNoImageAndTheirNeighboursComeBack) {
    const auto tobler = Make("Tobler-Mercator");
    const Vector2 near = tobler->Forward(Spherical(89.9999999 * kDegree, kPi, 0));
    EXPECT_NEAR(near.y, 20.859469782965963, 4e-15);
    EXPECT_NEAR(near.x, 9.5698387417418e-18, 1e-30);
    for (const double pole : {kHalfPi, -kHalfPi}) {
        for (const double lambda : {0.0, 1.0, -kPi}) {
            EXPECT_FALSE(tobler->IsForwardDefined(Spherical(pole, lambda, 0)));
            EXPECT_FALSE(tobler->Forward(Spherical(pole, lambda, 0)).IsValid());
        }
    }
    const struct {
        double latitude, longitude;  // radians
    } points[] = {
        {89 * kDegree, kPi}, {-89 * kDegree, -kPi}, {89.9999 * kDegree, -kPi}, {std::nextafter(kHalfPi, 0.0), kPi},
        {-std::nextafter(kHalfPi, 0.0), 1.0},      {1e-300, kPi},
    };
    for (const auto& point : points) {
        const Spherical p(point.latitude, point.longitude, 0);
        const Spherical back = tobler->Inverse(tobler->Forward(p));
        EXPECT_EQ(back.latitude, p.latitude) << point.latitude << " " << point.longitude;
        EXPECT_NEAR(back.longitude, p.longitude, 4e-14) << point.latitude << " " << point.longitude;
    }
    for (const Vector2& plane : {Vector2(0, 40), Vector2(0, -40), Vector2(1e-30, 1e300)}) {
        EXPECT_FALSE(Spherical::IsValid(tobler->Inverse(plane))) << plane.x << " " << plane.y;
    }
}

}  // namespace
