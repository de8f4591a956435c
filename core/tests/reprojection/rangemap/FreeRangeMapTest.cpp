// Free range maps at a real scale, crop maps, and the factories that make them.

#include "RangeMapTestSupport.h"

#include "reprojection/rangemap/FreeRangeMap.h"
#include "runtime/files/FileAccess.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace FreeRangeMapTestFile {
namespace {

using namespace IRangeMap;
using namespace RangeMapTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;

std::int32_t ErrorCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.Code();
    }
    return -1;
}

// "map/max_linear_pixels" set to `limit` for the life of the object.
class LinearLimit {
public:
    explicit LinearLimit(unsigned limit)
        : fFolder(std::filesystem::temp_directory_path() / ("lum-rangemap-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(fFolder);
        const UTF8String path = (fFolder / "specialsettings.xml").string();
        File::WriteAll(path, "<specialsettings><map max_linear_pixels=\"" + std::to_string(limit) + "\" /></specialsettings>");
        SpecialSettings::ReloadForTesting("", path);
    }
    ~LinearLimit() {
        SpecialSettings::ReloadForTesting("", "");
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }

private:
    std::filesystem::path fFolder;
};

TEST(FreeRangeMap, MarginGrowsAPixelPer360) {
    struct Row {
        Vector2 topLeft, bottomRight;
        double margin;
    };
    const Row rows[] = {
        {{0, 0}, {1000, -500}, 2},  {{0, 0}, {36000, -100}, 100}, {{0, 0}, {100, -1080}, 3},
        {{0, 0}, {1079, -10}, 2},   {{-500, 0}, {500, 0}, 2},     {{kNaN, 0}, {1000, 0}, 2},
    };
    for (const Row& r : rows) EXPECT_EQ(FreeRangeMap::Margin(r.topLeft, r.bottomRight), r.margin) << r.bottomRight;
}

TEST(FreeRangeMap, SnapPutsThePlaneOriginOnAPixelEdge) {
    struct Row {
        double origin, shift;
    };
    // The origin at a pixel's centre moves half a pixel; on an edge (m would be 0 or 1) it stays.
    const Row rows[] = {{10.0, 0.5}, {10.5, 0}, {11.5, 0}, {10.25, 0.25}, {-3.5, 0}, {-3.0, 0.5},
                        {10.5 + 0x1p-44, 0}, {10.5 - 0x1p-44, 0}, {10.5 + 0x1p-40, 1 - 0x1p-40}};
    for (const Row& r : rows) {
        EXPECT_EQ(FreeRangeMap::SnapShift(Vector2(r.origin, 0)).x, r.shift) << r.origin;
        EXPECT_EQ(FreeRangeMap::SnapShift(Vector2(0, r.origin)).y, r.shift) << r.origin;
    }
}

TEST(FreeRangeMap, DiagonalsReachingTheLimitAreTooBig) {
    // 42000 x 56000 is exactly 70000 across.
    EXPECT_EQ(ErrorCode([] { CheckDiagonal({0, 0}, {42000, -56000}); }), Error::kMapTooBig);
    EXPECT_EQ(ErrorCode([] { CheckDiagonal({0, 0}, {41999.99, -56000}); }), -1);
    EXPECT_EQ(ErrorCode([] { CheckDiagonal({kNaN, 0}, {1, 1}); }), Error::kMapTooBig);
    EXPECT_STREQ(Error(Error::kMapTooBig).what(), "IRangeMapError: The map is too big");
}

TEST(FreeRangeMap, MakeForProjectionReportsTheGrid) {
    const auto projection = Make(Subjects()[0], true, false);  // plate carree: 2 pi x pi
    Vector2 topLeft, bottomRight, planeCorner;
    double pixelsPerDegree = 0;
    std::int32_t width = 0, height = 0;
    Measurements more;
    more.pixelsPerDegree = &pixelsPerDegree;
    more.width = &width;
    more.height = &height;
    more.planeCorner = &planeCorner;
    const auto map = IRangeMap::RangeMap::MakeForProjection(projection, projection, nullptr, Matrix22(20, 0, 0, 20),
                                                            topLeft, bottomRight, more);
    EXPECT_EQ(std::uint32_t(width), map->Width());
    EXPECT_EQ(std::uint32_t(height), map->Height());
    EXPECT_NEAR(pixelsPerDegree, 20 * kPi / 180, 1e-15);
    EXPECT_EQ(map->PixelWidth(), 1.0);
    EXPECT_EQ(map->PixelHeight(), 1.0);
    int top, left, bottom, right;
    map->GetInsets(top, left, bottom, right);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(right, 2);
    // The corners describe the grid itself: the plane corner is its top-left corner, and the
    // projection plane's origin lies on a pixel edge.
    const GraphicsMatrix toMap = map->GetMatrix(0, false);
    EXPECT_NEAR((planeCorner * toMap - topLeft).Length(), 0, 1e-9);
    EXPECT_NEAR(bottomRight.x - topLeft.x, width, 1e-9);
    EXPECT_NEAR(topLeft.y - bottomRight.y, height, 1e-9);
    EXPECT_NEAR(map->LeftX(), topLeft.x + 0.5, 1e-9);
    EXPECT_NEAR(map->TopY(), topLeft.y - 0.5, 1e-9);
    const Vector2 origin = map->GetMatrix(1, false).GetTranslation();
    EXPECT_EQ(std::fmod(origin.x, 1.0), 0.5);
    EXPECT_EQ(std::fmod(origin.y, 1.0), 0.5);
    // The range, 2 pi x pi at 20 pixels a unit, with the outline's pixels and the margin around.
    EXPECT_NEAR(width, 2 * kPi * 20 + 2 * (2 + 1.5), 2);
    EXPECT_EQ(map->Classify(std::uint32_t(width / 2), std::uint32_t(height / 2)), kInterior);
    EXPECT_EQ(map->Classify(0, 0), kExterior);

    // Pixels per degree from the scale: sqrt(sx sy) unless both are equal.
    IRangeMap::RangeMap::MakeForProjection(projection, projection, nullptr, Matrix22(2, 0, 0, 8), topLeft, bottomRight, more);
    EXPECT_NEAR(pixelsPerDegree, 4 * kPi / 180, 1e-15);
    IRangeMap::RangeMap::MakeForProjection(projection, projection, nullptr, Matrix22(3, 0, 0, 3), topLeft, bottomRight, more);
    EXPECT_NEAR(pixelsPerDegree, 3 * kPi / 180, 1e-15);
}

TEST(FreeRangeMap, MeasuringLaysTheGridOutAsMakingDoes) {
    // Measuring traces only the first pass; every output must be the made map's to the bit, for
    // every subject, plain and oblique, whole and cut by a boundary, at scales whose origin lands
    // on and off pixel edges.
    const Matrix22 scales[] = {Matrix22(20, 0, 0, 20), Matrix22(37.3, 0, 0, 37.3), Matrix22(12.5, 0, 0, 31)};
    auto same = [](Vector2 a, Vector2 b) { return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
                                                  std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y); };
    int cases = 0;
    for (const Subject& subject : Subjects())
        for (const bool oblique : {false, true})
            for (const bool cut : {false, true})
                for (const Matrix22& scale : scales) {
                    const auto projection = Make(subject, true, oblique);
                    const std::shared_ptr<UserPath> path = cut ? Circle(30, 10, 50) : nullptr;
                    Vector2 madeTopLeft, madeBottomRight, madeCorner, topLeft, bottomRight, corner;
                    std::int32_t madeWidth = 0, madeHeight = 0, width = -1, height = -1;
                    double madeDegree = 0, degree = 0;
                    const Measurements madeMore{&madeDegree, &madeWidth, &madeHeight, &madeCorner};
                    const Measurements more{&degree, &width, &height, &corner};
                    IRangeMap::RangeMap::MakeForProjection(projection, projection, path, scale, madeTopLeft,
                                                           madeBottomRight, madeMore);
                    IRangeMap::RangeMap::MeasureForProjection(projection, projection, path, scale, topLeft, bottomRight,
                                                              more);
                    SCOPED_TRACE(std::string(subject.label) + (oblique ? " oblique" : "") + (cut ? " cut" : "") +
                                 " at " + std::to_string(scale[0].x));
                    EXPECT_TRUE(same(topLeft, madeTopLeft));
                    EXPECT_TRUE(same(bottomRight, madeBottomRight));
                    EXPECT_TRUE(same(corner, madeCorner));
                    EXPECT_EQ(width, madeWidth);
                    EXPECT_EQ(height, madeHeight);
                    EXPECT_EQ(degree, madeDegree);
                    ++cases;
                }
    EXPECT_EQ(cases, 60);
}

