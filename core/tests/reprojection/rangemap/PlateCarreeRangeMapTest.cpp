// The closed-form range map of a plate carree image, made through its factory.

#include "reprojection/rangemap/PlateCarreeRangeMap.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace PlateCarreeRangeMapTestFile {
namespace {

using namespace IRangeMap;

using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<PlateCarreeRangeMap> Make(double north, double west, double south, double east, const GraphicsMatrix& m) {
    return std::dynamic_pointer_cast<PlateCarreeRangeMap>(IRangeMap::RangeMap::MakeForPlateCarree(north, west, south, east, m));
}

GraphicsMatrix Scale(double sx, double sy) { return GraphicsMatrix(sx, 0, 0, sy, 0, 0); }

TEST(PlateCarreeRangeMap, WorkedExamples) {
    struct Row {
        const char* name;
        double north, west, south, east;  // degrees
        double sx, sy;                    // pixels a radian
        double centralLongitude;          // degrees
        double x0, x1;                    // map plane
        std::uint32_t width, height;
    };
    const double s3600 = 3600 / (2 * kPi), s3601 = 3601 / (2 * kPi), s10 = 10 / kDegree;
    const Row rows[] = {
        {"the whole world in 3600 x 1800", 90, -180, -90, 180, s3600, 1800 / kPi, 0, -1800, 1800, 3600, 1800},
        // x0 = -1800.5: the left edge is -1801 and the right 1801.
        {"3601 columns", 90, -180, -90, 180, s3601, 1800 / kPi, 0, -1800.5, 1800.5, 3602, 1800},
        // Across the antimeridian: east becomes 190, the central longitude -10 and x runs from
        // -180 to -160 degrees.
        {"across the antimeridian", 10, 170, -10, -170, s10, s10, -10, -1800, -1600, 200, 200},
        {"a hemisphere", 90, -90, -90, 90, s10, s10, 90, -1800, 0, 1800, 1800},
        // West equal to east is the whole turn from any meridian, not an empty span; the turn
        // from 90 E ends at x = +pi although pi + 3 pi/2 - pi/2 wraps to -pi.
        {"the world from 90 E", 90, 90, -90, 90, s3600, 1800 / kPi, -90, -1800, 1800, 3600, 1800},
        {"the world from 1 W", 90, -1, -90, -1, s3600, 1800 / kPi, 179, -1800, 1800, 3600, 1800},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto map = Make(r.north * kDegree, r.west * kDegree, r.south * kDegree, r.east * kDegree, Scale(r.sx, r.sy));
        ASSERT_TRUE(map);
        EXPECT_NEAR(map->CentralLongitude(), r.centralLongitude * kDegree, 1e-12);
        EXPECT_NEAR(map->TopLeftCorner().x, r.x0, 1e-9);
        EXPECT_NEAR(map->BottomRightCorner().x, r.x1, 1e-9);
        EXPECT_EQ(map->Width(), r.width);
        EXPECT_EQ(map->Height(), r.height);
        int top = -1, left = -1, bottom = -1, right = -1;
        map->GetInsets(top, left, bottom, right);
        EXPECT_EQ(top + left + bottom + right, 0);
        EXPECT_EQ(map->PixelWidth(), 1.0);
        EXPECT_EQ(map->PixelHeight(), 1.0);
    }
    // Whole pixels: every coverage 1. With 3601 columns the first and the last are half covered.
    const auto whole = Make(kPi / 2, -kPi, -kPi / 2, kPi, Scale(s3600, 1800 / kPi));
    for (std::uint32_t column : {0u, 1u, 1799u, 3599u})
        for (std::uint32_t row : {0u, 900u, 1799u}) EXPECT_EQ(whole->Coverage(column, row), 1.0);
    const auto odd = Make(kPi / 2, -kPi, -kPi / 2, kPi, Scale(s3601, 1800 / kPi));
    EXPECT_NEAR(odd->Coverage(0u, 900u), 0.5, 1e-9);
    EXPECT_NEAR(odd->Coverage(3601u, 900u), 0.5, 1e-9);
    EXPECT_EQ(odd->Coverage(1u, 900u), 1.0);
    EXPECT_EQ(odd->Coverage(3602u, 900u), 0.0);
    // The pixel grid's matrices name the same cells as the coverages, also when the rectangle's
    // edge falls inside the first column.
    for (const std::uint32_t column : {0u, 1u, 3600u, 3601u}) {
        const Vector2 centre = Vector2(column, 900) * odd->GetMatrix(2, true);
        EXPECT_EQ(odd->Coverage(centre), odd->Coverage(column, 900u)) << column;
        const Vector2 back = centre * odd->GetMatrix(2, false);
        EXPECT_NEAR(back.x, column, 1e-9);
    }
}

TEST(PlateCarreeRangeMap, EdgesARoundingErrorFromAWholePixelLandOnIt) {
    // The rectangle from -100.0000000001 to 100.0000000001 pixels: 200 pixels, not 202.
    const double s = 100.0000000001 / kPi;
    const auto map = Make(kPi / 2, -kPi, -kPi / 2, kPi, Scale(s, s));
    EXPECT_EQ(map->Width(), 200u);
    EXPECT_EQ(map->LeftX(), -99.5);
    EXPECT_EQ(map->Height(), 100u);
}

TEST(PlateCarreeRangeMap, PointsPixelsAndCoverages) {
    // 5.4 x 3.3 pixels with fractional edges: x from -2.7 to 2.7, y from -1.65 to 1.65.
    const double sx = 2.7 / kPi, sy = 1.65 / (kPi / 2);
    const auto map = Make(kPi / 2, -kPi, -kPi / 2, kPi, Scale(sx, sy));
    ASSERT_EQ(map->Width(), 6u);   // -3 .. 3
    ASSERT_EQ(map->Height(), 4u);  // -2 .. 2
    auto context = map->NewContext();
    // Coverages: the corner pixel covers 0.7 x 0.65 of itself.
    EXPECT_NEAR(map->Coverage(0u, 0u), 0.7 * 0.65, 1e-12);
    EXPECT_NEAR(map->Coverage(5u, 3u), 0.7 * 0.65, 1e-12);
    EXPECT_NEAR(map->Coverage(2u, 0u), 0.65, 1e-12);
    EXPECT_EQ(map->Coverage(2u, 1u), 1.0);
    EXPECT_EQ(map->Classify(2u, 1u), kInterior);
    EXPECT_EQ(map->Classify(0u, 1u), kBoundary);
    EXPECT_EQ(map->Classify(6u, 1u), kExterior);
    EXPECT_TRUE(map->IsBoundary(5u, 2u));
    EXPECT_FALSE(map->IsBoundary(4u, 2u));
    // For every pixel, the coverage at its point equals its own.
    for (std::uint32_t row = 0; row < 4; ++row)
        for (std::uint32_t column = 0; column < 6; ++column) {
            Vector2 point;
            EXPECT_TRUE(map->PixelToPoint(*context, column, row, point));
            EXPECT_NEAR(map->Coverage(point), map->Coverage(column, row), 1e-12) << column << ", " << row;
            int c = -1, r = -1;
            EXPECT_TRUE(map->PointToPixel(*context, point, c, r));
            EXPECT_EQ(c, int(column));
            EXPECT_EQ(r, int(row));
        }
    Vector2 point;
    EXPECT_FALSE(map->PixelToPoint(*context, 6, 0, point));
    // Exactly between two pixel centres: the even column.
    int c = -1, r = -1;
    EXPECT_TRUE(map->PointToPixel(*context, Vector2(map->LeftX() + 2.5, map->TopY()), c, r));
    EXPECT_EQ(c, 2);
    EXPECT_TRUE(map->PointToPixel(*context, Vector2(map->LeftX() + 3.5, map->TopY()), c, r));
    EXPECT_EQ(c, 4);
    EXPECT_FALSE(map->PointToPixel(*context, Vector2(map->LeftX() - 1, map->TopY()), c, r));
    EXPECT_EQ(c, -1);  // written all the same
    // Points: on the map within the pixel edges, inside the rectangle within its corners.
    EXPECT_EQ(map->Classify(Vector2(2.7, 0)), kInterior);
    EXPECT_EQ(map->Classify(Vector2(2.71, 0)), kExterior);
    EXPECT_EQ(map->Classify(Vector2(kNaN, 0)), kExterior);
    EXPECT_TRUE(map->IsOnMap(Vector2(2.9, 0)));
    EXPECT_FALSE(map->IsOnMap(Vector2(3.1, 0)));
    EXPECT_TRUE(map->IsBoundary(Vector2(2.9, 0)));
    EXPECT_FALSE(map->IsBoundary(Vector2(0, 0)));
    EXPECT_EQ(map->Coverage(Vector2(3.0, 0)), 0.0);
    // Globe points: latitude y and longitude x from the central longitude.
    Spherical s;
    EXPECT_TRUE(map->PointToSpherical(*context, Vector2(1.35, 0.825), &s));
    EXPECT_NEAR(s.longitude, kPi / 2, 1e-12);
    EXPECT_NEAR(s.latitude, kPi / 4, 1e-12);
    EXPECT_FALSE(map->PixelToSpherical(*context, 9, 9, &s, true));
    EXPECT_TRUE(std::isnan(s.latitude));
}

TEST(PlateCarreeRangeMap, GridsOnePixelWideOrHigh) {
    // From x = -314.9 to -314.5: one column, whose coverage is its left fraction (0.9, the right
    // edge not counted) whichever form is asked.
    const double s = 314.9 / kPi;
    const auto thin = Make(kPi / 2, -kPi, -kPi / 2, -kPi + 0.4 / s, Scale(s, s));
    ASSERT_EQ(thin->Width(), 1u);
    auto context = thin->NewContext();
    for (std::uint32_t row = 1; row + 1 < thin->Height(); row += 37) {
        Vector2 point;
        thin->PixelToPoint(*context, 0, row, point);
        EXPECT_NEAR(thin->Coverage(0u, row), 0.9, 1e-9);
        EXPECT_NEAR(thin->Coverage(point), 0.9, 1e-9);
    }
    // From y = 0.2 to 0.7: one row; the pixel form takes the top fraction (0.7), the point form
    // the bottom one (0.8).
    const auto flat = Make(0.7 / s, -kPi, 0.2 / s, kPi, Scale(s, s));
    ASSERT_EQ(flat->Height(), 1u);
    Vector2 point;
    flat->PixelToPoint(*context, 3, 0, point);
    EXPECT_NEAR(flat->Coverage(3u, 0u), 0.7, 1e-9);
    EXPECT_NEAR(flat->Coverage(point), 0.8, 1e-9);
}

TEST(PlateCarreeRangeMap, IncoherentBoundsAreRefused) {
    auto code = [](double north, double west, double south, double east) {
        try {
            IRangeMap::RangeMap::MakeForPlateCarree(north, west, south, east, Scale(10, 10));
        } catch (const Error& e) {
            return e.Code();
        }
        return -1;
    };
    EXPECT_EQ(code(0.5, 0, 0.5, 1), 6);  // north = south
    EXPECT_EQ(code(4, 0, 0, 1), 6);      // beyond pi
    EXPECT_EQ(code(0.5, kNaN, 0, 1), 6);
    EXPECT_EQ(code(0.5, 0, kNaN, 1), 6);
    EXPECT_EQ(code(0.5, 0, 0, kNaN), 6);
    EXPECT_EQ(code(3, 0, 0, 1), -1);  // the bound is pi, not pi/2
    EXPECT_STREQ(Error(6).what(), "IRangeMapError: The supplied boundary is incoherent");

    // West = east = -pi: the whole globe.
    const auto whole = Make(kPi / 2, -kPi, -kPi / 2, -kPi, Scale(10, 10));
    EXPECT_NEAR(whole->BottomRightCorner().x - whole->TopLeftCorner().x, 20 * kPi, 1e-9);
    // Bounds beyond a turn are normalised: 3 pi/2 .. pi/2 is -pi/2 .. pi/2.
    const auto a = Make(1, 1.5 * kPi, -1, kPi / 2, Scale(10, 10)), b = Make(1, -kPi / 2, -1, kPi / 2, Scale(10, 10));
    EXPECT_EQ(a->Width(), b->Width());
    EXPECT_EQ(a->LeftX(), b->LeftX());
    EXPECT_EQ(a->CentralLongitude(), b->CentralLongitude());
    EXPECT_EQ(a->GetMatrix(1, false), b->GetMatrix(1, false));
}

TEST(PlateCarreeRangeMap, MatricesAndContexts) {
    const double s = 3600 / (2 * kPi);  // whole pixels: the grid starts at the rectangle's corner
    const auto map = Make(kPi / 2, -kPi, -kPi / 2, kPi, Scale(s, s));
    EXPECT_EQ(map->GetMatrix(0, false), Scale(s, s));
    EXPECT_TRUE(map->GetMatrix(3, true).IsIdentity());
    // Kind 2 maps the centre of pixel (c, r) to (c, r); kind 1 is kind 0 then kind 2.
    Vector2 point;
    auto context = map->NewContext();
    map->PixelToPoint(*context, 7, 3, point);
    EXPECT_NEAR((point * map->GetMatrix(2, false) - Vector2(7, 3)).Length(), 0, 1e-12);
    const Vector2 plane(0.3, -0.2);
    EXPECT_NEAR((plane * map->GetMatrix(1, false) - plane * map->GetMatrix(0, false) * map->GetMatrix(2, false)).Length(), 0, 1e-12);
    EXPECT_NEAR((plane * map->GetMatrix(1, false) * map->GetMatrix(1, true) - plane).Length(), 0, 1e-12);
    // Each context holds its own plate carree projection, as both of its projections.
    auto other = map->NewContext(nullptr);
    EXPECT_NE(context->BaseProjection(), other->BaseProjection());
    EXPECT_EQ(context->BaseProjection(), context->BoundedProjection());
    const Vector2 projected = context->BaseProjection()->Forward(Spherical(0.25, 0.5, 0));
    EXPECT_NEAR(projected.x / projected.y, 2, 1e-12);
}

}  // namespace

}  // namespace PlateCarreeRangeMapTestFile
