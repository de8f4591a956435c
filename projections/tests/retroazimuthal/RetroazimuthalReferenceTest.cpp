// The retroazimuthal maps against d3-geo-projection's raw forms on the unit sphere
// (data/make_d3_tables.mjs): Littrow over the front hemisphere, Craig wherever ours keeps the
// point, and the Hammer front hemisphere; within 1e-9.

#include "../azimuthal/AzimuthalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace AzimuthalTest;

struct Sweep {
    double worst = 0;
    std::size_t compared = 0;
};

Sweep Compare(const char* table, const IProjection& map) {
    Sweep s;
    for (const ReferenceRow& row : LoadTable(LUM_TEST_DATA_DIR, table)) {
        const Vector2 v = map.Forward(row.Point());
        if (std::isnan(v.x)) continue;
        const double error = std::fmax(std::fabs(v.x - row.values[0]), std::fabs(v.y - row.values[1]));
        EXPECT_LT(error, 1e-9) << table << " " << row.latitude << ", " << row.longitude << ": " << v.x << ", " << v.y;
        s.worst = std::fmax(s.worst, error);
        ++s.compared;
    }
    return s;
}

TEST(RetroazimuthalReference, LittrowAgainstD3) {
    const Sweep s = Compare("littrow_d3.csv", *Make("Littrow"));
    EXPECT_GT(s.compared, 1400u);
    std::printf("Littrow against d3: %zu points, worst %.3g\n", s.compared, s.worst);
}

TEST(RetroazimuthalReference, CraigAgainstD3WhereItKeepsThePoint) {
    const Sweep s = Compare("craig_d3.csv", *Make("Craig retroazimuthal"));
    EXPECT_GT(s.compared, 1500u);
    std::printf("Craig against d3: %zu points, worst %.3g\n", s.compared, s.worst);
}

// d3's raw Hammer retroazimuthal first turns the sphere (a point (phi, lambda) is taken at
// lambda' = atan2(sin lambda cos phi, cos lambda cos phi cos phi0 - sin phi sin phi0),
// phi' = asin(sin phi cos phi0 + cos lambda cos phi sin phi0)) and draws the back hemisphere
// mirrored in y; ours is compared at the turned point, with d3's y negated beyond |lambda'| = 90.
// Rows within 1e-6 rad of the target's antipode ((0, 180) before the turn: the whole circle of radius pi, where the direction
// of a point is lost to rounding) are left out.
TEST(RetroazimuthalReference, HammerAgainstD3) {
    const auto front = Make("Hammer retroazimuthal front hemisphere"), back = Make("Hammer retroazimuthal back hemisphere");
    const double phi0 = 45 * kDegree;
    Sweep s;
    for (const ReferenceRow& row : LoadTable(LUM_TEST_DATA_DIR, "hammer_d3.csv")) {
        const Spherical p = row.Point();
        const double x = std::cos(p.longitude) * std::cos(p.latitude), y = std::sin(p.longitude) * std::cos(p.latitude), z = std::sin(p.latitude);
        const Spherical turned{std::asin(z * std::cos(phi0) + x * std::sin(phi0)), std::atan2(y, x * std::cos(phi0) - z * std::sin(phi0)), 0};
        if (DistanceFrom(0, kPi, p) < 1e-6) continue;
        const bool isBack = std::fabs(turned.longitude) > kHalfPi;
        const Vector2 v = (isBack ? back : front)->Forward(turned);
        const double error = std::fmax(std::fabs(v.x - row.values[0]), std::fabs(v.y - (isBack ? -row.values[1] : row.values[1])));
        EXPECT_LT(error, 1e-9) << row.latitude << ", " << row.longitude << ": " << v.x << ", " << v.y;
        s.worst = std::fmax(s.worst, error);
        ++s.compared;
    }
    EXPECT_GT(s.compared, 3100u);
    std::printf("Hammer retroazimuthal against d3: %zu points, worst %.3g\n", s.compared, s.worst);
}

}  // namespace
