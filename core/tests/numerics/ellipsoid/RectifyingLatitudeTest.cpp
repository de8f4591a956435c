#include "numerics/ellipsoid/RectifyingLatitude.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kHalfPi = std::numbers::pi / 2;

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

TEST(RectifyingLatitude, OnTheSphereIsTheLatitudeItself) {
    const RectifyingLatitude r(Moduli(0.0, 1.0));
    EXPECT_DOUBLE_EQ(r.QuarterMeridian(), kHalfPi);
    for (const double phi : {-1.5, -0.3, 0.0, 0.2, 1.1}) {
        EXPECT_NEAR(r.To(phi), phi, 1e-16);
        EXPECT_NEAR(r.Inverse(phi), phi, 1e-15);
    }
}

}  // namespace
