/*
 * Checks rhumb lines, tracks of constant azimuth, on the unit sphere and on an ellipsoid with a
 * semimajor axis of 1. A rhumb is fixed by its start and either an end or an azimuth; given an
 * azimuth, it runs one whole turn in longitude, so fraction 1 is where that turn ends. One shared
 * template compares both surfaces with a reference table, and later tests pin parallels,
 * meridians, poles, NaN input and the choice of surface. The tables and Deg take degrees, the
 * rhumbs radians, and lengths are in units of the axis.
 */
#include "boundaries/rhumb/Rhumb.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using lum::kPi;
using lum::kHalfPi;
constexpr double kRad = lum::kRadiansPerDegree;

Spherical Deg(double lat, double lon) { return {lat * kRad, lon * kRad, 0.0}; }

// Difference of two longitudes, wrapped.
double LongitudeGap(double a, double b) { return std::fabs(std::remainder(a - b, 2 * kPi)); }

// One table line: angles in degrees, f the flattening with 0 for the sphere, s the length in units
// of the semimajor axis.
struct Row {
    std::string kind;
    double f, lat1, lon1, lat2, lon2, azi, s;
};

std::vector<Row> ReadReference(const char* name = "reference.csv") {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/" + name, 1)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        // The text column comes first and the numbers after it. at() throws on a short line, so a
        // damaged table fails the test instead of being read past its end.
        rows.push_back({cells.at(0), v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5), v.at(6)});
    }
    return rows;
}

// WGS 84 with a semimajor axis of 1.
const Moduli& Wgs84() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const Moduli m = [] {
        const double f = 1 / 298.257223563;
        // From the flattening f come the eccentricity sqrt(f * (2 - f)), about 0.0818, and the
        // axis ratio 1 - f, about 0.99665. The squares of the two add up to 1.
        return Moduli(std::sqrt(f * (2 - f)), 1 - f);
    }();
    return m;
}

// The rhumbs `make` builds (from a start and an end, or a start and an azimuth) against the
// RhumbSolve rows of one surface: inverse rows by their ends, direct rows by start, azimuth and
// distance, and whole turns by start and azimuth.
template <class Make>
void ExpectAgreementWithRhumbSolve(const char* surface, bool ellipsoid, Make make) {
    int inverse = 0, direct = 0, turns = 0;
    double worstAngle = 0, worstDistance = 0;
    const auto track = [&](double angle, double distance) {
        worstAngle = std::max(worstAngle, angle);
        worstDistance = std::max(worstDistance, distance);
    };
    for (const Row& r : ReadReference()) {
        if ((r.f != 0) != ellipsoid) continue;
        const Spherical start = Deg(r.lat1, r.lon1), end = Deg(r.lat2, r.lon2);
        if (r.kind == "inverse") {
            const auto rhumb = make(start, end);
            // Azimuths are compared modulo a turn, so that -pi and pi, both due south, agree.
            const double dAzimuth = LongitudeGap(rhumb.GetAzimuth(), r.azi * kRad);
            // GetLength carries a sign, negative for a westward parallel, while the table's s does
            // not.
            const double dLength = std::fabs(std::fabs(rhumb.GetLength()) - r.s);
            EXPECT_LT(dAzimuth, 1e-11) << r.lat1 << ' ' << r.lon1 << ' ' << r.lat2 << ' ' << r.lon2;
            EXPECT_LT(dLength, 1e-11) << r.lat1 << ' ' << r.lon1 << ' ' << r.lat2 << ' ' << r.lon2;
            track(dAzimuth, dLength);
            ++inverse;
        } else if (r.kind == "direct") {
            // Only the end's position is compared here, as the distance is given, hence the 0
            // passed to track.
            const Spherical p = make(start, r.azi * kRad).PointAtDistance(r.s);
            const double dLat = std::fabs(p.latitude - end.latitude), dLon = LongitudeGap(p.longitude, end.longitude);
            EXPECT_LT(dLat, 1e-11) << r.lat1 << ' ' << r.azi << ' ' << r.s;
            EXPECT_LT(dLon, 1e-11) << r.lat1 << ' ' << r.azi << ' ' << r.s;
            track(std::max(dLat, dLon), 0);
            ++direct;
        } else {
            // Other kinds are whole turns: the rhumb knows its start and azimuth alone, and
            // fraction 1 has to land on the table's end.
            const auto rhumb = make(start, r.azi * kRad);
            const Spherical p = rhumb.PointAtFraction(1);
            EXPECT_LT(std::fabs(p.latitude - end.latitude), 1e-11) << r.lat1 << ' ' << r.azi;
            EXPECT_LT(LongitudeGap(p.longitude, end.longitude), 1e-11) << r.lat1 << ' ' << r.azi;
            EXPECT_LT(LongitudeGap(p.longitude, start.longitude), 1e-11);  // one whole turn east or west
            EXPECT_LT(std::fabs(rhumb.GetLength() - r.s), 1e-11) << r.lat1 << ' ' << r.azi;
            EXPECT_LT(std::fabs(rhumb.DistanceAtFraction(1) - r.s), 1e-11) << r.lat1 << ' ' << r.azi;
            track(std::max(std::fabs(p.latitude - end.latitude), LongitudeGap(p.longitude, end.longitude)),
                  std::fabs(rhumb.GetLength() - r.s));
            ++turns;
        }
    }
    // Without these counts an empty or misread table would pass, having compared nothing.
    EXPECT_GT(inverse, 400);
    EXPECT_GT(direct, 400);
    EXPECT_EQ(turns, 60);
    std::printf("%s: %d inverse, %d direct, %d turns; worst angle %.3g rad, distance %.3g\n", surface, inverse, direct,
                turns, worstAngle, worstDistance);
}

