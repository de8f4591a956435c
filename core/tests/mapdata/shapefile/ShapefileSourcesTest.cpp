// The four shapefile sources on patched fixtures: the order records are read in, Null records,
// records without parts, index files without records, points past a pole.

#include "ShapefileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <limits>

#include <string>
#include <vector>

namespace {

std::vector<std::size_t> Sizes(const std::vector<Yield>& yields) {
    std::vector<std::size_t> sizes;
    for (const Yield& y : yields) sizes.push_back(y.result == NextSegment::kNullShape ? 99999 : y.points.size());
    return sizes;
}

constexpr std::size_t kNull = 99999;

TEST(ShapefileSources, PartsOfPolylinesInFileOrderThenTheNextRecord) {
    // Record 1: parts of 4, 2 and 5 points; record 2: Null; record 3: one part of 3.
    EXPECT_EQ(Sizes(Files::Fixture("pyshp-lines").Segments()), (std::vector<std::size_t>{4, 2, 5, kNull, 3}));
    EXPECT_EQ(Sizes(Files::Fixture("pyshp-polygons").Segments()), (std::vector<std::size_t>{5, 5, 5, 5, 5, kNull}));
    EXPECT_EQ(Sizes(Files::Fixture("pyshp-multipoints").Segments()), (std::vector<std::size_t>{5, 1}));
    EXPECT_EQ(Sizes(Files::Fixture("pyshp-points").Segments()), (std::vector<std::size_t>{1, 1, 1, 1, kNull, 1}));
}

TEST(ShapefileSources, PolylinesFollowTheIndexPointsTheFile) {
    Files lines = Files::Fixture("pyshp-lines");
    // The index lists the third record first and the first last: records are read at the
    // offsets it gives, and their numbers must then follow the index's order.
    std::string swapped = lines.index;
    swapped.replace(100, 8, lines.index.substr(116, 8));
    swapped.replace(116, 8, lines.index.substr(100, 8));
    lines.index = swapped;
    EXPECT_EQ(lines.Error(), Shapefile::Error::kIncoherentData);
    PutBigEndian32(lines.main, 2 * GetBigEndian32(lines.index, 100), 1);
    PutBigEndian32(lines.main, 2 * GetBigEndian32(lines.index, 116), 3);
    EXPECT_EQ(Sizes(lines.Segments()), (std::vector<std::size_t>{3, kNull, 4, 2, 5}));

    // Point records come one after the other from byte 100, whatever the index's offsets say.
    Files points = Files::Fixture("pyshp-points");
    for (std::size_t entry = 100; entry < points.index.size(); entry += 8) PutBigEndian32(points.index, entry, 0xFFFFFFF0u);
    EXPECT_EQ(Sizes(points.Segments()), (std::vector<std::size_t>{1, 1, 1, 1, kNull, 1}));
}

TEST(ShapefileSources, RecordsWithoutPartsOrPointsYieldEmptySegments) {
    Files lines = Files::Fixture("pyshp-lines");
    PutLittleEndian32(lines.main, 144, 0);  // no parts: the points are never read
    EXPECT_EQ(Sizes(lines.Segments()), (std::vector<std::size_t>{0, kNull, 3}));
    Files polygons = Files::Fixture("pyshp-polygons");
    PutLittleEndian32(polygons.main, 144, 0);
    EXPECT_EQ(Sizes(polygons.Segments()), (std::vector<std::size_t>{0, 5, 5, 5, kNull}));
    Files multipoints = Files::Fixture("pyshp-multipoints");
    PutLittleEndian32(multipoints.main, 144, 0);
    // The points left unread make the next record's header: its number is wrong.
    EXPECT_EQ(multipoints.Error(), Shapefile::Error::kIncoherentData);
}

TEST(ShapefileSources, IndexWithoutRecordsEndsAtOnce) {
    for (const char* fixture : {"pyshp-points", "pyshp-lines", "pyshp-multipoints", "pyshp-polygons"}) {
        Files files = Files::Fixture(fixture);
        PutBigEndian32(files.index, 24, 50);
        files.index.resize(100);
        EXPECT_TRUE(files.Segments().empty()) << fixture;
    }
}

TEST(ShapefileSources, HeadersAreNotComparedTheMainFileChooses) {
    Files lines = Files::Fixture("pyshp-lines");
    PutLittleEndian32(lines.index, 32, 5);  // the index says Polygon
    EXPECT_EQ(Sizes(lines.Segments()), (std::vector<std::size_t>{4, 2, 5, kNull, 3}));
}

TEST(ShapefileSources, APointThatIsNoLatitudeAndLongitudeIsAnError) {
    // A point that would not pack is refused, never left in a segment as a code word; a longitude
    // beyond 180 degrees wraps, and the poles themselves are points.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { double x, y; bool refused; };
    const Case cases[] = {
        {10, 95, true}, {10, -90.000001, true}, {nan, 10, true}, {10, nan, true}, {inf, 10, true}, {10, -inf, true},
        {10, 90, false}, {10, -90, false}, {190, 10, false}, {-540, 0, false},
    };
    for (const Case& c : cases) {
        Files points = Files::Fixture("pyshp-points");
        points.hasPrj = false;
        PutDouble(points.main, 100 + 12, c.x);
        PutDouble(points.main, 100 + 20, c.y);
        try {
            const auto segments = points.Segments();
            EXPECT_FALSE(c.refused) << c.x << " " << c.y;
            ASSERT_FALSE(segments.empty());
            EXPECT_NE(segments[0].points.at(0), PackedSpherical::kInvalid);
        } catch (const Shapefile::Error& e) {
            EXPECT_TRUE(c.refused) << c.x << " " << c.y;
            EXPECT_EQ(e.code, Shapefile::Error::kPointOutOfRange);
        }
    }
    Files points = Files::Fixture("pyshp-points");
    points.hasPrj = false;
    PutDouble(points.main, 100 + 20, 10.0);
    PutDouble(points.main, 100 + 12, 190.0);
    EXPECT_EQ(points.Segments().at(0).points.at(0), PackedSpherical::Pack(10 * 0.017453292519943295, -170 * 0.017453292519943295));
}

// NextPoints, which decodes lines and rings straight into packed points (and takes the other
// sources' segments from Next), yields what Next does: the same segments, Null records and errors.
TEST(ShapefileSources, NextPointsYieldsWhatNextDoes) {
    struct Outcome {
        std::vector<Yield> yields;
        int error = -1;
    };
    const auto byNext = [](const Files& files) {
        Outcome outcome;
        try {
            outcome.yields = files.Segments();
        } catch (const Shapefile::Error& e) {
            outcome.error = e.code;
        }
        return outcome;
    };
    const auto byNextPoints = [](const Files& files) {
        Outcome outcome;
        try {
            auto reader = files.Open();
            NextSegment& source = *reader->GetSegmentSource("Coverage/Test");
            // Every call appends to one vector, as the layer reads: what it held stays.
            std::vector<PackedSpherical> points(3, PackedSpherical(8));
            for (;;) {
                Path coverage;
                const std::vector<PackedSpherical> held = points;
                const int result = source.NextPoints(points, coverage);
                if (result == NextSegment::kEndOfData) break;
                if (points.size() < held.size() || !std::equal(held.begin(), held.end(), points.begin())) {
                    ADD_FAILURE() << "NextPoints changed what the vector held";
                    break;
                }
                const std::vector<PackedSpherical> appended(points.begin() + static_cast<std::ptrdiff_t>(held.size()), points.end());
                outcome.yields.push_back({result, result == NextSegment::kSegment ? appended : std::vector<PackedSpherical>{}});
            }
        } catch (const Shapefile::Error& e) {
            outcome.yields.clear();  // as Segments, which gives nothing when it fails
            outcome.error = e.code;
        }
        return outcome;
    };
    std::vector<std::pair<std::string, Files>> cases;
    for (const char* fixture : {"pyshp-points", "pyshp-lines", "pyshp-multipoints", "pyshp-polygons"})
        cases.emplace_back(fixture, Files::Fixture(fixture));
    // The first record's first point: after the record header, type, box, counts and part table.
    const auto firstPoint = [](const Files& files) { return std::size_t{152} + 4 * static_cast<unsigned char>(files.main[144]); };
    Files openRing = Files::Fixture("pyshp-polygons");
    PutDouble(openRing.main, firstPoint(openRing), 1.5);
    cases.emplace_back("open ring", openRing);
    Files pastPole = Files::Fixture("pyshp-lines");
    pastPole.hasPrj = false;
    PutDouble(pastPole.main, firstPoint(pastPole) + 8, 95);
    cases.emplace_back("past the pole", pastPole);
    for (const auto& [name, files] : cases) {
        const Outcome expected = byNext(files), found = byNextPoints(files);
        EXPECT_EQ(found.error, expected.error) << name;
        ASSERT_EQ(found.yields.size(), expected.yields.size()) << name;
        for (std::size_t i = 0; i < found.yields.size(); ++i) {
            EXPECT_EQ(found.yields[i].result, expected.yields[i].result) << name << " " << i;
            EXPECT_EQ(found.yields[i].points, expected.yields[i].points) << name << " " << i;
        }
    }
    EXPECT_EQ(byNext(cases[4].second).error, Shapefile::Error::kPolygonNotClosed);
    EXPECT_EQ(byNext(cases[5].second).error, Shapefile::Error::kPointOutOfRange);
}

}  // namespace
