#include "boundaries/rhumb/Rhumb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kRad = 0.017453292519943295;

Spherical Deg(double lat, double lon) { return {lat * kRad, lon * kRad, 0.0}; }

// Difference of two longitudes, wrapped.
double LongitudeGap(double a, double b) { return std::fabs(std::remainder(a - b, 2 * kPi)); }

struct Row {
    std::string kind;
    double f, lat1, lon1, lat2, lon2, azi, s;
};

std::vector<Row> ReadReference() {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/reference.csv");
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        Row r;
        std::getline(ss, r.kind, ',');
        double* fields[] = {&r.f, &r.lat1, &r.lon1, &r.lat2, &r.lon2, &r.azi, &r.s};
        for (double* field : fields) {
            std::string cell;
            std::getline(ss, cell, ',');
            *field = std::stod(cell);
        }
        rows.push_back(r);
    }
    return rows;
}

TEST(SphericalRhumb, AgreesWithRhumbSolveOnTheUnitSphere) {
    int inverse = 0, direct = 0, turns = 0;
    double worstAngle = 0, worstDistance = 0;
    const auto track = [&](double angle, double distance) {
        worstAngle = std::max(worstAngle, angle);
        worstDistance = std::max(worstDistance, distance);
    };
    for (const Row& r : ReadReference()) {
        if (r.f != 0) continue;
        const Spherical start = Deg(r.lat1, r.lon1), end = Deg(r.lat2, r.lon2);
        if (r.kind == "inverse") {
            const SphericalRhumb rhumb(start, end);
            const double dAzimuth = LongitudeGap(rhumb.GetAzimuth(), r.azi * kRad);
            const double dLength = std::fabs(std::fabs(rhumb.GetLength()) - r.s);
            EXPECT_LT(dAzimuth, 1e-11) << r.lat1 << ' ' << r.lon1 << ' ' << r.lat2 << ' ' << r.lon2;
            EXPECT_LT(dLength, 1e-11) << r.lat1 << ' ' << r.lon1 << ' ' << r.lat2 << ' ' << r.lon2;
            track(dAzimuth, dLength);
            ++inverse;
        } else if (r.kind == "direct") {
            const Spherical p = SphericalRhumb(start, r.azi * kRad).PointAtDistance(r.s);
            const double dLat = std::fabs(p.latitude - end.latitude), dLon = LongitudeGap(p.longitude, end.longitude);
            EXPECT_LT(dLat, 1e-11) << r.lat1 << ' ' << r.azi << ' ' << r.s;
            EXPECT_LT(dLon, 1e-11) << r.lat1 << ' ' << r.azi << ' ' << r.s;
            track(std::max(dLat, dLon), 0);
            ++direct;
        } else {
            const SphericalRhumb rhumb(start, r.azi * kRad);
            const Spherical p = rhumb.PointAtFraction(1);
            EXPECT_LT(std::fabs(p.latitude - end.latitude), 1e-11) << r.lat1 << ' ' << r.azi;
            EXPECT_LT(LongitudeGap(p.longitude, end.longitude), 1e-11) << r.lat1 << ' ' << r.azi;
            EXPECT_LT(std::fabs(rhumb.GetLength() - r.s), 1e-11) << r.lat1 << ' ' << r.azi;
            EXPECT_LT(LongitudeGap(p.longitude, start.longitude), 1e-11);  // one whole turn east or west
            track(std::fabs(p.latitude - end.latitude), std::fabs(rhumb.GetLength() - r.s));
            ++turns;
        }
    }
    EXPECT_GT(inverse, 400);
    EXPECT_GT(direct, 400);
    EXPECT_EQ(turns, 60);
    std::printf("sphere: %d inverse, %d direct, %d turns; worst angle %.3g rad, distance %.3g\n", inverse, direct, turns,
                worstAngle, worstDistance);
}

TEST(SphericalRhumb, EastWestRhumbsKeepTheirLatitude) {
    for (const double azimuth : {kHalfPi, -kHalfPi}) {
        const SphericalRhumb rhumb(Deg(40, 10), azimuth);
        EXPECT_TRUE(rhumb.IsEastWest());
        EXPECT_EQ(rhumb.PointAtFraction(0.3).latitude, Deg(40, 0).latitude);
        EXPECT_EQ(rhumb.PointAtDistance(0.2).latitude, Deg(40, 0).latitude);
        EXPECT_EQ(rhumb.LatitudeAtLongitudeChange(1.0), Deg(40, 0).latitude);
        EXPECT_NEAR(rhumb.DistanceForLongitudeChange(0.5), 0.5 * std::cos(40 * kRad), 1e-15);
        EXPECT_TRUE(std::isnan(rhumb.LongitudeAtLatitude(0.3)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceToLatitude(0.3)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceAtFraction(0)));  // a zero longitude change
    }
    // By ends, westward: a negative length.
    const SphericalRhumb west(Deg(40, 10), Deg(40, -20));
    EXPECT_TRUE(west.IsEastWest());
    EXPECT_NEAR(west.GetLength(), -30 * kRad * std::cos(40 * kRad), 1e-15);
}