TEST(FreeRangeMap, TheLinearLimitRefusesRangesTooBig) {
    const auto projection = Make(Subjects()[0], true, false);
    Vector2 topLeft, bottomRight;
    // At 100 pixels a unit plate carree is about 640 x 320 pixels, some 715 across.
    {
        const LinearLimit limit(600);
        EXPECT_EQ(ErrorCode([&] {
                      IRangeMap::RangeMap::MakeForProjection(projection, projection, nullptr, Matrix22(100, 0, 0, 100),
                                                             topLeft, bottomRight);
                  }),
                  Error::kMapTooBig);
        // The box is refused before a pixel is allocated, by the free-map factory too.
        EXPECT_EQ(ErrorCode([&] {
                      IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, GraphicsMatrix(), {0, 0},
                                                            {480, -360});
                  }),
                  Error::kMapTooBig);
    }
    const LinearLimit limit(800);
    const auto map = IRangeMap::RangeMap::MakeForProjection(projection, projection, nullptr, Matrix22(100, 0, 0, 100),
                                                            topLeft, bottomRight);
    EXPECT_GT(map->Width(), 600u);
}

TEST(FreeRangeMap, FreeMapsAtAScaleAndOfABox) {
    const auto projection = Make(Subjects()[2], true, false);  // cylindric equal-area
    // At a scale, placed by the matrix's translation: the range is found wherever it lands.
    const GraphicsMatrix toMap(30, 0, 0, 30, 5000, -3000);
    const auto atScale = IRangeMap::RangeMap::MakeFreeRangeMapAtScale(projection, projection, nullptr, toMap);
    const BruteForceReport report = BruteForce(*atScale, projection);
    EXPECT_TRUE(report.GeometryClean() && report.PrecisionClean()) << report.Summary();
    EXPECT_NEAR(atScale->LeftX(), 5000 - 2.7207 * 30 - 4, 2);

    // A box: exactly that many pixels, the grid's top-left corner at the translation.
    const GraphicsMatrix boxMap(30, 0, 0, 30, -60, 20);
    const auto box = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, boxMap, {-60, 20}, {60, -20});
    EXPECT_EQ(box->Width(), 120u);
    EXPECT_EQ(box->Height(), 40u);
    const BruteForceReport boxReport = BruteForce(*box, projection);
    EXPECT_TRUE(boxReport.GeometryClean() && boxReport.PrecisionClean()) << boxReport.Summary();
    EXPECT_EQ(boxReport.exterior + boxReport.boundary, 0u);  // the whole box lies inside the range
    int top, left, bottom, right;
    box->GetInsets(top, left, bottom, right);
    EXPECT_EQ(top + left + bottom + right, 0);
    // A box wholly off the range has nothing to draw.
    EXPECT_EQ(ErrorCode([&] {
                  IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr,
                                                        GraphicsMatrix(30, 0, 0, 30, 1000, 20), {1000, 20}, {1060, -20});
              }),
              Error::kCantFindInterior);
}