TEST(SphericalRhumb, AgreesWithRhumbSolveOnTheUnitSphere) {
    // The generic parameter lets one lambda pass on either an end or an azimuth; the argument's
    // type then picks the constructor.
    ExpectAgreementWithRhumbSolve("sphere", false, [](const Spherical& start, const auto& endOrAzimuth) {
        return SphericalRhumb(start, endOrAzimuth);
    });
}

TEST(EllipsoidalRhumb, AgreesWithRhumbSolveOnWgs84) {
    ExpectAgreementWithRhumbSolve("WGS 84", true, [](const Spherical& start, const auto& endOrAzimuth) {
        return EllipsoidalRhumb(start, endOrAzimuth, Wgs84());
    });
}

TEST(SphericalRhumb, EastWestRhumbsKeepTheirLatitude) {
    for (const double azimuth : {kHalfPi, -kHalfPi}) {
        const SphericalRhumb rhumb(Deg(40, 10), azimuth);
        EXPECT_TRUE(rhumb.IsEastWest());
        // Exact equality: a parallel has to give back the start's own latitude, with no rounding
        // from a trip through other formulas.
        EXPECT_EQ(rhumb.PointAtFraction(0.3).latitude, Deg(40, 0).latitude);
        EXPECT_EQ(rhumb.PointAtDistance(0.2).latitude, Deg(40, 0).latitude);
        EXPECT_EQ(rhumb.LatitudeAtLongitudeChange(1.0), Deg(40, 0).latitude);
        // The parallel's radius is cos 40 degrees, about 0.766, so half a radian of longitude is
        // about 0.383 long.
        EXPECT_NEAR(rhumb.DistanceForLongitudeChange(0.5), 0.5 * std::cos(40 * kRad), 1e-15);
        // A parallel never reaches another latitude, so no longitude or distance answers the
        // question.
        EXPECT_TRUE(std::isnan(rhumb.LongitudeAtLatitude(0.3)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceToLatitude(0.3)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceAtFraction(0)));  // a zero longitude change
    }
    // By ends, westward: a negative length.
    const SphericalRhumb west(Deg(40, 10), Deg(40, -20));
    EXPECT_TRUE(west.IsEastWest());
    // Longitude goes from 10 to -20, a change of -30 degrees: -0.5236 * 0.7660 is about -0.4011.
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
    // One turn in longitude cannot be made along a meridian, so there is no far end to measure to.
    EXPECT_TRUE(std::isnan(north.GetLength()));
    EXPECT_TRUE(std::isnan(north.PointAtFraction(0.5).latitude));
    // On the unit sphere the distance along a meridian is the change of latitude: 10 + 20 = 30
    // degrees.
    const Spherical p = north.PointAtDistance(20 * kRad);
    EXPECT_NEAR(p.latitude, 30 * kRad, 1e-15);
    EXPECT_NEAR(p.longitude, 20 * kRad, 1e-15);
    EXPECT_TRUE(std::isnan(north.DistanceAtFraction(0)));
}

