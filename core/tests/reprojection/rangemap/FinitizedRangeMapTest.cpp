// The finitized range map: a whole range fitted into a fixed square, the infinite squeezed into a
// ring, for the range-state display and as the survey of the free maps.

#include "RangeMapTestSupport.h"

#include "reprojection/rangemap/FinitizedRangeMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace IRangeMap;
using namespace RangeMapTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<FinitizedRangeMap> PlateCarreeSurvey(std::uint32_t n = 402) {
    const auto projection = Make(Subjects()[0], true, false);
    return std::make_shared<FinitizedRangeMap>(projection, projection, nullptr, n);
}

TEST(FinitizedRangeMap, FitTestRescalesToNinetyFivePercentOfK) {
    // n = 402: k = 100. A box from (-a, a) to (a, -a) at scale 1 has the squared half-diagonal 2a^2.
    const double k2 = 10000;
    struct Row {
        double halfDiagonalSquared;
        bool large;
        bool holds;
    };
    const Row rows[] = {
        {12000, true, true},  {10000.5, true, true}, {10000, true, false}, {9000, true, false},
        {8100, true, false},  {8099, true, true},    {4.9, false, true},   {5, false, false},
        {4.9, true, true},    {12000, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.halfDiagonalSquared) + (r.large ? " large" : " small"));
        const double a = std::sqrt(r.halfDiagonalSquared / 2);
        double scale = 1;
        Vector2 centre(7, 7);
        const Vector2 shift(3, -2);  // the box's midpoint
        EXPECT_EQ(FinitizedRangeMap::FitTest(Vector2(-a, a) + shift, Vector2(a, -a) + shift, k2, r.large, scale, centre), r.holds);
        if (r.holds) {
            EXPECT_NEAR(scale, 0.95 * std::sqrt(k2 / r.halfDiagonalSquared), 1e-12);
            EXPECT_EQ(centre, shift);
        } else {
            EXPECT_EQ(scale, 1);
            EXPECT_EQ(centre, Vector2(7, 7));
        }
    }
    // A box the scale makes infinite never holds; a NaN box is error 3.
    double scale = 1;
    Vector2 centre(0, 0);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(FinitizedRangeMap::FitTest(Vector2(-inf, 1), Vector2(1, -1), k2, true, scale, centre));
    try {
        FinitizedRangeMap::FitTest(Vector2(kNaN, 1), Vector2(1, -1), k2, true, scale, centre);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), 3);
        EXPECT_STREQ(e.what(), "IRangeMapError: Can't find map interior");
    }
}

TEST(FinitizedRangeMap, CompressionPutsInfinityOnTwiceK) {
    const auto map = PlateCarreeSurvey();
    // k = 100: a point at radius 3k lands at 2k - k/3 and comes back; inside k nothing moves.
    const Vector2 far = map->Compress(Vector2(0, 300));
    EXPECT_NEAR(far.y, 200 - 100.0 / 3, 1e-12);
    EXPECT_EQ(far.x, 0);
    EXPECT_NEAR(map->Decompress(far).y, 300, 1e-9);
    const Vector2 diagonal = map->Compress(Vector2(150, -150));
    EXPECT_NEAR(diagonal.Length(), 200 - 10000 / (150 * std::sqrt(2)), 1e-12);
    EXPECT_NEAR((map->Decompress(diagonal) - Vector2(150, -150)).Length(), 0, 1e-9);
    EXPECT_EQ(map->Compress(Vector2(60, 80)), Vector2(60, 80));
    EXPECT_EQ(map->Decompress(Vector2(60, 80)), Vector2(60, 80));
    EXPECT_TRUE(std::isinf(map->Decompress(Vector2(0, 200)).y));
    EXPECT_TRUE(std::isinf(map->Decompress(Vector2(0, 250)).y));  // beyond 2k: clamped, infinite
}

