#include "numerics/ellipsoid/RectifyingLatitude.h"

#include "ReferenceTable.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = lum::kRadiansPerDegree;
using lum::kHalfPi;

Moduli ModuliOf(double f) {
    if (f == 0) return Moduli(0.0, 1.0);
    return Moduli(std::sqrt(f * (2 - f)), 1 - f);
}

struct ArcCase {
    double f = 0, latitude = 0, arc = 0, quarter = 0;
};

std::vector<ArcCase> LoadArcs() {
    std::vector<ArcCase> cases;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/meridian_arc.csv")) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        cases.push_back({v.at(0), v.at(1), v.at(2), v.at(3)});
    }
    return cases;
}

TEST(RectifyingLatitude, MeridianArcAndQuarterMeridianAgreeWithHighPrecision) {
    const std::vector<ArcCase> cases = LoadArcs();
    ASSERT_GE(cases.size(), 40u);
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "f " << c.f << " latitude " << c.latitude);
        const RectifyingLatitude r(ModuliOf(c.f));
        EXPECT_NEAR(r.QuarterMeridian(), c.quarter, 4e-16);
        // Relative for the tiny arc next to the equator (1e-9° gives 1e-11), absolute elsewhere.
        const double tolerance = std::fabs(c.arc) < 1e-6 ? 1e-15 * std::fabs(c.arc) : 1e-15;
        EXPECT_NEAR(r.MeridianArc(c.latitude * kDeg), c.arc, tolerance);
        // The rectifying latitude maps the quarter meridian onto π/2.
        EXPECT_NEAR(r.To(c.latitude * kDeg), c.arc / c.quarter * kHalfPi, 1e-15);
    }
}

TEST(RectifyingLatitude, InverseUndoesToEverywhereIncludingThePoles) {
    for (const double f : {0.0, 1 / 298.257223563, 1 / 150.0, 1 / 3.0}) {
        SCOPED_TRACE(f);
        const RectifyingLatitude r(ModuliOf(f));
        for (double degrees = -90; degrees <= 90; degrees += 7.5) {
            const double phi = degrees * kDeg;
            EXPECT_NEAR(r.Inverse(r.To(phi)), phi, 1e-14) << degrees;
        }
        EXPECT_NEAR(r.Inverse(kHalfPi), kHalfPi, 1e-15);
        EXPECT_NEAR(r.Inverse(-kHalfPi), -kHalfPi, 1e-15);
        EXPECT_EQ(r.Inverse(0), 0);
        // Next to the equator the result keeps its relative accuracy.
        EXPECT_NEAR(r.Inverse(r.To(1e-10)), 1e-10, 1e-20);
        EXPECT_TRUE(std::isnan(r.Inverse(std::numeric_limits<double>::quiet_NaN())));
        // The meridian arc read back as a latitude.
        EXPECT_NEAR(r.FromMeridianArc(r.MeridianArc(0.7)), 0.7, 1e-14);
    }
}

TEST(RectifyingLatitude, NextToTheEquatorItIsKPrimeSquaredTimesTheLatitude) {
    // Down through the subnormal numbers the arc keeps its sign and its order (the difference of
    // the integral and the correction term lost both there).
    for (const double f : {1 / 298.257223563, 0.5}) {
        const RectifyingLatitude r(ModuliOf(f));
        const double slope = (1 - f) * (1 - f) * kHalfPi / r.QuarterMeridian();
        double previous = 0;
        for (const double phi : {std::numeric_limits<double>::denorm_min(), 4e-320, 1e-310,
                                 std::numeric_limits<double>::min(), 1e-300, 1e-160, 1e-150, 1e-20}) {
            const double mu = r.To(phi);
            const double tolerance = 4 * std::numeric_limits<double>::denorm_min() + 2e-15 * slope * phi;
            EXPECT_NEAR(mu, slope * phi, tolerance) << phi;
            EXPECT_NEAR(r.To(-phi), -slope * phi, tolerance) << phi;
            EXPECT_GE(mu, previous) << phi;
            previous = mu;
        }
    }
}

