// Geodesic lines sampled and crossed, the stated conventions, invalid input, and ellipsoids far
// flatter than the Earth.

#include "numerics/geodesy/GeodesicIntegrals.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/IntRange.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using lum::kPi;
constexpr double kDeg = kPi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Moduli FromFlattening(double f) { return f == 0 ? Moduli(0.0, 1.0) : Moduli(std::sqrt(f * (2 - f)), 1 - f); }
const Moduli kWgs84 = FromFlattening(1 / 298.257223563);

double Wrap(double a) { return std::remainder(a, 2 * kPi); }

// Central angle between two points (as a bound on their distance in units of a).
double Separation(const Spherical& a, const Spherical& b) {
    const double s = std::sin((b.latitude - a.latitude) / 2), t = std::sin((b.longitude - a.longitude) / 2);
    return 2 * std::asin(std::min(1.0, std::sqrt(s * s + std::cos(a.latitude) * std::cos(b.latitude) * t * t)));
}

Spherical RandomPoint(std::mt19937_64& random) {
    std::uniform_real_distribution<double> u(-1, 1), lon(-kPi, kPi);
    return {std::asin(u(random)), lon(random), 0.0};
}

// The distance in [lo, hi] along `line` where g(point) changes sign, by bisection.
template <class G>
double Bisect(const IGeodesic& line, double lo, double hi, G g) {
    double glo = g(line.PointAtDistance(lo));
    for (int i = 0; i < 200 && hi - lo > 1e-16 * (1 + hi); ++i) {
        const double mid = (lo + hi) / 2, gm = g(line.PointAtDistance(mid));
        if ((gm < 0) == (glo < 0)) lo = mid, glo = gm;
        else hi = mid;
    }
    return (lo + hi) / 2;
}

TEST(GeodesicLines, MeridianCrossingsAreOnTheLine) {
    // Every latitude the line gives for a meridian is one of the places where the line, walked
    // both ways from its start, crosses that meridian (found here by scanning and bisection).
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> azimuth(-kPi, kPi), lon(-kPi, kPi);
    for (int n = 0; n < 40; ++n) {
        const Spherical start = RandomPoint(random);
        const double alpha = azimuth(random);
        const auto forward = IGeodesic::FromAzimuth(start, alpha, 2, kWgs84);
        const auto backward = IGeodesic::FromAzimuth(start, alpha + kPi, 2, kWgs84);
        const double cycle = forward->DistanceAt(0.5);  // one whole cycle
        for (int m = 0; m < 4; ++m) {
            const double lambda = lon(random);
            const int index = m - 1;
            const double phi = forward->LatitudeAtLongitude(lambda, index);
            SCOPED_TRACE(testing::Message() << "start " << start.latitude << "," << start.longitude << " azimuth "
                                            << alpha << " meridian " << lambda << " index " << index);
            ASSERT_FALSE(std::isnan(phi));
            double best = 1;
            for (const auto* line : {forward.get(), backward.get()}) {
                const auto offset = [&](const Spherical& p) { return Wrap(p.longitude - lambda); };
                // Index k moves k periods away; the crossing lies within half a turn of the
                // first vertex, itself within a cycle of the start.
                const int steps = 3000;
                for (int i = 0; i < steps; ++i) {
                    const double a = 3.6 * cycle * i / steps, b = 3.6 * cycle * (i + 1) / steps;
                    const double oa = offset(line->PointAtDistance(a)), ob = offset(line->PointAtDistance(b));
                    if ((oa < 0) == (ob < 0) || std::fabs(oa - ob) > 1) continue;
                    const Spherical p = line->PointAtDistance(Bisect(*line, a, b, offset));
                    best = std::min(best, std::fabs(p.latitude - phi));
                }
            }
            EXPECT_LT(best, 1e-12);
        }
    }
}