TEST(SphericalRhumb, DistanceBeyondThePoleStopsThere) {
    for (const double azimuth : {0.3, -0.3, 2.9, -2.9}) {
        const SphericalRhumb rhumb(Deg(60, 0), azimuth);
        // From latitude 60 with azimuth 0.3 the pole is 0.5236 / cos 0.3, about 0.548, away, so 10
        // is far past it.
        const Spherical p = rhumb.PointAtDistance(10);
        EXPECT_EQ(p.latitude, azimuth > -kHalfPi && azimuth < kHalfPi ? kHalfPi : -kHalfPi) << azimuth;
        EXPECT_EQ(rhumb.PointAtDistance(-10).latitude, azimuth > -kHalfPi && azimuth < kHalfPi ? -kHalfPi : kHalfPi);
    }
    // A NaN distance gives the north pole's latitude, not NaN.
    EXPECT_EQ(SphericalRhumb(Deg(60, 0), 0.3).PointAtDistance(std::nan("")).latitude, kHalfPi);
}

TEST(SphericalRhumb, ByAzimuthEndsOneTurnEast) {
    const SphericalRhumb rhumb(Deg(-20, 50), 1.2);
    const Spherical end = rhumb.PointAtFraction(1);
    EXPECT_NEAR(LongitudeGap(end.longitude, 50 * kRad), 0, 1e-14);
    EXPECT_NEAR(end.latitude, rhumb.LatitudeAtLongitudeChange(2 * kPi), 1e-15);
    // Unlike on a parallel or a meridian, fraction 0 is a proper distance here, and exactly 0.
    EXPECT_EQ(rhumb.DistanceAtFraction(0), 0);
    EXPECT_NEAR(rhumb.DistanceAtFraction(1), rhumb.GetLength(), 1e-15);
    EXPECT_EQ(rhumb.GetModuli().GetK(), 0);
    EXPECT_EQ(rhumb.GetStart().longitude, 50 * kRad);
}

// Without a start or azimuth both are NaN, and both direction tests answer no, so a caller must
// not read that as a slanted rhumb.
void ExpectUnset(const RhumbBase& rhumb) {
    EXPECT_TRUE(std::isnan(rhumb.GetAzimuth()));
    EXPECT_TRUE(std::isnan(rhumb.GetStart().latitude));
    EXPECT_FALSE(rhumb.IsEastWest());
    EXPECT_FALSE(rhumb.IsNorthSouth());
}

TEST(SphericalRhumb, NewRhumbIsUnset) { ExpectUnset(SphericalRhumb()); }

// Rhumbs from Deg(35, -120): the inverse agrees with Distance and Azimuth, and the destination it
// gives lands back on the target (the last target due south).
void ExpectInverseAndDestinationMeet(const IRhumbsFromOrigin& rhumbs) {
    EXPECT_EQ(rhumbs.GetOrigin().latitude, Deg(35, -120).latitude);
    // The second target lies across the 180th meridian from the origin, and the third on the
    // origin's own parallel, where the distance cannot come from the latitude change.
    for (const Spherical target : {Deg(50, -60), Deg(-10, 170), Deg(35, -100), Deg(-35, -120)}) {
        double distance, azimuth;
        rhumbs.Inverse(target, distance, azimuth);
        // Equality without tolerance: the single queries must give the same values as the combined
        // one.
        EXPECT_EQ(rhumbs.Distance(target), distance);
        EXPECT_EQ(rhumbs.Azimuth(target), azimuth);
        // Reaching the target again checks distance and azimuth together; the longitude may return
        // in another turn, so only the gap counts.
        const Spherical back = rhumbs.Destination(distance, azimuth);
        EXPECT_NEAR(back.latitude, target.latitude, 1e-12);
        EXPECT_NEAR(LongitudeGap(back.longitude, target.longitude), 0, 1e-12);
    }
}

TEST(SphericalRhumbsFromOrigin, InverseAndDestinationMeet) {
    const SphericalRhumbsFromOrigin rhumbs(Deg(35, -120));
    EXPECT_EQ(rhumbs.GetModuli().GetK(), 0);
    ExpectInverseAndDestinationMeet(rhumbs);
}

