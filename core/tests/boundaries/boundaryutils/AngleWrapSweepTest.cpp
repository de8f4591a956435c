// Angle wrapping against exact reduction (data/make_angle_wrap.py, mpmath at 2400 bits): the
// wraps into one turn are exact at every magnitude, the wrap around a reference and the middle
// of a longitude span are right to their last place or two, and every finite angle lands in range.

#include "boundaries/boundaryutils/BoundaryXML.h"
#include "numerics/curves/AngleAround.h"
#include "runtime/angles/Angle.h"

#include "ReferenceTable.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A cell as written by float.hex() (subnormals included, which std::stod refuses).
double Cell(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Units in the last place of `scale` that x and y lie apart.
double UlpsApart(double x, double y, double scale) {
    const double ulp = std::nextafter(std::fabs(scale), HUGE_VAL) - std::fabs(scale);
    return std::fabs(x - y) / ulp;
}

// What a sweep shows: rows per kind and the largest errors, in units of the last place of the
// value's scale (the larger of the angle and the reference for the wrap around it, a turn for
// the middle of a span).
struct Figures {
    int rows[4] = {0, 0, 0, 0};
    double aroundUlps = 0, midUlps = 0;
};

Figures CheckRows(const std::vector<ReferenceTable::Cells>& rows) {
    Figures figures;
    for (const ReferenceTable::Cells& row : rows) {
        const std::string& kind = row[0];
        const double x = Cell(row[1]), y = Cell(row[2]);
        if (kind == "R" || kind == "D") {
            const bool radians = kind == "R";
            const double got = radians ? Angle::NormalizedRadians(x) : Angle::NormalizedDegrees(x);
            const double half = radians ? lum::kPi : 180;
            ++figures.rows[radians ? 0 : 1];
            EXPECT_EQ(got, y) << kind << " " << row[1];
            EXPECT_EQ(std::signbit(got), std::signbit(y)) << kind << " " << row[1];
            EXPECT_TRUE(got >= -half && got <= half) << kind << " " << row[1];
        } else if (kind == "A") {
            const double expected = Cell(row[3]);
            double got = x;
            Angle::NormalizeAround(got, y);
            ++figures.rows[2];
            const double scale = std::max({std::fabs(x), std::fabs(y), lum::kTwoPi});
            // Within rounding of an end of the turn, where the angle itself is that uncertain,
            // either end will do: then a whole turn apart from the exact answer is right too.
            const double tolerance = 2 * (std::nextafter(scale, HUGE_VAL) - scale);
            const bool atAnEnd = std::fabs(expected - (y - lum::kPi)) <= tolerance ||
                                 std::fabs(expected - (y + lum::kPi)) <= tolerance;
            const double turns = atAnEnd ? std::nearbyint((got - expected) * lum::kOneOverTwoPi) : 0;
            const double ulps = UlpsApart(got - turns * lum::kTwoPi, expected, scale);
            figures.aroundUlps = std::max(figures.aroundUlps, ulps);
            EXPECT_LE(ulps, 2) << "A " << row[1] << " " << row[2] << " got " << got;
            EXPECT_LE(std::fabs(turns), 1) << "A " << row[1] << " " << row[2] << " got " << got;
            EXPECT_TRUE(got >= y - lum::kPi && got <= y + lum::kPi) << "A " << row[1] << " " << row[2];
        } else if (kind == "M") {
            const double expected = Cell(row[3]);
            const double got = MidLongitudeDegrees(x, y);
            ++figures.rows[3];
            // 180 and -180 are one meridian.
            const double apart = std::fabs(Angle::NormalizedDegrees(got - expected));
            const double ulps = apart / (std::nextafter(360.0, 1e3) - 360);
            figures.midUlps = std::max(figures.midUlps, ulps);
            EXPECT_LE(ulps, 2) << "M " << row[1] << " " << row[2] << " got " << got;
            EXPECT_TRUE(got >= -180 && got <= 180) << "M " << row[1] << " " << row[2];
        } else {
            ADD_FAILURE() << "unknown row kind " << kind;
        }
    }
    return figures;
}

void Print(const Figures& f) {
    std::printf("radians %d, degrees %d (exact); around a reference %d, largest error %.2f ulp; "
                "middles of spans %d, largest error %.2f ulp of 360\n",
                f.rows[0], f.rows[1], f.rows[2], f.aroundUlps, f.rows[3], f.midUlps);
}

TEST(AngleWrapSweep, ExactReductionAtEveryMagnitude) {
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/angle-wrap.csv");
    ASSERT_GT(rows.size(), 1000u);
    const Figures figures = CheckRows(rows);
    for (const int count : figures.rows) EXPECT_GT(count, 300);
    Print(figures);
}

// Run by data/run-angle-sweep.sh, with LUM_ANGLE_SWEEP naming the folder of angle-wrap-full.csv.
TEST(AngleWrapSweep, DISABLED_WholeSet) {
    const char* folder = std::getenv("LUM_ANGLE_SWEEP");
    ASSERT_NE(folder, nullptr) << "LUM_ANGLE_SWEEP names the folder that make_angle_wrap.py --full wrote";
    const auto rows = ReferenceTable::Read(std::string(folder) + "/angle-wrap-full.csv");
    ASSERT_GT(rows.size(), 100000u);
    Print(CheckRows(rows));
}

}  // namespace