TEST(FinitizedRangeMap, PlateCarreeFillsItsSquare) {
    const auto map = PlateCarreeSurvey();
    EXPECT_EQ(map->Size(), 402u);
    EXPECT_EQ(map->Width(), 402u);
    EXPECT_EQ(map->Height(), 402u);
    EXPECT_EQ(map->PixelWidth(), 1);
    EXPECT_EQ(map->PixelHeight(), -1);
    int top, left, bottom, right;
    map->GetInsets(top, left, bottom, right);
    EXPECT_EQ(top + left + bottom + right, 4);

    // After the fitting the range's half-diagonal lies between 0.9 k and k in the normalised
    // plane, and its midpoint, the centre, at the grid's centre, between columns and rows 200
    // and 201.
    const GraphicsMatrix toNormal = map->GetMatrix(0, false);
    const Vector2 p = map->RangeTopLeft() * toNormal, q = map->RangeBottomRight() * toNormal;
    const double b = (p - q).LengthSquared() / 4;
    EXPECT_GE(b, 8100);
    EXPECT_LE(b, 10000);
    EXPECT_NEAR((map->PlaneToPixel((map->RangeTopLeft() + map->RangeBottomRight()) * 0.5) - Vector2(200.5, 200.5)).Length(), 0,
                1e-9);
    // The range box spans plate carree's outline, boundary pixels 1.5 pixels out included.
    EXPECT_LT(map->RangeTopLeft().x, -3.14159);
    EXPECT_GT(map->RangeTopLeft().y, 1.5708);
    EXPECT_EQ(map->Classify(201, 201), kInterior);

    // The codes: 0 at and beyond the circle of radius 2k, whatever the pixel is.
    std::vector<std::uint8_t> codes;
    map->GetCodes(codes);
    ASSERT_EQ(codes.size(), 402u * 402u);
    int zero = 0, interior = 0, boundary = 0;
    for (std::uint32_t row = 0; row < 402; ++row)
        for (std::uint32_t column = 0; column < 402; ++column) {
            const std::uint8_t code = codes[row * 402 + column];
            const double r = (Vector2(column, row) * map->GetMatrix(2, true)).Length();
            if (r >= 200) {
                EXPECT_EQ(code, 0) << column << ", " << row;
            } else if (r <= 100) {
                EXPECT_EQ(code, map->Classify(column, row)) << column << ", " << row;
            }
            zero += code == 0, interior += code == kInterior, boundary += code == kBoundary;
        }
    EXPECT_EQ(codes[0], 0);
    EXPECT_GT(interior, 10000);
    EXPECT_GT(boundary, 100);

    // IFinitized's pixel points: the compression keeps every finite point on the grid, far ones
    // in its outermost pixels; what falls off (NaN, infinity) gives column 0, not a negative one.
    int column = -1, row = -1;
    map->PlaneToPixel(Vector2(-1e6, 0), column, row);
    EXPECT_EQ(column, 1);
    EXPECT_NEAR(row, 201, 1);
    map->PlaneToPixel(Vector2(-std::numeric_limits<double>::infinity(), 0), column, row);
    EXPECT_EQ(column, 0);
    map->PlaneToPixel(map->PixelToPlane(120u, 300u), column, row);
    EXPECT_EQ(column, 120);
    EXPECT_EQ(row, 300);
}

TEST(FinitizedRangeMap, RangeStatesWithoutACropAreFinitized) {
    const auto projection = Make(Subjects()[1], true, false);  // Mercator, its poles cut
    const auto map = IRangeMap::RangeMap::MakeForRangeState(projection, projection, nullptr, 100, Rect2(kNaN, 1, 2, -1));
    const auto finitized = std::dynamic_pointer_cast<FinitizedRangeMap>(map);
    ASSERT_TRUE(finitized);
    EXPECT_EQ(finitized->Size(), 100u);
    // Mercator is four times taller than wide: its box is fitted by its height.
    const double height = finitized->RangeTopLeft().y - finitized->RangeBottomRight().y;
    EXPECT_GT(height, 2 * 14.5);
    EXPECT_LT(height, 2 * 14.5 + 3);
    EXPECT_EQ(map->Classify(50, 50), kInterior);
    EXPECT_EQ(map->Classify(0, 50), kExterior);
}

}  // namespace