TEST(FreeRangeMap, CropMapsOfTheRangeState) {
    const auto projection = Make(Subjects()[0], true, false);
    projection->SetCropRectangle(Rect2(-2, 1, 2, -1));
    // n = 100 and the rectangle (-2, 1, 2, -1): 25 pixels a unit, corners on half-pixels.
    const auto map = IRangeMap::RangeMap::MakeForRangeState(projection, projection, nullptr, 100, projection->GetCropRectangle());
    const auto crop = std::dynamic_pointer_cast<FreeRangeCropMap>(map);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->Size(), 100u);
    EXPECT_EQ(map->GetMatrix(0, false), GraphicsMatrix(25, 0, 0, 25, -50.5, 25.5));
    std::vector<std::uint8_t> codes;
    crop->GetCodes(codes);
    ASSERT_EQ(codes.size(), 10000u);
    // The rectangle covers the top 50 rows (its corners on the half-pixels of this grid); the
    // crop rectangle is traced as the map's edge.
    int interior = 0, exterior = 0;
    for (std::uint32_t row = 0; row < 100; ++row)
        for (std::uint32_t column = 0; column < 100; ++column) {
            const std::uint8_t code = codes[row * 100 + column];
            EXPECT_EQ(code, map->Classify(column, row));
            interior += code == kInterior, exterior += code == kExterior;
            if (row >= 60) {
                EXPECT_EQ(code, kExterior) << column << ", " << row;
            }
        }
    EXPECT_GT(interior, 4000);
    EXPECT_GT(exterior, 4000);
    // The crop map's own pixel points: no compression, off the grid is 0.
    int column = -1, row = -1;
    crop->PlaneToPixel(Vector2(-50, 0.5), column, row);
    EXPECT_EQ(column, 0);
    crop->PlaneToPixel(crop->PixelToPlane(17u, 33u), column, row);
    EXPECT_EQ(column, 17);
    EXPECT_EQ(row, 33);

    // n = 64: 4096 codes.
    const auto small = std::dynamic_pointer_cast<FreeRangeCropMap>(
        IRangeMap::RangeMap::MakeForRangeState(projection, projection, nullptr, 64, projection->GetCropRectangle()));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Size(), 64u);
    small->GetCodes(codes);
    EXPECT_EQ(codes.size(), 4096u);
}