// Outside the table's limits the formulas lose digits: near a pole the longitude is ill
// conditioned, and for azimuths within about 1e-9 of east or west the distance divides a tiny
// meridian arc by a tiny cosine. The figures are recorded; the bounds only catch a regression.
TEST(Rhumb, BeyondTheTableOnlyAFewDigitsGo) {
    double poleAngle = 0, poleDistance = 0, eastWestAngle = 0, eastWestDistance = 0, eastWestLongitude = 0;
    int rows = 0;
    for (const Row& r : ReadReference("beyond.csv")) {
        const Moduli moduli = r.f == 0 ? Moduli(0, 1) : Wgs84();
        const Spherical start = Deg(r.lat1, r.lon1), end = Deg(r.lat2, r.lon2);
        const auto rhumb = Rhumb::MakeEllipsoidal(start, end, moduli);
        const double dAzimuth = LongitudeGap(rhumb->GetAzimuth(), r.azi * kRad);
        const double dLength = std::fabs(std::fabs(rhumb->DistanceAtFraction(1)) - r.s);
        const Spherical p = Rhumb::MakeEllipsoidalFromAzimuth(start, r.azi * kRad, moduli)->PointAtDistance(r.s);
        const double dLat = std::fabs(p.latitude - end.latitude), dLon = LongitudeGap(p.longitude, end.longitude);
        // Latitude keeps its precision in both groups of rows; the looser bounds below are for the
        // other quantities.
        EXPECT_LT(dLat, 1e-14) << r.lat1 << ' ' << r.lat2;
        // Rows with an end beyond 89.9 degrees are the pole cases and all others the near
        // east-west ones, as their errors grow in different quantities.
        if (std::max(std::fabs(r.lat1), std::fabs(r.lat2)) > 89.9) {
            poleAngle = std::max({poleAngle, dAzimuth, dLon});
            poleDistance = std::max(poleDistance, dLength);
        } else {
            eastWestAngle = std::max(eastWestAngle, dAzimuth);
            eastWestDistance = std::max(eastWestDistance, dLength);
            eastWestLongitude = std::max(eastWestLongitude, dLon);
        }
        ++rows;
    }
    EXPECT_EQ(rows, 20);
    EXPECT_LT(poleAngle, 1e-9);
    EXPECT_LT(poleDistance, 1e-12);
    EXPECT_LT(eastWestAngle, 1e-12);
    // With an azimuth 1e-9 from east the cosine is about 1e-9, so an arc error of 1e-16 grows to
    // 1e-7 in the distance.
    EXPECT_LT(eastWestDistance, 2e-6);
    EXPECT_LT(eastWestLongitude, 5e-6);
    std::printf("beyond the table: near a pole %.3g rad, %.3g in distance; near east-west %.3g rad in azimuth, "
                "%.3g in distance, %.3g rad in longitude\n",
                poleAngle, poleDistance, eastWestAngle, eastWestDistance, eastWestLongitude);
}

