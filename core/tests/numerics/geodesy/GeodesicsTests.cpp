#include "numerics/geodesy/Geodesics.h"

#include "ReferenceTable.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace GeodesicsTestsFile {
namespace {

constexpr double kDeg = lum::kRadiansPerDegree;

struct Case {
    std::string name;
    double f, lat1, lon1, lat2, lon2, s12, azi1;
};

std::vector<Case> Load() {
    std::vector<Case> cases;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/reference.csv")) {
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        cases.push_back({cells.at(0), v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5), v.at(6)});
    }
    return cases;
}

Moduli ModuliOf(double f) {
    if (f == 0) return Moduli(0.0, 1.0);
    return Moduli(std::sqrt(f * (2 - f)), 1 - f);
}

// Distance on the unit sphere between two points, as a bound on positional error in units of a.
double Separation(const Spherical& a, const Spherical& b) {
    const double s = std::sin((b.latitude - a.latitude) / 2), t = std::sin((b.longitude - a.longitude) / 2);
    return 2 * std::asin(std::sqrt(s * s + std::cos(a.latitude) * std::cos(b.latitude) * t * t));
}

double AngleDifference(double a, double b) { return std::remainder(a - b, lum::kTwoPi); }

bool AmbiguousAzimuth(const Case& c) {
    return std::fabs(c.lat1) == 90 || c.name == "antipodal on the meridian";
}

TEST(Geodesics, InverseAndDirectAgreeWithAnIndependentSolver) {
    const std::vector<Case> cases = Load();
    ASSERT_GE(cases.size(), 30u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Moduli m = ModuliOf(c.f);
        const Spherical p1(c.lat1 * kDeg, c.lon1 * kDeg, 0.0), p2(c.lat2 * kDeg, c.lon2 * kDeg, 0.0);
        double distance = 0, azimuth = 0;
        Geodesics::Inverse(p1, p2, distance, azimuth, m);
        EXPECT_NEAR(distance, c.s12, 1e-12);
        if (!AmbiguousAzimuth(c)) {
            // The azimuth error moves the far end by about distance × error, so that is held to
            // 1e-12; besides, the azimuth itself is right to 1e-9 except where a line so short
            // that rounding alone (about 1e-15 of the axis at its end) turns it further.
            const double error = std::fabs(AngleDifference(azimuth, c.azi1 * kDeg));
            EXPECT_LT(error * c.s12, 1e-12) << azimuth / kDeg << " vs " << c.azi1;
            EXPECT_LT(error, std::max(1e-9, 1e-15 / c.s12)) << azimuth / kDeg << " vs " << c.azi1;
            const Spherical q = Geodesics::Destination(p1, c.s12, c.azi1 * kDeg, m);
            EXPECT_LT(Separation(q, p2), 1e-12) << q.latitude / kDeg << "," << q.longitude / kDeg;
        }
        // Our own azimuth and distance lead back to the end.
        const Spherical back = Geodesics::Destination(p1, distance, azimuth, m);
        EXPECT_LT(Separation(back, p2), 1e-12) << back.latitude / kDeg << "," << back.longitude / kDeg;
        EXPECT_EQ(Geodesics::Distance(p1, p2, m), distance);
    }
}

TEST(Geodesics, DestinationsFromAVertexAgreeWithAnIndependentSolver) {
    int count = 0;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/direct.csv")) {
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        const double f = v.at(0), lat1 = v.at(1), lon1 = v.at(2), azi1 = v.at(3), s12 = v.at(4), lat2 = v.at(5),
                     lon2 = v.at(6);
        SCOPED_TRACE(cells.at(0));
        const Spherical p = Geodesics::Destination(Spherical(lat1 * kDeg, lon1 * kDeg, 0.0), s12, azi1 * kDeg, ModuliOf(f));
        EXPECT_LT(Separation(p, Spherical(lat2 * kDeg, lon2 * kDeg, 0.0)), 1e-12) << p.latitude / kDeg << "," << p.longitude / kDeg;
        ++count;
    }
    EXPECT_EQ(count, 5);
}