// A map built from projections gives its cells' codes (CellCodes), the codes Classify answers,
// and answers an interior cell from its code alone: coverage 1 and, whatever the range checks,
// the bounded projection's inverse of the cell's kind-1 point; a reprojection that takes interior
// cells without asking the map relies on it. A plate carrée image's map gives no codes but is a
// rectangle of coverage 1 (IsRectangle); no map built from projections claims to be one.
TEST(FreeRangeMap, InteriorCellsAnswerFromTheirCodes) {
    for (const Subject& subject : Subjects())
        for (const bool oblique : {false, true}) {
            SCOPED_TRACE(std::string(subject.label) + (oblique ? ", oblique" : ""));
            const auto projection = Make(subject, true, oblique);
            const auto map =
                IRangeMap::RangeMap::MakeFreeRangeMapAtScale(projection, projection, nullptr, GraphicsMatrix(30, 0, 0, 30, 0, 0));
            ASSERT_TRUE(map);
            EXPECT_FALSE(map->IsRectangle());
            const PixelMap<2>* codes = map->CellCodes();
            ASSERT_NE(codes, nullptr);
            const auto context = map->NewContext();
            const GraphicsMatrix gridToPlane = map->GetMatrix(1, true);
            std::uint32_t interior = 0, wrong = 0;
            for (std::uint32_t y = 0; y < map->Height(); ++y)
                for (std::uint32_t x = 0; x < map->Width(); ++x) {
                    const auto code = static_cast<Terior>(codes->GetPixel(x, y) & 3);
                    wrong += code != map->Classify(x, y);
                    if (code != kInterior) continue;
                    ++interior;
                    wrong += map->Coverage(x, y) != 1;
                    const Spherical want = context->Projection(true).Inverse(Vector2(x, y) * gridToPlane);
                    for (const bool checkRanges : {false, true}) {
                        Spherical got;
                        wrong += !map->PixelToSpherical(*context, x, y, &got, checkRanges) ||
                                 std::bit_cast<std::uint64_t>(got.latitude) != std::bit_cast<std::uint64_t>(want.latitude) ||
                                 std::bit_cast<std::uint64_t>(got.longitude) != std::bit_cast<std::uint64_t>(want.longitude);
                    }
                }
            EXPECT_GT(interior, 1000u);
            EXPECT_EQ(wrong, 0u) << "of " << interior << " interior cells";
        }
    const auto plateCarree =
        IRangeMap::RangeMap::MakeForPlateCarree(lum::kHalfPi, -kPi, -lum::kHalfPi, kPi, GraphicsMatrix(30, 0, 0, 30, 0, 0));
    EXPECT_TRUE(plateCarree->IsRectangle());
    EXPECT_EQ(plateCarree->CellCodes(), nullptr);
}

}  // namespace

}  // namespace FreeRangeMapTestFile
