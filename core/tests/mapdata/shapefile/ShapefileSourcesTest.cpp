// The four shapefile sources on patched fixtures: the order records are read in, Null records,
// records without parts, index files without records, points past a pole, a record of many
// points decoded at once.

#include "ShapefileFiles.h"

#include "runtime/math/Constants.h"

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

// A polyline file of two records, written here: the first of `parts` (starts) over `points`
// (x, y in degrees), the second one part of five points; no projection file (degrees).
Files TwoRecordLines(const std::vector<std::pair<double, double>>& points, const std::vector<std::uint32_t>& parts) {
    const auto header = [](std::string& file, std::size_t length) {
        file.assign(100, '\0');
        PutBigEndian32(file, 0, 9994);
        PutBigEndian32(file, 24, static_cast<std::uint32_t>(length / 2));
        PutLittleEndian32(file, 28, 1000);
        PutLittleEndian32(file, 32, 3);
    };
    const auto record = [](std::string& file, std::uint32_t number, const std::vector<std::pair<double, double>>& pts,
                           const std::vector<std::uint32_t>& starts) {
        std::string content(44 + 4 * starts.size() + 16 * pts.size(), '\0');
        PutLittleEndian32(content, 0, 3);
        PutLittleEndian32(content, 36, static_cast<std::uint32_t>(starts.size()));
        PutLittleEndian32(content, 40, static_cast<std::uint32_t>(pts.size()));
        for (std::size_t i = 0; i < starts.size(); ++i) PutLittleEndian32(content, 44 + 4 * i, starts[i]);
        const std::size_t at = 44 + 4 * starts.size();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            PutDouble(content, at + 16 * i, pts[i].first);
            PutDouble(content, at + 16 * i + 8, pts[i].second);
        }
        std::string head(8, '\0');
        PutBigEndian32(head, 0, number);
        PutBigEndian32(head, 4, static_cast<std::uint32_t>(content.size() / 2));
        const std::size_t offset = file.size();
        file += head + content;
        return offset;
    };
    Files files;
    files.hasPrj = false;
    header(files.main, 0);
    const std::size_t first = record(files.main, 1, points, parts);
    const std::size_t second = record(files.main, 2, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 3}}, {0});
    PutBigEndian32(files.main, 24, static_cast<std::uint32_t>(files.main.size() / 2));
    header(files.index, 116);
    std::string entries(16, '\0');
    PutBigEndian32(entries, 0, static_cast<std::uint32_t>(first / 2));
    PutBigEndian32(entries, 4, static_cast<std::uint32_t>((second - first - 8) / 2));
    PutBigEndian32(entries, 8, static_cast<std::uint32_t>(second / 2));
    PutBigEndian32(entries, 12, static_cast<std::uint32_t>((files.main.size() - second - 8) / 2));
    files.index += entries;
    return files;
}

// A record of many points is decoded at once (on the worker pool) and its parts served from
// there: the parts are those read one by one, by Next and NextPoints alike; a point past the pole
// fails the part that holds it, after the parts before it; a first part that starts late takes
// its points from the record's first, as reading part by part does.
TEST(ShapefileSources, ARecordOfManyPointsReadsAsPartByPart) {
    constexpr double kDegree = lum::kRadiansPerDegree;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> parts;
        std::size_t badPoint;  // set past the pole; 0 for none
        std::vector<std::size_t> sizes;  // what is read before the end or the error
        int error;
    };
    const std::size_t kPoints = 30000;
    const Case cases[] = {
        {"three parts", {0, 7000, 20000}, 0, {7000, 13000, 10000, 5}, -1},
        {"a point past the pole in the third part", {0, 7000, 20000}, 25000, {7000, 13000}, Shapefile::Error::kPointOutOfRange},
        // The record is decoded a file chunk (16,384 points) at a time: the first point of the
        // second chunk counts from the record's start, not the chunk's.
        {"past the pole first in the second chunk", {0, 7000, 20000}, 16384, {7000}, Shapefile::Error::kPointOutOfRange},
        {"past the pole last in the first chunk", {0, 7000, 20000}, 16383, {7000}, Shapefile::Error::kPointOutOfRange},
        {"past the pole in the first part's first point", {0, 7000, 20000}, 0 + kPoints, {}, Shapefile::Error::kPointOutOfRange},
        {"a first part that starts late", {100, 7000, 20000}, 0, {6900, 13000, 10000, 5}, -1},
        // Reading part by part never reaches the last 100 points, so neither does their error.
        {"past the pole where no part reaches", {100, 7000, 20000}, 29950, {6900, 13000, 10000, 5}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < kPoints; ++i)
            points.emplace_back(-179.5 + std::fmod(0.0119 * static_cast<double>(i), 359.0), -80 + std::fmod(0.0053 * static_cast<double>(i), 160.0));
        if (c.badPoint != 0) points[c.badPoint % kPoints].second = 95;
        const Files files = TwoRecordLines(points, c.parts);
        for (const bool packed : {false, true}) {
            std::vector<std::vector<PackedSpherical>> read;
            int error = -1;
            try {
                auto reader = files.Open();
                NextSegment& source = *reader->GetSegmentSource("Coverage/Test");
                std::vector<PackedSpherical> all;
                for (;;) {
                    Path coverage;
                    const std::size_t before = all.size();
                    int result;
                    if (packed) {
                        result = source.NextPoints(all, coverage);
                    } else {
                        std::vector<DBSegment> elements;
                        int count = 0;
                        result = source.Next(elements, count, coverage);
                        for (const DBSegment& e : elements) all.push_back(e.fPoint);
                    }
                    if (result == NextSegment::kEndOfData) break;
                    read.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
                }
            } catch (const Shapefile::Error& e) {
                error = e.code;
            }
            const std::string label = std::string(c.what) + (packed ? " (NextPoints)" : " (Next)");
            EXPECT_EQ(error, c.error) << label;
            std::vector<std::size_t> sizes;
            for (const auto& part : read) sizes.push_back(part.size());
            ASSERT_EQ(sizes, c.sizes) << label;
            // Part by part, the points follow each other from the record's first.
            std::size_t next = 0;
            for (std::size_t k = 0; k < read.size() && k < 3; ++k)
                for (const PackedSpherical& p : read[k]) {
                    const auto& [x, y] = points[next++];
                    ASSERT_EQ(p, PackedSpherical::Pack(y * kDegree, x * kDegree)) << label << " part " << k;
                }
        }
    }
}

}  // namespace