TEST(Geodesics, SphereZeroAndNegativeDistances) {
    const Moduli sphere(0.0, 1.0);
    const Spherical start(0.5, 1.0, 7.0);
    const Spherical same = Geodesics::Destination(start, 0, 1.2, sphere);
    EXPECT_EQ(same.height, 7.0);
    const Spherical back = Geodesics::Destination(start, -0.3, 0.4, sphere);
    const Spherical mirrored = Geodesics::Destination(start, 0.3, -0.4, sphere);
    EXPECT_EQ(back.latitude, mirrored.latitude);
    EXPECT_EQ(back.longitude, mirrored.longitude);
}

TEST(Geodesics, EquatorialAndPoleLines) {
    const Moduli wgs(std::sqrt(0.0066943799901413165), 0.9966471893352525);
    auto east = IGeodesic::FromAzimuth(Spherical(0.0, 0.5, 0.0), lum::kHalfPi, 1, wgs);
    const Spherical p = east->PointAtDistance(0.25);
    EXPECT_EQ(p.latitude, 0.0);
    EXPECT_DOUBLE_EQ(p.longitude, 0.75);
    // From the north pole along azimuth α the line runs down meridian α + π.
    auto pole = IGeodesic::FromAzimuth(Spherical(lum::kHalfPi, 0.0, 0.0), 0.3, 1, wgs);
    const Spherical q = pole->PointAtDistance(0.5);
    EXPECT_NEAR(q.longitude, 0.3 - lum::kPi, 1e-15);
    EXPECT_LT(q.latitude, lum::kHalfPi);
    // The operations the pole start used to leave undefined now answer.
    EXPECT_FALSE(std::isnan(pole->PointAtCycle(0.1).latitude));
    EXPECT_FALSE(std::isnan(pole->LongitudeAtLatitude(0.5, 0)));
}

TEST(Geodesics, LinesBetweenPointsSampleConsistently) {
    const Moduli wgs(std::sqrt(0.0066943799901413165), 0.9966471893352525);
    const Spherical a(20 * kDeg, 0.0, 0.0), b(25 * kDeg, 120 * kDeg, 0.0);
    auto line = IGeodesic::Between(a, b, wgs);
    EXPECT_EQ(line->DistanceAt(0), 0.0);
    const double length = line->DistanceAt(1);
    EXPECT_GT(line->GetMaxLatitude(), 25 * kDeg);  // passes its vertex
    EXPECT_NEAR(line->GetMaxLatitude(), line->GetVertexLatitude(), 1e-15);
    EXPECT_EQ(line->GetMinLatitude(), 20 * kDeg);
    // Points along the line by distance lie on it: the distance to them from the start agrees.
    for (double f : {0.1, 0.37, 0.5, 0.81, 1.0}) {
        const Spherical p = line->PointAtDistance(f * length);
        EXPECT_NEAR(Geodesics::Distance(a, p, wgs), f * length, 1e-12) << f;
    }
    const Spherical end = line->PointAtDistance(length);
    EXPECT_LT(Separation(end, b), 1e-12);
    // The crossing of a meridian and the crossing of a parallel agree with the walk.
    const Spherical mid = line->PointAtDistance(0.4 * length);
    EXPECT_NEAR(line->LatitudeAtLongitude(mid.longitude, 0), mid.latitude, 1e-10);
    EXPECT_NEAR(AngleDifference(line->LongitudeAtLatitude(mid.latitude, 0), mid.longitude), 0, 1e-10);
    // Beyond the vertex no crossing exists.
    EXPECT_TRUE(std::isnan(line->LongitudeAtLatitude(80 * kDeg, 0)));
    // Out of range fractions throw.
    EXPECT_ANY_THROW(line->DistanceAt(1.5));
}

