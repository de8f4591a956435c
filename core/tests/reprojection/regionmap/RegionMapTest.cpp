// The region-map interface: the iterator over interior cells and the span queries along
// parallels and meridians, on latitude-longitude grids whose codes the tests set.

#include "BoxRecorder.h"

#include "reprojection/regionmap/IRegionMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using IRegionMap::Spans;

using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kEastLimit = kPi - 0x1p-50;

// Cells of `step` degrees from (north, west), rows southwards (or northwards when `step` of the
// rows is negative), codes one string a row.
class GridRegion final : public IRegionMap::Map {
public:
    GridRegion(const std::vector<std::string>& rows, double north, double west, double columnStep, double rowStep)
        : fMap(std::make_shared<PixelMap<2>>(std::uint32_t(rows[0].size()), std::uint32_t(rows.size()))),
          fNorth(north), fWest(west), fColumnStep(columnStep), fRowStep(rowStep) {
        for (std::uint32_t r = 0; r < rows.size(); ++r)
            for (std::uint32_t c = 0; c < rows[r].size(); ++c) fMap->SetPixel(rows[r][c] - '0', c, r);
    }
    std::uint8_t Value(std::uint32_t column, std::uint32_t row) const override {
        return static_cast<std::uint8_t>(fMap->GetPixel(column, row));
    }
    IRangeMap::Terior Classify(const Spherical&) const override { return IRangeMap::kExterior; }
    bool Contains(const Spherical&) const override { return false; }
    const PixelMap<2>* GetPixelMap() const override { return fMap.get(); }
    Spherical PixelToSpherical(std::uint32_t column, std::uint32_t row) const override {
        const Spherical s((fNorth - (row + 0.5) * fRowStep) * kDegree, (fWest + (column + 0.5) * fColumnStep) * kDegree, 0);
        return Spherical::IsValid(s) ? s : Spherical(NAN, NAN, 0);
    }

private:
    std::shared_ptr<PixelMap<2>> fMap;
    double fNorth, fWest, fColumnStep, fRowStep;
};

void ExpectSpans(const Spans& spans, const std::vector<std::pair<double, double>>& degrees) {
    ASSERT_EQ(spans.spans.size(), degrees.size());
    for (std::size_t k = 0; k < degrees.size(); ++k) {
        EXPECT_NEAR(spans.spans[k].first, degrees[k].first * kDegree, 1e-12) << k;
        EXPECT_NEAR(spans.spans[k].second, degrees[k].second * kDegree, 1e-12) << k;
    }
}

TEST(RegionMap, TheIteratorVisitsInteriorCellsRowByRow) {
    const GridRegion region({"0230", "3322", "1111", "2000"}, 40, -20, 10, 10);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> visited;
    for (auto it = region.Begin(); !(it == region.End()); ++it) {
        visited.emplace_back(it.Column(), it.Row());
        const Spherical s = *it;
        EXPECT_NEAR(s.longitude, (-20 + (it.Column() + 0.5) * 10) * kDegree, 1e-12);
        EXPECT_NEAR(s.latitude, (40 - (it.Row() + 0.5) * 10) * kDegree, 1e-12);
    }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{1, 0}, {2, 1}, {3, 1}, {0, 3}};
    EXPECT_EQ(visited, expected);

    // Boundary cells alone: nothing to visit.
    const GridRegion edges({"0330", "3113"}, 40, -20, 10, 10);
    EXPECT_TRUE(edges.Begin() == edges.End());

    // Stepping at the end is out of bounds.
    auto end = region.End();
    try {
        ++end;
        ADD_FAILURE() << "no error";
    } catch (const IRegionMap::Error& e) {
        EXPECT_EQ(e.Code(), 4);
        EXPECT_STREQ(e.what(), "IRegionMap::Error: QueryOutOfBounds");
    }
    EXPECT_STREQ(IRegionMap::Error(0).what(), "IRegionMap::Error: IllegalPoint");
    EXPECT_STREQ(IRegionMap::Error(9).what(), "IRegionMap::Error: unknown error");
}

TEST(RegionMap, LongitudeSpansAlongAParallel) {
    // 8 cells of 45 degrees from -180, rows of 10 degrees from 60 N.
    const GridRegion region({"00222200", "02200330", "11111111", "22222222"}, 60, -180, 45, 10);
    struct Row {
        double latitude;  // degrees
        std::vector<std::pair<double, double>> spans;
    };
    const Row rows[] = {
        // Between the first two rows' centres (55 and 45): a cell counts when either row has it.
        {50, {{-135, 135}}},
        // Just inside the first row's top edge, still the pair of rows 0 and 1.
        {59.99, {{-135, 135}}},
        // North of the top edge: nothing.
        {60.01, {}},
        {40, {{-135, -45}, {45, 135}}},
        // A whole parallel: one span from -180 to just short of 180.
        {30, {{-180, kEastLimit / kDegree}}},
        {-90, {}},  // south of the last row's centre
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.latitude);
        const Spans spans = region.LongitudeSpansAtLatitude(r.latitude * kDegree);
        EXPECT_EQ(spans.coordinate, r.latitude * kDegree);
        ExpectSpans(spans, r.spans);
    }
    // A span that reaches the first or the last column is pulled to -180 and short of 180.
    const GridRegion edges({"20000002", "20000002"}, 60, -180, 45, 10);
    ExpectSpans(edges.LongitudeSpansAtLatitude(55 * kDegree), {{-180, -135}, {135, kEastLimit / kDegree}});
}

TEST(RegionMap, LatitudeSpansAlongAMeridianRunSouthToNorth) {
    // 4 columns of 10 degrees from -20; 6 rows of 10 degrees from 30 N.
    const GridRegion region({"0200", "0300", "0000", "0220", "0200", "0000"}, 30, -20, 10, 10);
    // -10 lies between the centres of columns 0 (-15) and 1 (-5): either column counts; each cell
    // reaches half a row either way of its centre.
    const Spans spans = region.LatitudeSpansAtLongitude(-10 * kDegree);
    ExpectSpans(spans, {{-20, 0}, {10, 30}});
    ExpectSpans(region.LatitudeSpansAtLongitude(5 * kDegree), {{-20, 0}, {10, 30}});
    // Further east the southern part only.
    ExpectSpans(region.LatitudeSpansAtLongitude(15 * kDegree), {{-10, 0}});
    // West of the first column's edge: no column is chosen.
    EXPECT_TRUE(region.LatitudeSpansAtLongitude(-30 * kDegree).spans.empty());
}

TEST(RegionMap, SpanQueriesCheckTheirGrid) {
    BoxRecorder boxes(platform::kAnswerRetry);  // the assertion's box: skip
    testing::internal::CaptureStderr();
    // No valid cell: both queries report the failed check and answer no spans.
    const GridRegion nowhere({"22", "22"}, 120, -20, 10, 10);  // latitudes beyond 90
    EXPECT_TRUE(nowhere.LongitudeSpansAtLatitude(0).spans.empty());
    EXPECT_TRUE(nowhere.LatitudeSpansAtLongitude(0).spans.empty());
    // Rows running north: the meridian query refuses.
    const GridRegion upwards({"22", "22"}, -30, -20, 10, -10);
    EXPECT_TRUE(upwards.LatitudeSpansAtLongitude(-10 * kDegree).spans.empty());
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Assertion failed: 'left < h && upper < v'"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Assertion failed: 'pspan < 0.0'"), std::string::npos) << reported;
    EXPECT_EQ(boxes.Boxes().size(), 3u);
}

}  // namespace