TEST(GeodesicLines, CrossingsCountFromTheFirstVertexAhead) {
    // From a northern vertex the line falls symmetrically both ways; the crossing of a meridian
    // within half a turn of the vertex is the point of the line at that longitude offset, and the
    // parallel is crossed first ahead, then (index 1) at the mirror image, then a cycle later.
    for (const double alpha : {kPi / 2, -kPi / 2}) {
        const Spherical vertex(0.7, 0.4, 0.0);
        const auto line = IGeodesic::FromAzimuth(vertex, alpha, 2, kWgs84);
        const double sense = alpha > 0 ? 1 : -1;
        EXPECT_NEAR(line->GetVertexLatitude(), 0.7, 1e-15);
        for (const double offset : {0.3, 1.2, 2.9}) {
            SCOPED_TRACE(testing::Message() << "azimuth " << alpha << " offset " << offset);
            const double s = Bisect(*line, 0, 4, [&](const Spherical& p) { return sense * Wrap(p.longitude - vertex.longitude) - offset; });
            const Spherical p = line->PointAtDistance(s);
            EXPECT_NEAR(line->LatitudeAtLongitude(vertex.longitude + sense * offset, 0), p.latitude, 1e-13);
            EXPECT_NEAR(line->LatitudeAtLongitude(vertex.longitude - sense * offset, 0), p.latitude, 1e-13);
        }
        const double cycle = line->DistanceAt(0.5);
        for (const double phi : {0.5, 0.0, -0.6}) {
            SCOPED_TRACE(testing::Message() << "azimuth " << alpha << " parallel " << phi);
            const double s = Bisect(*line, 0, cycle / 2, [&](const Spherical& p) { return p.latitude - phi; });
            const Spherical ahead = line->PointAtDistance(s), later = line->PointAtDistance(s + cycle);
            EXPECT_NEAR(Wrap(line->LongitudeAtLatitude(phi, 0) - ahead.longitude), 0, 1e-12);
            EXPECT_NEAR(Wrap(line->LongitudeAtLatitude(phi, 1) - (2 * vertex.longitude - ahead.longitude)), 0, 1e-12);
            EXPECT_NEAR(Wrap(line->LongitudeAtLatitude(phi, 2) - later.longitude), 0, 1e-12);
        }
        EXPECT_TRUE(std::isnan(line->LongitudeAtLatitude(0.71, 0)));
    }
}

TEST(GeodesicLines, LinesBetweenPointsHoldTogether) {
    std::mt19937_64 random(5);
    for (const double f : {1 / 298.257223563, 1 / 150.0, 0.1}) {
        const Moduli m = FromFlattening(f);
        for (int n = 0; n < 200; ++n) {
            const Spherical a = RandomPoint(random), b = RandomPoint(random);
            SCOPED_TRACE(testing::Message() << "f " << f << " from " << a.latitude << "," << a.longitude << " to "
                                            << b.latitude << "," << b.longitude);
            const auto line = IGeodesic::Between(a, b, m);
            const double length = line->DistanceAt(1);
            EXPECT_EQ(length, Geodesics::Distance(a, b, m));
            EXPECT_EQ(line->GetAzimuth(), Geodesics::Azimuth(a, b, m));
            EXPECT_LT(Separation(line->PointAtDistance(length), b), 2e-15);
            // The line's own fraction, latitude walk or not, leads to the end...
            EXPECT_LT(Separation(line->PointAt(1), b), 1e-7);
            // ...and the point at a fraction is the point at the distance of that fraction.
            double previous = 0, highest = 0, lowest = 0;
            for (int i = 1; i < 20; ++i) {
                const double t = i / 20.0, d = line->DistanceAt(t);
                EXPECT_GT(d, previous);
                previous = d;
                EXPECT_LT(Separation(line->PointAt(t), line->PointAtDistance(d)), 1e-14) << t;
            }
            // The extremes: the ends, or a vertex passed on the way (found by sampling, then by
            // a ternary search around the best sample).
            for (const double sign : {1.0, -1.0}) {
                int best = 0;
                double top = -2;
                for (int i = 0; i <= 400; ++i) {
                    const double phi = sign * line->PointAtDistance(length * i / 400).latitude;
                    if (phi > top) top = phi, best = i;
                }
                double lo = length * std::max(0, best - 1) / 400, hi = length * std::min(400, best + 1) / 400;
                for (int i = 0; i < 100; ++i) {
                    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                    if (sign * line->PointAtDistance(m1).latitude < sign * line->PointAtDistance(m2).latitude) lo = m1;
                    else hi = m2;
                }
                top = std::max(top, sign * line->PointAtDistance((lo + hi) / 2).latitude);
                (sign > 0 ? highest : lowest) = sign * top;
            }
            EXPECT_NEAR(line->GetMaxLatitude(), highest, 1e-12);
            EXPECT_NEAR(line->GetMinLatitude(), lowest, 1e-12);
        }
    }
}