TEST(Geodesics, PointAtCycleFollowsTheLineThroughBothVertices) {
    const Moduli wgs(std::sqrt(0.0066943799901413165), 0.9966471893352525);
    for (const double azimuth : {0.7, -0.7, 2.5, -2.5}) {
        for (const double latitude : {0.3, -0.3}) {
            SCOPED_TRACE(testing::Message() << azimuth << " from " << latitude);
            auto line = IGeodesic::FromAzimuth(Spherical(latitude, 0.2, 0.0), azimuth, 1, wgs);
            // Over the whole cycle, past the second vertex too, the point by cycle is the point
            // reached by walking the distance the line has at that fraction (a line from an
            // azimuth has no length, so the fraction 1 is left out).
            for (int i = 0; i < 100; ++i) {
                const double t = i / 100.0;
                const Spherical byCycle = line->PointAt(t);
                const Spherical byDistance = line->PointAtDistance(line->DistanceAt(t));
                EXPECT_LT(Separation(byCycle, byDistance), 1e-12) << t;
            }
            // The cycle ends where it began in latitude, and the next cycle repeats it shifted by
            // one fixed longitude step, so consecutive cycles join.
            const Spherical start = line->PointAtCycle(0), end = line->PointAtCycle(1);
            EXPECT_NEAR(start.longitude, 0.2, 1e-15);
            EXPECT_NEAR(end.latitude, latitude, 1e-14);
            EXPECT_LT(Separation(line->PointAtCycle(1 - 1e-12), end), 1e-9);
            const double step = AngleDifference(end.longitude, start.longitude);
            for (const double y : {0.1, 0.4, 0.6, 0.9, 0.999}) {
                const Spherical p = line->PointAtCycle(y), q = line->PointAtCycle(y + 1);
                EXPECT_NEAR(q.latitude, p.latitude, 1e-14) << y;
                EXPECT_NEAR(AngleDifference(q.longitude, p.longitude), step, 1e-13) << y;
            }
        }
    }
}

TEST(Geodesics, FamilyAndFreeFunctionsAgree) {
    const Moduli wgs(std::sqrt(0.0066943799901413165), 0.9966471893352525);
    const Spherical origin(0.2, -1.0, 0.0), target(-0.4, 0.9, 0.0);
    auto family = IGeodesicsFromOrigin::Create(origin, wgs);
    double d = 0, az = 0;
    family->Inverse(target, d, az);
    EXPECT_EQ(d, Geodesics::Distance(origin, target, wgs));
    EXPECT_EQ(az, Geodesics::Azimuth(origin, target, wgs));
    EXPECT_EQ(family->Distance(target), d);
    const Spherical p = family->Destination(d, az);
    EXPECT_LT(Separation(p, target), 1e-12);
    auto sphere = IGeodesicsFromOrigin::Create(origin, Moduli(0.0, 1.0));
    EXPECT_EQ(sphere->GetModuli().GetK(), 0.0);
    EXPECT_NEAR(sphere->Distance(target), Geodesics::Distance(origin, target, Moduli(0.0, 1.0)), 0);
}

