// The parts' shared pieces: the source pixel that holds an exact source position.

#include "rasterreprojection/parts/ReprojectionParts.h"

#include "runtime/angles/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Away from the far edge the index is RoundHalfEven's, whatever the position: ties to even,
// sums with a half that round onto a whole number taken as ties as it takes them, negative
// positions, huge ones and NaN.
TEST(SourcePixelIndex, IsRoundHalfEvenAwayFromTheFarEdge) {
    constexpr std::uint32_t kCount = 21600;
    const double cases[] = {0.0, -0.0, 0.5, 1.5, 2.5, 3.5, 7.25, 2.4999999, 2.5000001, 10800.5, 10801.5, 0x1p52 - 0.5, 0x1p52, 0x1p53 + 2,
                            -0.4, -0.5, -0.6, -1.5, -2.5, -1e300, 1e300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double s : cases)
        for (const double t : {std::nextafter(s, -1e308), s, std::nextafter(s, 1e308)})
            EXPECT_EQ(Reprojection::SourcePixelIndex(t, kCount), Math::RoundHalfEven(t)) << t;
    for (int quarter = 0; quarter < 4 * static_cast<int>(kCount - 1); ++quarter) {
        const double s = quarter / 4.0;
        for (const double t : {std::nextafter(s, -1.0), s, std::nextafter(s, 1e9)})
            ASSERT_EQ(Reprojection::SourcePixelIndex(t, kCount), Math::RoundHalfEven(t)) << t;
    }
}

TEST(SourcePixelIndex, KeepsThePositionOnTheFarEdgeOnTheLastPixel) {
    constexpr std::uint32_t kCount = 10;
    const struct {
        double s;
        std::int64_t index;
    } cases[] = {{9.4999, 9}, {9.5, 9}, {std::nextafter(9.5, 10.0), 10}, {9.75, 10}, {10.2, 10}, {10.5, 10}, {12.5, 12}};
    for (const auto& c : cases) EXPECT_EQ(Reprojection::SourcePixelIndex(c.s, kCount), c.index) << c.s;
}

}  // namespace