TEST(GeodesicLines, NegativeDistances) {
    // The ellipsoid walks |d| forward, except along the equator and from a pole (mirrored azimuth).
    const auto line = IGeodesic::FromAzimuth(Spherical(0.3, 0.2, 0.0), 1.0, 1, kWgs84);
    const Spherical ahead = line->PointAtDistance(0.4), negative = line->PointAtDistance(-0.4);
    EXPECT_EQ(negative.latitude, ahead.latitude);
    EXPECT_EQ(negative.longitude, ahead.longitude);
    const auto equator = IGeodesic::FromAzimuth(Spherical(0.0, 0.2, 0.0), kPi / 2, 1, kWgs84);
    EXPECT_EQ(equator->PointAtDistance(-0.4).latitude, 0.0);
    EXPECT_NEAR(equator->PointAtDistance(-0.4).longitude, 0.2 - 0.4, 1e-16);
    const auto pole = IGeodesic::FromAzimuth(Spherical(kPi / 2, 0.2, 0.0), 1.0, 1, kWgs84);
    EXPECT_NEAR(pole->PointAtDistance(0.4).longitude, 1.0 - kPi, 1e-15);
    EXPECT_NEAR(pole->PointAtDistance(-0.4).longitude, kPi - 1.0, 1e-15);
    EXPECT_EQ(pole->PointAtDistance(-0.4).latitude, pole->PointAtDistance(0.4).latitude);
    // The sphere mirrors the azimuth.
    const auto circle = IGeodesic::FromAzimuth(Spherical(0.3, 0.2, 0.0), 1.0, 1, Moduli());
    EXPECT_LT(Separation(circle->PointAtDistance(-0.4), Geodesics::Destination(Spherical(0.3, 0.2, 0.0), 0.4, -1.0, Moduli())), 1e-16);
}

TEST(GeodesicLines, PolesNameTheMeridianByTheAzimuth) {
    for (const double pole : {kPi / 2, -kPi / 2}) {
        const Spherical start(pole, 1.3, 0.0), end(0.2, -2.0, 0.0);
        double d, az;
        Geodesics::Inverse(start, end, d, az, kWgs84);
        // From the north pole meridian α + π, from the south pole meridian α.
        EXPECT_NEAR(Wrap(az - (pole > 0 ? -2.0 - kPi : -2.0)), 0, 1e-15);
        EXPECT_LT(Separation(Geodesics::Destination(start, d, az, kWgs84), end), 1e-15);
        const auto line = IGeodesic::Between(start, end, kWgs84);
        EXPECT_LT(Separation(line->PointAtDistance(d), end), 1e-15);
        EXPECT_NEAR(Wrap(line->LongitudeAtLatitude(0.5, 0) - end.longitude), 0, 1e-15);
        EXPECT_TRUE(std::isnan(line->LatitudeAtLongitude(0.5, 0)));
        // Past the far pole the line comes back up the opposite meridian.
        const Spherical beyond = line->PointAtDistance(d + 2 * 1.5);
        EXPECT_NEAR(std::fabs(Wrap(beyond.longitude - end.longitude)), kPi, 1e-15);
    }
    // A meridian line crosses every parallel on its own meridian and no meridian.
    const auto meridian = IGeodesic::FromAzimuth(Spherical(0.2, 0.9, 0.0), 0.0, 1, kWgs84);
    EXPECT_EQ(meridian->LongitudeAtLatitude(0.5, 0), 0.9);
    EXPECT_TRUE(std::isnan(meridian->LatitudeAtLongitude(0.9, 0)));
}