TEST(EllipsoidalRhumb, MakersChooseTheSurface) {
    const Spherical a = Deg(10, 20), b = Deg(30, 40);
    // The makers hand back a base pointer, so a cast tells which class was built; the temporary
    // lives to the end of the full expression, long enough for the null check.
    EXPECT_NE(dynamic_cast<const SphericalRhumb*>(Rhumb::MakeEllipsoidal(a, b, Moduli(0, 1)).get()), nullptr);
    EXPECT_NE(dynamic_cast<const SphericalRhumb*>(Rhumb::MakeEllipsoidalFromAzimuth(a, 0.5, Moduli(0, 1)).get()), nullptr);
    EXPECT_NE(dynamic_cast<const EllipsoidalRhumb*>(Rhumb::MakeEllipsoidal(a, b, Wgs84()).get()), nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is not equal to 0, so broken moduli go to the ellipsoid, where they show up as NaN
    // results.
    EXPECT_NE(dynamic_cast<const EllipsoidalRhumb*>(Rhumb::MakeEllipsoidalFromAzimuth(a, 0.5, Moduli(nan, nan)).get()),
              nullptr);
    EXPECT_EQ(Rhumb::MakeEllipsoidal(a, b, Wgs84())->GetModuli().GetK(), Wgs84().GetK());
    // The sphere's rhumb is the one built directly.
    EXPECT_EQ(Rhumb::MakeEllipsoidal(a, b, Moduli(0, 1))->GetAzimuth(), SphericalRhumb(a, b).GetAzimuth());
}

TEST(EllipsoidalRhumb, EastWestRhumbs) {
    const double e = Wgs84().GetK(), phi0 = 40 * kRad;
    // Radius of the parallel on the ellipsoid, about 0.7671 at latitude 40 against the sphere's
    // 0.7660.
    const double radius = std::cos(phi0) / std::sqrt(1 - e * e * std::sin(phi0) * std::sin(phi0));
    for (const double azimuth : {kHalfPi, -kHalfPi}) {
        const EllipsoidalRhumb rhumb(Deg(40, 10), azimuth, Wgs84());
        EXPECT_TRUE(rhumb.IsEastWest());
        EXPECT_EQ(rhumb.PointAtFraction(0.3).latitude, phi0);
        EXPECT_EQ(rhumb.LatitudeAtLongitudeChange(1.0), phi0);
        EXPECT_NEAR(rhumb.DistanceForLongitudeChange(0.5), 0.5 * radius, 1e-15);
        EXPECT_TRUE(std::isnan(rhumb.LongitudeAtLatitude(0.3)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceToLatitude(0.3)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceAtFraction(0)));
        // The distance runs the way the azimuth points: east for +pi/2, west for -pi/2.
        const Spherical p = rhumb.PointAtDistance(0.2);
        EXPECT_EQ(p.latitude, phi0);
        // Distance over radius gives the change of longitude: 0.2 / 0.7671 is about 0.2607.
        EXPECT_NEAR(p.longitude, 10 * kRad + (azimuth > 0 ? 0.2 : -0.2) / radius, 1e-15);
    }
    const EllipsoidalRhumb west(Deg(40, 10), Deg(40, -20), Wgs84());
    EXPECT_TRUE(west.IsEastWest());
    EXPECT_NEAR(west.GetLength(), -30 * kRad * radius, 1e-15);
}

TEST(EllipsoidalRhumb, NorthSouthRhumbs) {
    for (const Spherical end : {Spherical(1.2, 0, 0), Spherical(1.2, kPi, 0), Spherical(-0.3, -kPi, 0)}) {
        const EllipsoidalRhumb rhumb({0.7, 0, 0}, end, Wgs84());
        EXPECT_TRUE(rhumb.IsNorthSouth()) << end.longitude;
        EXPECT_EQ(rhumb.LongitudeAtLatitude(0.2), 0);
        EXPECT_TRUE(std::isnan(rhumb.LatitudeAtLongitudeChange(0.1)));
        EXPECT_TRUE(std::isnan(rhumb.DistanceForLongitudeChange(0.1)));
    }
    const EllipsoidalRhumb north(Deg(10, 20), 0.0, Wgs84());
    EXPECT_TRUE(north.IsNorthSouth());
    EXPECT_TRUE(std::isnan(north.GetLength()));
    EXPECT_TRUE(std::isnan(north.PointAtFraction(0.5).latitude));
    // On an ellipsoid a meridian arc is not the difference of latitudes, so the distance to 30
    // degrees is asked for instead of taken as 20 degrees.
    const Spherical p = north.PointAtDistance(north.DistanceToLatitude(30 * kRad));
    EXPECT_NEAR(p.latitude, 30 * kRad, 1e-14);
    EXPECT_EQ(p.longitude, 20 * kRad);
}

TEST(EllipsoidalRhumb, DistanceBeyondThePoleStopsExactlyThere) {
    // The arc is held within the quarter meridian (about 1.5681 on WGS 84, short of pi/2), so a
    // distance that reaches between the two lands on the pole too.
    for (const double azimuth : {0.3, -0.3, 2.9, -2.9}) {
        const EllipsoidalRhumb rhumb(Deg(60, 0), azimuth, Wgs84());
        const bool north = azimuth > -kHalfPi && azimuth < kHalfPi;
        // 3.0 is only just enough for the far pole: from latitude 60 backwards at azimuth 0.3 it
        // is about 2.73 away.
        for (const double s : {10.0, 3.0, 1e300}) {
            EXPECT_EQ(rhumb.PointAtDistance(s).latitude, north ? kHalfPi : -kHalfPi) << azimuth << ' ' << s;
            EXPECT_EQ(rhumb.PointAtDistance(-s).latitude, north ? -kHalfPi : kHalfPi) << azimuth << ' ' << s;
        }
    }
    const EllipsoidalRhumb meridian(Deg(0, 0), 0.0, Wgs84());
    const RectifyingLatitude rectifying(Wgs84());
    // From the equator the quarter meridian must give exactly pi/2, yet a billionth less must stay
    // below it, so the hold at the pole must not set in early.
    EXPECT_EQ(meridian.PointAtDistance(rectifying.QuarterMeridian()).latitude, kHalfPi);
    EXPECT_LT(meridian.PointAtDistance(rectifying.QuarterMeridian() * (1 - 1e-9)).latitude, kHalfPi);
    EXPECT_EQ(meridian.PointAtDistance(std::nan("")).latitude, kHalfPi);
}

TEST(EllipsoidalRhumb, NaNEccentricityEndsInNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Moduli broken(nan, nan);
    const EllipsoidalRhumb byAzimuth(Deg(20, 30), 0.7, broken);
    // NaN moduli must travel through the formulas into these results rather than yield a plausible
    // number.
    EXPECT_TRUE(std::isnan(byAzimuth.LatitudeAtLongitudeChange(1.0)));
    EXPECT_TRUE(std::isnan(byAzimuth.GetLength()));
    EXPECT_TRUE(std::isnan(byAzimuth.PointAtFraction(0.5).latitude));
    // A NaN meridian arc lands on the north pole, as NaN distances do; the longitude stays NaN.
    EXPECT_EQ(byAzimuth.PointAtDistance(0.1).latitude, kHalfPi);
    EXPECT_TRUE(std::isnan(byAzimuth.PointAtDistance(0.1).longitude));
    EXPECT_TRUE(std::isnan(byAzimuth.LongitudeAtLatitude(0.5)));
    const EllipsoidalRhumb byEnds(Deg(20, 30), Deg(50, 60), broken);
    EXPECT_TRUE(std::isnan(byEnds.GetLength()));
    EXPECT_TRUE(std::isnan(byEnds.PointAtFraction(0.5).latitude));
    EXPECT_TRUE(std::isnan(EllipsoidalRhumbsFromOrigin(Deg(1, 2), broken).Destination(0.1, 0.3).longitude));
    EXPECT_TRUE(std::isnan(EllipsoidalRhumbsFromOrigin(Deg(1, 2), broken).Distance(Deg(3, 4))));
}

TEST(EllipsoidalRhumb, ByAzimuthEndsOneTurnEast) {
    const EllipsoidalRhumb rhumb(Deg(-20, 50), 1.2, Wgs84());
    const Spherical end = rhumb.PointAtFraction(1);
    EXPECT_NEAR(LongitudeGap(end.longitude, 50 * kRad), 0, 1e-14);
    EXPECT_NEAR(end.latitude, rhumb.LatitudeAtLongitudeChange(2 * kPi), 1e-14);
    EXPECT_EQ(rhumb.DistanceAtFraction(0), 0);
    EXPECT_NEAR(rhumb.DistanceAtFraction(1), rhumb.GetLength(), 1e-15);
    // The longitude along the rhumb follows the isometric latitude.
    const Spherical mid = rhumb.PointAtFraction(0.5);
    // Asking for the longitude at the midpoint's latitude must lead back to the midpoint.
    EXPECT_NEAR(LongitudeGap(rhumb.LongitudeAtLatitude(mid.latitude), mid.longitude), 0, 1e-12);
}

TEST(EllipsoidalRhumb, NewRhumbIsUnset) { ExpectUnset(EllipsoidalRhumb(Wgs84())); }

TEST(EllipsoidalRhumbsFromOrigin, InverseAndDestinationMeet) {
    const EllipsoidalRhumbsFromOrigin rhumbs(Deg(35, -120), Wgs84());
    EXPECT_EQ(rhumbs.GetModuli().GetK(), Wgs84().GetK());
    ExpectInverseAndDestinationMeet(rhumbs);
}

}  // namespace