TEST(RectifyingLatitude, OnTheSphereIsTheLatitudeItself) {
    const RectifyingLatitude r(Moduli(0.0, 1.0));
    EXPECT_DOUBLE_EQ(r.QuarterMeridian(), kHalfPi);
    for (const double phi : {-1.5, -0.3, 0.0, 0.2, 1.1}) {
        EXPECT_NEAR(r.To(phi), phi, 1e-16);
        EXPECT_NEAR(r.Inverse(phi), phi, 1e-15);
    }
}

// The series is the start of From's search; what it leaves is the first term it drops, which
// peaks at 6.9 n⁵ (n the third flattening) near 45°, above the rounding of its evaluation.
TEST(RectifyingLatitude, SeriesFromIsWithinItsFifthOrderTermOfFrom) {
    for (const double f : {0.0, 1e-3, 1 / 298.257223563, 1 / 150.0, 0.01, 0.1, 0.5}) {
        SCOPED_TRACE(f);
        const RectifyingLatitude r(ModuliOf(f));
        const double n5 = std::pow(f / (2 - f), 5);
        const double allowed = 7 * n5 + 1e-15;
        double worst = 0;
        for (int i = -20000; i <= 20000; ++i) {
            const double mu = i * (kHalfPi / 20000);
            const double series = r.SeriesFrom(mu), error = std::fabs(series - r.From(mu));
            ASSERT_LE(error, allowed) << mu;
            ASSERT_LE(std::fabs(series), kHalfPi) << mu;
            worst = std::fmax(worst, error);
        }
        // The dropped term is really there: the series is of the fourth order, no more.
        if (f >= 1 / 150.0) {
            EXPECT_GT(worst, 5 * n5);
        }
        EXPECT_EQ(r.SeriesFrom(0.0), 0.0);
        EXPECT_EQ(r.SeriesFrom(kHalfPi), kHalfPi);
        EXPECT_EQ(r.SeriesFrom(-kHalfPi), -kHalfPi);
        // Next to the equator the latitude is the rectifying one over the slope there, to the last
        // digits; the series' slope there is off by the slope of its dropped terms (from 13 n^5
        // on the Earth to 22 n^5 at f = 0.5, where the later terms add up).
        const double linear = 1e-300 / r.Slope(0.0);
        EXPECT_NEAR(r.From(1e-300), linear, 4e-16 * linear);
        EXPECT_NEAR(r.SeriesFrom(1e-300), r.From(1e-300), 25 * n5 * linear + 1e-315);
        EXPECT_TRUE(std::isnan(r.SeriesFrom(std::numeric_limits<double>::quiet_NaN())));
    }
}

// dμ/dφ in closed form against a five-point central difference of To, and at the equator and the
// poles against π/(2M) k'² and π/(2M) / k'.
TEST(RectifyingLatitude, SlopeIsTheDerivativeOfTo) {
    for (const double f : {0.0, 1e-3, 1 / 298.257223563, 1 / 150.0, 0.1, 0.5, 0.9}) {
        SCOPED_TRACE(f);
        const Moduli moduli = ModuliOf(f);
        const RectifyingLatitude r(moduli);
        const double h = 0x1p-12;
        // The difference holds 11 digits; at f = 0.9 To itself holds fewer.
        const double tolerance = f < 0.9 ? 1e-11 : 2e-10;
        for (int i = -200; i <= 200; ++i) {
            const double phi = i * ((kHalfPi - 2 * h) / 200);
            const double difference = (r.To(phi - 2 * h) - 8 * r.To(phi - h) + 8 * r.To(phi + h) - r.To(phi + 2 * h)) / (12 * h);
            ASSERT_NEAR(r.Slope(phi), difference, tolerance * difference) << phi;
        }
        const double k = moduli.GetKPrime(), scale = kHalfPi / r.QuarterMeridian();
        EXPECT_NEAR(r.Slope(0.0), scale * k * k, 1e-15);
        EXPECT_NEAR(r.Slope(kHalfPi), scale / k, 1e-15 * scale / k);
        EXPECT_NEAR(r.Slope(-kHalfPi), scale / k, 1e-15 * scale / k);
        EXPECT_TRUE(std::isnan(r.Slope(std::numeric_limits<double>::quiet_NaN())));
    }
}

}  // namespace