TEST(GeodesicLines, EquatorialLinesCountCyclesByArc) {
    // Along the equator the latitude never moves, so a cycle is a whole turn of arc.
    const Spherical a(0.0, -1.0, 0.0), b(0.0, 1.5, 0.0);
    const auto line = IGeodesic::Between(a, b, kWgs84);
    EXPECT_EQ(line->DistanceAt(1), 2.5);
    EXPECT_NEAR(line->GetCycles(), 2.5 / (2 * kPi * (1 - 1 / 298.257223563)), 1e-15);
    const Spherical mid = line->PointAt(0.5);
    EXPECT_EQ(mid.latitude, 0.0);
    EXPECT_NEAR(mid.longitude, 0.25, 1e-15);
    EXPECT_NEAR(line->DistanceAt(0.5), 1.25, 1e-15);
    EXPECT_EQ(line->LatitudeAtLongitude(0.3, 0), 0.0);
}

TEST(GeodesicLines, FractionsOutsideTheLineThrow) {
    const auto line = IGeodesic::Between(Spherical(0.1, 0.0, 0.0), Spherical(0.5, 1.0, 0.0), kWgs84);
    try {
        line->DistanceAt(1.5);
        ADD_FAILURE() << "no exception";
    } catch (const IntRangeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
    try {
        line->DistanceAt(-0.5);
        ADD_FAILURE() << "no exception";
    } catch (const IntRangeError& e) {
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(GeodesicLines, InvalidInputGivesNaNAndValidInputNever) {
    const Spherical good(0.3, 0.2, 0.0);
    double d = 0, az = 0;
    for (const Spherical bad : {Spherical(1.6, 0.0, 0.0), Spherical(kNaN, 0.0, 0.0), Spherical(0.1, kNaN, 0.0),
                                Spherical(0.1, std::numeric_limits<double>::infinity(), 0.0)}) {
        Geodesics::Inverse(good, bad, d, az, kWgs84);
        EXPECT_TRUE(std::isnan(d));
        Geodesics::Inverse(bad, good, d, az, kWgs84);
        EXPECT_TRUE(std::isnan(d));
        EXPECT_TRUE(std::isnan(Geodesics::Destination(bad, 0.5, 0.1, kWgs84).latitude));
    }
    EXPECT_TRUE(std::isnan(Geodesics::Destination(good, kNaN, 0.1, kWgs84).latitude));
    EXPECT_TRUE(std::isnan(Geodesics::Destination(good, 0.5, kNaN, kWgs84).latitude));
    // Any finite longitude: far outside one turn it is the same place.
    Geodesics::Inverse(good, Spherical(-0.4, 1e6 + 0.5, 0.0), d, az, kWgs84);
    double d2, az2;
    Geodesics::Inverse(good, Spherical(-0.4, std::remainder(1e6 + 0.5, 2 * kPi), 0.0), d2, az2, kWgs84);
    EXPECT_EQ(d, d2);
    EXPECT_FALSE(std::isnan(Geodesics::Distance(good, Spherical(0.1, 1e300, 0.0), kWgs84)));
    // Any finite distance.
    for (const double distance : {1e7, -1e7, 1e300}) {
        EXPECT_FALSE(std::isnan(Geodesics::Destination(good, distance, 0.4, kWgs84).latitude)) << distance;
        EXPECT_FALSE(std::isnan(Geodesics::Destination(good, distance, 0.4, Moduli()).latitude)) << distance;
    }
    // The degenerate pair the two-argument Moduli lets through has no surface.
    Geodesics::Inverse(good, Spherical(0.1, 0.3, 0.0), d, az, Moduli(1.0, 0.0));
    EXPECT_TRUE(std::isnan(d));
    // Every eccentricity the one-argument Moduli takes: no NaN, and the line reaches its end.
    std::mt19937_64 random(9);
    for (const double e : {1e-9, 0.3, 0.8, 0.95, 0.99, 0.999999}) {
        const Moduli m(e);
        for (int n = 0; n < 300; ++n) {
            const Spherical a = RandomPoint(random), b = RandomPoint(random);
            Geodesics::Inverse(a, b, d, az, m);
            ASSERT_FALSE(std::isnan(d) || std::isnan(az)) << e;
            const Spherical c = Geodesics::Destination(a, d, az, m);
            ASSERT_FALSE(std::isnan(c.latitude) || std::isnan(c.longitude)) << e;
            if (e <= 0.95) {
                EXPECT_LT(Separation(c, b), 1e-12) << e << " " << n;
            }
        }
    }
}

// Where both hold, the integrals sampled for a large flattening are the series.
TEST(GeodesicLines, SampledIntegralsAreTheSeries) {
    using namespace geodesy_detail;
    const GeodesicEllipsoid series(FromFlattening(1 / 150.0));
    GeodesicEllipsoid sampled = series;
    sampled.sampled = true;
    sampled.terms = 12;
    for (const double cosAlpha0 : {0.0, 0.1, 0.5, 0.9, 1.0}) {
        LineIntegrals a, b;
        const unsigned all = LineIntegrals::kDistance | LineIntegrals::kReverse | LineIntegrals::kReduced | LineIntegrals::kLongitude;
        a.Set(series, cosAlpha0, all);
        b.Set(sampled, cosAlpha0, all);
        SCOPED_TRACE(cosAlpha0);
        // To rounding; the longitude series (its terms are scaled by f) to its truncation.
        EXPECT_NEAR(a.a1m1, b.a1m1, 1e-17);
        EXPECT_NEAR(a.a2, b.a2, 2.3e-16);
        EXPECT_NEAR(a.a3, b.a3, 2.3e-16);
        for (int l = 1; l <= kSeriesOrder; ++l) {
            EXPECT_NEAR(a.c1[l], b.c1[l], 1e-17) << l;
            EXPECT_NEAR(a.c12[l], b.c12[l], 1e-17) << l;
            EXPECT_NEAR(a.c3[l], b.c3[l], 1e-16) << l;
        }
        // Sampled lines invert the distance integral by Newton; the series by its reversion.
        for (const double tau : {0.1, 1.0, 2.5, -4.0}) {
            EXPECT_NEAR(a.SigmaFromTau(tau, std::sin(tau), std::cos(tau)), b.SigmaFromTau(tau, std::sin(tau), std::cos(tau)), 1e-15);
        }
    }
}

// Ellipsoids from f = 1/50 to 0.7 against solutions by quadrature (data/make_flattened.py): to a
// few units of rounding, as on the Earth.
TEST(GeodesicLines, FlattenedEllipsoidsAgreeWithQuadrature) {
    int count = 0;
    for (const std::string& line : ReferenceTable::Lines(std::string(LUM_TEST_DATA_DIR) + "/flattened.csv")) {
        const std::vector<double> v = ReferenceTable::Numbers(ReferenceTable::Split(line), 1);
        SCOPED_TRACE(line);
        const Moduli m = FromFlattening(v[0]);
        const Spherical p1(v[1] * kDeg, v[2] * kDeg, 0.0);
        if (line[0] == 'D') {
            const Spherical p = Geodesics::Destination(p1, v[4], v[3] * kDeg, m);
            EXPECT_LT(Separation(p, Spherical(v[5] * kDeg, v[6] * kDeg, 0.0)), 4e-15);
        } else {
            double d, az;
            Geodesics::Inverse(p1, Spherical(v[3] * kDeg, v[4] * kDeg, 0.0), d, az, m);
            EXPECT_NEAR(d, v[5], 1e-15);
            EXPECT_NEAR(Wrap(az - v[6] * kDeg), 0, 5e-15);
        }
        ++count;
    }
    EXPECT_EQ(count, 64);
}

}  // namespace