TEST(SphericalRhumb, NorthSouthRhumbs) {
    // The same meridian, or the opposite one (the meridian tests compare exactly).
    for (const Spherical end : {Spherical(1.2, 0, 0), Spherical(1.2, kPi, 0), Spherical(-0.3, -kPi, 0)}) {
        const SphericalRhumb rhumb({0.7, 0, 0}, end);
        EXPECT_TRUE(rhumb.IsNorthSouth()) << end.longitude;
        EXPECT_EQ(rhumb.LongitudeAtLatitude(0.2), 0);
        EXPECT_TRUE(std::isnan(rhumb.LatitudeAtLongitudeChange(0.1)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceForLongitudeChange(0.1)));
    }
    // Given by azimuth a meridian rhumb has no end: fractions are NaN, distances work.
    const SphericalRhumb north(Deg(10, 20), 0.0);
    EXPECT_TRUE(std::isnan(north.GetLength()));
    EXPECT_TRUE(std::isnan(north.PointAtFraction(0.5).latitude));
    const Spherical p = north.PointAtDistance(20 * kRad);
    EXPECT_NEAR(p.latitude, 30 * kRad, 1e-15);
    EXPECT_NEAR(p.longitude, 20 * kRad, 1e-15);
    EXPECT_TRUE(std::isnan(north.DistanceAtFraction(0)));
}

TEST(SphericalRhumb, DistanceBeyondThePoleStopsThere) {
    for (const double azimuth : {0.3, -0.3, 2.9, -2.9}) {
        const SphericalRhumb rhumb(Deg(60, 0), azimuth);
        const Spherical p = rhumb.PointAtDistance(10);
        EXPECT_EQ(p.latitude, azimuth > -kHalfPi && azimuth < kHalfPi ? kHalfPi : -kHalfPi) << azimuth;
        EXPECT_EQ(rhumb.PointAtDistance(-10).latitude, azimuth > -kHalfPi && azimuth < kHalfPi ? -kHalfPi : kHalfPi);
    }
    EXPECT_EQ(SphericalRhumb(Deg(60, 0), 0.3).PointAtDistance(std::nan("")).latitude, kHalfPi);
}

TEST(SphericalRhumb, ByAzimuthEndsOneTurnEast) {
    const SphericalRhumb rhumb(Deg(-20, 50), 1.2);
    const Spherical end = rhumb.PointAtFraction(1);
    EXPECT_NEAR(LongitudeGap(end.longitude, 50 * kRad), 0, 1e-14);
    EXPECT_NEAR(end.latitude, rhumb.LatitudeAtLongitudeChange(2 * kPi), 1e-15);
    EXPECT_EQ(rhumb.DistanceAtFraction(0), 0);
    EXPECT_NEAR(rhumb.DistanceAtFraction(1), rhumb.GetLength(), 1e-15);
    EXPECT_EQ(rhumb.GetModuli().GetK(), 0);
    EXPECT_EQ(rhumb.GetStart().longitude, 50 * kRad);
}

TEST(SphericalRhumb, NewRhumbIsUnset) {
    const SphericalRhumb rhumb;
    EXPECT_TRUE(std::isnan(rhumb.GetAzimuth()));
    EXPECT_TRUE(std::isnan(rhumb.GetStart().latitude));
    EXPECT_FALSE(rhumb.IsEastWest());
    EXPECT_FALSE(rhumb.IsNorthSouth());
}

TEST(SphericalRhumbsFromOrigin, InverseAndDestinationMeet) {
    const Spherical origin = Deg(35, -120);
    const SphericalRhumbsFromOrigin rhumbs(origin);
    EXPECT_EQ(rhumbs.GetOrigin().latitude, origin.latitude);
    for (const Spherical target : {Deg(50, -60), Deg(-10, 170), Deg(35, -100)}) {
        double distance, azimuth;
        rhumbs.Inverse(target, distance, azimuth);
        EXPECT_EQ(rhumbs.Distance(target), distance);
        EXPECT_EQ(rhumbs.Azimuth(target), azimuth);
        const Spherical back = rhumbs.Destination(distance, azimuth);
        EXPECT_NEAR(back.latitude, target.latitude, 1e-12);
        EXPECT_NEAR(LongitudeGap(back.longitude, target.longitude), 0, 1e-12);
    }
}

}  // namespace