// On the sphere, a family's inverse takes its origin's sine and cosine once and the line's
// distance and azimuth from one set of sines: the same bits as the free functions, each alone,
// whatever the origin (poles, the antimeridian, a longitude beyond pi) and the end (coincident,
// antipodal, across the seam, a pole).
TEST(Geodesics, SphereFamilyInverseIsTheFreeFunctionsBitForBit) {
    const Moduli sphere(0.0, 1.0);
    const double h = lum::kHalfPi, p = lum::kPi;
    const std::vector<Spherical> origins = {{0.2, -1.0, 0}, {h, 0, 0}, {-h, 2.5, 0}, {0, p, 0}, {0.7, -p, 0},
                                            {-0.3, 7.0, 0}, {0.6154797086703875, 0, 0}, {1e-300, -1e-300, 0}};
    std::vector<Spherical> ends;
    for (const Spherical& o : origins) {
        ends.push_back(o);                                                 // coincident
        ends.push_back({-o.latitude, o.longitude + p, 0});                 // antipodal
        ends.push_back({o.latitude, o.longitude + 1e-9, 0});               // very near
        ends.push_back({o.latitude * 0.5, o.longitude - p + 1e-15, 0});    // by the seam
    }
    for (const double lat : {h, -h, 0.0, 1.2, -0.9})
        for (const double lon : {-p, -2.0, 0.0, 0.4, p, 4.0}) ends.push_back({lat, lon, 0});
    for (int i = 0; i < 2000; ++i) {
        const double u = std::fmod(i * 0.6180339887498949, 1.0), v = std::fmod(i * 0.7548776662466927, 1.0);
        ends.push_back({std::asin(2 * u - 1), (2 * v - 1) * p, 0});
    }
    for (const Spherical& o : origins) {
        const auto family = IGeodesicsFromOrigin::Create(o, sphere);
        for (const Spherical& e : ends) {
            double d = 0, az = 0;
            family->Inverse(e, d, az);
            const double distance = Geodesics::Distance(o, e, sphere), azimuth = Geodesics::Azimuth(o, e, sphere);
            // Bit for bit, NaN included.
            EXPECT_EQ(std::memcmp(&d, &distance, sizeof d), 0) << o.latitude << " " << o.longitude << " to " << e.latitude << " " << e.longitude;
            EXPECT_EQ(std::memcmp(&az, &azimuth, sizeof az), 0) << o.latitude << " " << o.longitude << " to " << e.latitude << " " << e.longitude;
            const double alone = family->Distance(e), heading = family->Azimuth(e);
            EXPECT_EQ(std::memcmp(&alone, &distance, sizeof d), 0);
            EXPECT_EQ(std::memcmp(&heading, &azimuth, sizeof d), 0);
            double both = 0, bothAzimuth = 0;
            Geodesics::Inverse(o, e, both, bothAzimuth, sphere);
            EXPECT_EQ(std::memcmp(&both, &distance, sizeof d), 0);
            EXPECT_EQ(std::memcmp(&bothAzimuth, &azimuth, sizeof d), 0);
        }
        // Walks from the origin, backwards too, as the free function's.
        for (const double d : {0.3, -1.2, 2.5, 1e-9, 7.0})
            for (const double az : {0.0, 1.0, -2.9, p}) {
                const Spherical a = family->Destination(d, az), b = Geodesics::Destination(o, d, az, sphere);
                EXPECT_EQ(std::memcmp(&a.latitude, &b.latitude, sizeof a.latitude), 0) << d << " " << az;
                EXPECT_EQ(std::memcmp(&a.longitude, &b.longitude, sizeof a.longitude), 0) << d << " " << az;
            }
    }
}

TEST(Geodesics, GreatCircleCrossings) {
    const Moduli sphere(0.0, 1.0);
    auto gc = IGeodesic::Between(Spherical(0.1, 0.0, 0.0), Spherical(0.5, 1.0, 0.0), sphere);
    const Spherical mid = gc->PointAt(0.5);
    EXPECT_NEAR(gc->LatitudeAtLongitude(mid.longitude, 0), mid.latitude, 1e-14);
    EXPECT_TRUE(std::isnan(gc->LatitudeAtLongitude(mid.longitude, 1)));
    EXPECT_NEAR(gc->LongitudeAtLatitude(mid.latitude, 0), mid.longitude, 1e-12);
    EXPECT_NEAR(gc->DistanceAt(1), Geodesics::Distance(Spherical(0.1, 0.0, 0.0), Spherical(0.5, 1.0, 0.0), sphere), 0);
}

}  // namespace

}  // namespace GeodesicsTestsFile
