// The vector layer drawn from database files into a display list: positions against PROJ,
// damaged and missing databases, point features, datums, cleaning and cancellation.

#include "map/vector/SegmentCleaning.h"
#include "map/vector/VectorClipper.h"
#include "map/vector/VectorLayer.h"
#include "map/vector/VectorSegments.h"

#include "VectorTestSupport.h"
#include "framework/tests/support/map/MapTestSupport.h"

#include "boundaries/datumshift/DatumShift.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/Presets.h"
#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/linestyles/LineStyles.h"
#include "map/layers/LayerCoordinates.h"
#include "mapdata/reader/VectorDatabaseReader.h"
#include "numerics/hash/Hash.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/files/FileAccess.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
namespace fs = std::filesystem;

std::string DataPath(const char* name) { return fs::absolute(fs::path(LUM_TEST_DATA_DIR) / name).string(); }

DatabaseAttr::Class VectorDatabase(const std::string& path, const char* coverage = "Coverage/Coast",
                                   std::int32_t kind = DatabaseAttr::kVectorDatabase, bool active = true) {
    DatabaseAttr::Class record;
    record.fLink = Link(UTF8String(path));
    record.fActive = active;
    record.fKind = kind;
    record.fCoverageMode = DatabaseAttr::kAssignedCoverage;
    record.fCoverage = UTF8String(coverage);
    return record;
}

Descriptor LayerMap(const char* projection, std::vector<DatabaseAttr::Class> databases, std::int32_t kind = kNoGeneralization) {
    Descriptor map = MapTest::Built(projection, 3);
    map.fDatabases = std::move(databases);
    map.fGeneralizationKind = kind;
    map.fGeneralizationLevel = 1;
    return map;
}

std::shared_ptr<VectorTest::PathPort> Played(const std::shared_ptr<AnchoredDisplayList>& layer) {
    auto port = std::make_shared<VectorTest::PathPort>();
    GraphicsPortRecorder::DangerousReplay(layer->GetDisplayList(), port);
    return port;
}

// Every point of a shapefile's segments, in file order.
std::vector<PackedSpherical> FileVertices(const std::string& path) {
    VectorDatabaseReader reader{UTF8String(path)};
    NextSegment* source = reader.GetSegmentSource(UTF8String("Coverage/Coast"));
    std::vector<PackedSpherical> out;
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    while (source->Next(points, count, coverage) != NextSegment::kEndOfData)
        for (const DBSegment& p : points) out.push_back(p.fPoint);
    return out;
}

struct LayerFigures {
    int checked = 0, straight = 0, thinned = 0, noImage = 0;
    double worstThinned = 0;  // layer points from the drawing
    double worst = 0;        // of the layer's width
    double longestStep = 0;  // across: of the layer's width
};

// Every vertex of coast.shp that the map shows is a point of the drawing, where PROJ puts it.
LayerFigures CompareWithProj(const char* projection, int column) {
    const std::string path = DataPath("coast.shp");
    const Descriptor map = LayerMap(projection, {VectorDatabase(path)});
    VectorLayer::Warnings warnings;
    const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
    EXPECT_TRUE(warnings.empty());

    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    const double width = map.fWidth / map.fResolution;
    std::vector<Vector2> drawn;
    LayerFigures f;
    for (const auto& p : port->paths) {
        drawn.insert(drawn.end(), p.points.begin(), p.points.end());
        for (std::size_t i = 1; i < p.points.size(); ++i)
            f.longestStep = std::max(f.longestStep, std::fabs(p.points[i].x - p.points[i - 1].x) / width);
    }
    std::sort(drawn.begin(), drawn.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x; });

    const std::vector<PackedSpherical> vertices = FileVertices(path);
    std::ifstream in(DataPath("coast-proj.txt"));
    std::vector<Vector2> expected;
    std::string line;
    while (std::getline(in, line)) {
        // strtod, unlike a stream, reads PROJ's "inf" (Mercator at a pole).
        double v[4];
        const char* at = line.c_str();
        for (double& value : v) {
            char* end = nullptr;
            value = std::strtod(at, &end);
            at = end;
        }
        expected.push_back(Vector2(v[column], v[column + 1]) * map.fMatrix * display);
    }
    EXPECT_EQ(expected.size(), vertices.size());
    const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, true);
    const double tolerance = 1e-9 * width;
    for (std::size_t i = 0; i < std::min(expected.size(), vertices.size()); ++i) {
        const Vector2 pixel = clipper.Forward(PackedSpherical::Unpack(vertices[i]));
        if (std::isnan(pixel.x) || std::isnan(pixel.y)) continue;
        const Vector2 e = expected[i];
        // PROJ gives the south pole no image on the polar azimuthal map.
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) {
            ++f.noImage;
            continue;
        }
        // A vertex in line with both neighbours (on a meridian or parallel drawn straight) may be
        // thinned away.
        if (i > 0 && i + 1 < expected.size()) {
            const Vector2 a = expected[i - 1] * !display, b = e * !display, c = expected[i + 1] * !display;
            if (std::fabs((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)) < 0.01) {
                ++f.straight;
                continue;
            }
        }
        ++f.checked;
        double nearest = INFINITY;
        auto it = std::lower_bound(drawn.begin(), drawn.end(), e.x - tolerance,
                                   [](const Vector2& a, double x) { return a.x < x; });
        for (; it != drawn.end() && it->x <= e.x + tolerance; ++it) nearest = std::min(nearest, (*it - e).Length());
        if (nearest > tolerance) {
            // Not drawn: only the collinear step may have dropped it, which leaves it on the line
            // drawn between its kept neighbours.
            ++f.thinned;
            double off = INFINITY;
            for (const auto& p : port->paths)
                for (std::size_t k = 1; k < p.points.size(); ++k) {
                    const Vector2 a = p.points[k - 1], ab = p.points[k] - a;
                    const double t = ab.LengthSquared() > 0 ? std::clamp(Dot(e - a, ab) / ab.LengthSquared(), 0.0, 1.0) : 0.0;
                    off = std::min(off, (e - (a + ab * t)).Length());
                }
            f.worstThinned = std::max(f.worstThinned, off);
            continue;
        }
        else f.worst = std::max(f.worst, nearest / width);
    }
    return f;
}

TEST(VectorLayer, EveryShownVertexIsWherePROJPutsIt) {
    struct Case {
        const char* projection;
        int column;
        int atLeast;  // vertices shown
    };
    const Case cases[] = {{"Mercator", 0, 550}, {"Lambert azimuthal equal-area", 2, 1000}};
    for (const Case& c : cases) {
        const LayerFigures f = CompareWithProj(c.projection, c.column);
        // Subpixel neighbours near the rim of the azimuthal map are thinned as collinear.
        EXPECT_LE(f.thinned, f.checked / 10) << c.projection;
        EXPECT_LE(f.worstThinned, 0.01) << c.projection;
        EXPECT_GE(f.checked, c.atLeast) << c.projection;
        // The fixture's edges span a few degrees across; a stroke across the seam would span the
        // map.
        EXPECT_LT(f.longestStep, 0.1) << c.projection;
        RecordProperty(c.projection, std::to_string(f.checked) + " vertices, " + std::to_string(f.straight) +
                                         " straight, " + std::to_string(f.noImage) + " without image, " + std::to_string(f.thinned) + " thinned within " +
                                         std::to_string(f.worstThinned) + ", worst " + VectorTest::Scientific(f.worst) + " of the width, longest step across " +
                                         std::to_string(f.longestStep));
    }
}

TEST(VectorLayer, ADamagedDatabaseWarnsOnceAndTheRestDraws) {
    const std::string damaged = DataPath("rivers-damaged.txt");
    const Descriptor map = LayerMap("Mercator", {VectorDatabase(damaged), VectorDatabase(DataPath("rivers.txt"))});
    VectorLayer::Warnings warnings;
    const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first.s, "Error in database " + damaged);
    EXPECT_EQ(warnings[0].second.s, VectorDatabaseReader::Error(VectorDatabaseReader::Error::kBadCoordinate).what());
    // The two segments before the bad line and the other database's one.
    EXPECT_EQ(port->paths.size(), 3u);
}

TEST(VectorLayer, OnlyActiveVectorDatabasesAreRead) {
    const std::string missing = DataPath("no-such-file.txt");
    struct Case {
        const char* what;
        DatabaseAttr::Class record;
        const char* error;  // null: no error
    };
    const Case cases[] = {
        {"inactive", VectorDatabase(missing, "Coverage/Coast", DatabaseAttr::kVectorDatabase, false), nullptr},
        {"a raster database", VectorDatabase(missing, "Coverage/Coast", DatabaseAttr::kRasterDatabase), nullptr},
        {"metric lines", VectorDatabase(missing, "Coverage/Coast", DatabaseAttr::kMetricLineDatabase), nullptr},
        {"a file in no known format", VectorDatabase(DataPath("notes.dat")), nullptr},
        {"a file that is not there", VectorDatabase(missing), "Database not available: no-such-file.txt"},
    };
    for (const Case& c : cases) {
        const Descriptor map = LayerMap("Mercator", {c.record, VectorDatabase(DataPath("rivers.txt"))});
        VectorLayer::Warnings warnings;
        try {
            const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
            EXPECT_EQ(c.error, nullptr) << c.what;
            EXPECT_EQ(port->paths.size(), 1u) << c.what;
        } catch (const Formatting::Exception& e) {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_TRUE(warnings.empty()) << c.what;
    }
}

TEST(VectorLayer, PointFeaturesAreDiscsAsWideAsTheirLine) {
    Descriptor map = LayerMap("Mercator", {VectorDatabase(DataPath("towns.txt"), "Coverage/Towns")});
    for (const float width : {0.75f, 4.0f, 0.0f}) {
        auto styles = std::make_shared<LineStyles>();
        LineStyle style(0.2f, 0.3f, 0.4f, width, 1.0f);
        styles->Set(Path::Intern(UTF8String("Coverage/Towns")), style);
        map.fLineStyles = styles;
        VectorLayer::Warnings warnings;
        const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
        if (width == 0) {
            EXPECT_TRUE(port->paths.empty()) << "a style of width 0 draws nothing";
            continue;
        }
        ASSERT_EQ(port->paths.size(), 2u) << width;
        const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
        const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix);
        // The text format gives longitude, then latitude.
        const Spherical towns[] = {{45 * lum::kRadiansPerDegree, 5 * lum::kRadiansPerDegree, 0},
                                   {-30 * lum::kRadiansPerDegree, -60 * lum::kRadiansPerDegree, 0}};
        for (int k = 0; k < 2; ++k) {
            const auto& disc = port->paths[static_cast<std::size_t>(k)];
            EXPECT_TRUE(disc.filled);
            EXPECT_EQ(disc.curves, 4);
            const Vector2 centre = clipper.Forward(towns[k]) * display;
            const double r = width / 2.0;
            // Starts and ends east of the centre, passing north, west and south at radius r.
            ASSERT_EQ(disc.points.size(), 5u);
            const Vector2 corners[] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}, {r, 0}};
            for (int i = 0; i < 5; ++i) {
                EXPECT_NEAR(disc.points[static_cast<std::size_t>(i)].x, centre.x + corners[i].x, 1e-5) << width;
                EXPECT_NEAR(disc.points[static_cast<std::size_t>(i)].y, centre.y + corners[i].y, 1e-5) << width;
            }
        }
    }
}

TEST(VectorLayer, ADatabaseOnAnotherDatumIsShiftedOntoTheMaps) {
    // The map is on the default sphere; the database on WGS 84, on the sphere, or on none.
    const auto wgs84 = std::make_shared<Datum>(Datum::FromName(UTF8String("WGS 84")));
    const auto sphere = std::make_shared<Datum>(Datum::DefaultSphere());
    const std::shared_ptr<Datum> datums[] = {wgs84, sphere, nullptr};
    // The first point of the file as it is read (packed, about 3e-9 rad a step).
    const Spherical first = PackedSpherical::Unpack(PackedSpherical::Pack(20 * lum::kRadiansPerDegree, 10 * lum::kRadiansPerDegree));
    for (const auto& datum : datums) {
        DatabaseAttr::Class record = VectorDatabase(DataPath("rivers.txt"));
        record.fDatum = datum;
        const Descriptor map = LayerMap("Mercator", {record});
        VectorLayer::Warnings warnings;
        const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
        ASSERT_EQ(port->paths.size(), 1u);
        const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
        const Spherical onMap = datum == wgs84 ? DatumShift(*wgs84, *map.fDatum).Apply(first) : first;
        const Vector2 expected = map.fFullProjection->Forward(onMap) * map.fMatrix * display;
        const Vector2 got = port->paths[0].points.front();
        EXPECT_NEAR(got.x, expected.x, 1e-9);
        EXPECT_NEAR(got.y, expected.y, 1e-9);
        if (datum == wgs84) {
            const Vector2 unshifted = map.fFullProjection->Forward(first) * map.fMatrix * display;
            EXPECT_GT((got - unshifted).Length(), 1e-3) << "the shift moves the line";
        }
    }
}

TEST(VectorLayer, CleaningJoinsNearEndsUnlessSwitchedOff) {
    const Descriptor map = LayerMap("Mercator", {VectorDatabase(DataPath("near-ends.txt"))});
    const fs::path folder = fs::temp_directory_path() / ("lum-vector-clean-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const UTF8String settings = (folder / "specialsettings.xml").string();
    File::WriteAll(settings, "<specialsettings><map clean_vector_databases=\"false\" /></specialsettings>\n");
    for (const bool clean : {true, false}) {
        SpecialSettings::ReloadForTesting("", clean ? UTF8String("") : settings);
        VectorLayer::Warnings warnings;
        const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
        EXPECT_EQ(port->paths.size(), clean ? 1u : 2u) << (clean ? "cleaned" : "as read");
    }
    SpecialSettings::ReloadForTesting("", "");
    fs::remove_all(folder);
}

TEST(VectorLayer, OneStyleGroupPerRunOfACoverage) {
    // Three segments of one coverage share a group; each database opens its own.
    const Descriptor map = LayerMap("Mercator", {VectorDatabase(DataPath("rivers.txt"), "Coverage/River"),
                                                 VectorDatabase(DataPath("rivers-damaged.txt"), "coverage/RIVER")});
    VectorLayer::Warnings warnings;
    const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
    EXPECT_EQ(port->paths.size(), 3u);
    EXPECT_EQ(port->groups, 2);
}

// Segments are projected in batches on the worker pool and stroked in their order: 600 short
// meridian pieces, half a degree apart from west to east, come out as 600 paths from west to
// east, each where its own segment lies, lines and fitted curves alike.
TEST(VectorLayer, ManySegmentsAreDrawnInTheirOrderEachWhereItLies) {
    constexpr int kSegments = 600;
    const fs::path folder = fs::temp_directory_path() / ("lum-vector-order-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "pieces.txt").string();
    {
        std::ofstream out(path);
        for (int i = 0; i < kSegments; ++i) out << "a\tb\t2\n" << -170 + 0.5 * i << "\t10\n" << -170 + 0.5 * i << "\t11\n";
    }
    for (const bool bezier : {false, true}) {
        Descriptor map = LayerMap("Mercator", {VectorDatabase(path)});
        map.fConvertToBezier = bezier;
        VectorLayer::Warnings warnings;
        const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
        ASSERT_EQ(port->paths.size(), std::size_t(kSegments)) << bezier;
        const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
        int misplaced = 0;
        for (int i = 0; i < kSegments; ++i) {
            const Spherical start(10 * lum::kRadiansPerDegree, (-170 + 0.5 * i) * lum::kRadiansPerDegree);
            const Vector2 expected = map.fFullProjection->Forward(start) * map.fMatrix * display;
            misplaced += !((port->paths[i].points.front() - expected).Length() < 1e-6);
        }
        EXPECT_EQ(misplaced, 0) << bezier;
    }
    fs::remove_all(folder);
}

// Segments are drawn on the pool in runs of a few thousand points, handed out longest first, a
// longer segment in pieces of that size: segments of 9,000 and 5,000 points between short ones
// are drawn in their order, each as it is drawn alone.
TEST(VectorLayer, LongSegmentsDrawnInPiecesDrawInOrder) {
    const fs::path folder = fs::temp_directory_path() / ("lum-vector-pieces-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "walks.txt").string();
    std::vector<std::vector<PackedSpherical>> segments;
    {
        std::ofstream out(path);
        out.precision(17);
        double start = -170;
        for (const int count : {3, 9000, 5, 5000, 2}) {
            out << "a\tb\t" << count << "\n";
            std::vector<PackedSpherical> points;
            for (int k = 0; k < count; ++k) {
                // Steps of 0.06 pixels and a wave of a few pixels on a map of 3 px a
                // degree; each segment starts where the last one's longitudes end.
                const double lon = start + 0.02 * k, lat = 20 + 3 * std::sin(0.01 * k) + 2 * (start > 0);
                out << lon << "\t" << lat << "\n";
                points.push_back(PackedSpherical::Pack(lat * lum::kRadiansPerDegree, lon * lum::kRadiansPerDegree));
            }
            segments.push_back(std::move(points));
            start += 0.02 * count + 1;
        }
    }
    const Descriptor map = LayerMap("Mercator", {VectorDatabase(path)}, kDouglasPeucker);
    VectorLayer::Warnings warnings;
    const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
    const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, true);
    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    std::vector<std::vector<Vector2>> expected;
    for (const auto& segment : segments) {
        const Render::Polylines lines = Render::ProjectVectorSegment(segment, clipper, kDouglasPeucker, 1);
        for (const auto& line : *lines) {
            expected.emplace_back();
            for (const Vector2& p : *line) expected.back().push_back(p * display);
        }
    }
    ASSERT_EQ(port->paths.size(), segments.size());
    ASSERT_EQ(expected.size(), segments.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(port->paths[i].points, expected[i]) << i;
    // The waves stay after thinning.
    EXPECT_GT(expected[1].size(), 20u);
    EXPECT_GT(expected[3].size(), 10u);
    fs::remove_all(folder);
}

// Rings are drawn while the other segments are cleaned: 400 rings of 41 points, then 4,000 open
// pieces, halves of 2,000 lines (which join), draw as the cleaned segments drawn one by one. The
// rings make several tasks, which the workers take up while the pieces are cleaned.
TEST(VectorLayer, RingsDrawWhileTheOtherSegmentsAreCleaned) {
    const fs::path folder = fs::temp_directory_path() / ("lum-vector-rings-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "rings.txt").string();
    constexpr int kLines = 2000;
    {
        std::ofstream out(path);
        out.precision(17);
        for (int i = 0; i < 400; ++i) {
            const double lon = -175 + 0.85 * i, lat = -40 + 20 * (i % 4);
            out << "a\tb\t41\n";
            for (int k = 0; k <= 40; ++k) {
                const double angle = lum::kTwoPi * (k % 40) / 40;
                out << lon + 0.3 * std::cos(angle) << "\t" << lat + 0.3 * std::sin(angle) << "\n";
            }
        }
        for (const int half : {0, 1})
            for (int i = 0; i < kLines; ++i) {
                const double lon = -179 + 0.179 * i, lat = 40 + 10 * half;
                out << "a\tb\t3\n" << lon + 0.1 * half << "\t" << lat << "\n" << lon + 0.1 * half + 0.05 << "\t" << lat + 5 << "\n"
                    << lon + 0.1 * half + 0.1 << "\t" << lat + 10 << "\n";
            }
    }
    const Descriptor map = LayerMap("Mercator", {VectorDatabase(path)});
    VectorLayer::Warnings warnings;
    const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
    // The segments as read, sorted and cleaned, each drawn alone.
    VectorLayer::SegmentSet segments;
    {
        VectorDatabaseReader reader{UTF8String(path)};
        NextSegment* source = reader.GetSegmentSource(UTF8String("Coverage/Coast"));
        for (;;) {
            Path coverage;
            const std::size_t first = segments.Buffer().size();
            if (source->NextPoints(segments.Buffer(), coverage) == NextSegment::kEndOfData) break;
            segments.Keep(coverage, first);
        }
    }
    segments.SortByCoverage();
    VectorLayer::CleanVectorSegments(segments);
    ASSERT_LT(segments.Count(), 400u + 2 * kLines) << "cleaning joins pieces";
    const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, true);
    const GraphicsMatrix display = Render::DisplayMatrix(*map.fRangeMap, map.fResolution);
    std::vector<std::vector<Vector2>> expected;
    for (std::size_t i = 0; i < segments.Count(); ++i) {
        const Render::Polylines lines = Render::ProjectVectorSegment(segments.Points(i), clipper, kNoGeneralization, 1);
        for (const auto& line : *lines) {
            expected.emplace_back();
            for (const Vector2& p : *line) expected.back().push_back(p * display);
        }
    }
    ASSERT_EQ(port->paths.size(), expected.size());
    int different = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) different += port->paths[i].points != expected[i];
    EXPECT_EQ(different, 0);
    fs::remove_all(folder);
}

TEST(VectorLayer, FittedCurvesFollowTheGeneralisationLevelWhenNotThinning) {
    // Without thinning the fit's tolerance is the level: a looser level gives fewer curves.
    const auto curvesAt = [](double level) {
        Descriptor map = LayerMap("Mercator", {VectorDatabase(DataPath("coast.shp"))});
        map.fConvertToBezier = true;
        map.fGeneralizationLevel = level;
        VectorLayer::Warnings warnings;
        const auto port = Played(VectorLayer::DrawVectorLayer(warnings, map));
        int curves = 0, lines = 0;
        for (const auto& p : port->paths) {
            curves += p.curves;
            lines += static_cast<int>(p.points.size()) - 1 - p.curves;
        }
        EXPECT_EQ(lines, 0) << "only curves";
        return curves;
    };
    const int fine = curvesAt(0.25), coarse = curvesAt(4);
    EXPECT_GT(coarse, 100);
    EXPECT_LT(coarse * 2, fine);
}

// The coastline's display lists, byte for byte, on the maps whose drawing is timed against PROJ
// and on an oblique and an interrupted one (a turn before the projection, and jumps at the
// interruptions' edges): work on the layer's speed must leave every byte as it is. A change meant
// to move the drawing (a different subdivision, thinning or projection) takes the new sizes and
// hashes this prints.
TEST(VectorLayer, TheCoastlinesDisplayListsKeepTheirBytes) {
    enum class Aspect { kNormal, kOblique, kGoode };
    struct Case {
        const char* projection;
        Aspect aspect;
        std::size_t bytes;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"Mollweide", Aspect::kNormal, 8008, 817902332u},
        {"Robinson", Aspect::kNormal, 8972, 749382088u},
        {"Mercator", Aspect::kNormal, 15956, 3427924497u},
        {"Mollweide", Aspect::kOblique, 8996, 3029007374u},
        {"Robinson", Aspect::kOblique, 8732, 855113630u},
        {"Mollweide", Aspect::kGoode, 8344, 422023510u},
    };
    for (const Case& c : cases) {
        const char* aspect = c.aspect == Aspect::kNormal ? "normal" : c.aspect == Aspect::kOblique ? "oblique" : "Goode";
        Descriptor map = MapTest::Record(c.projection, 3);
        if (c.aspect == Aspect::kOblique)
            map.fCenter = ProjectionCenter(35 * lum::kRadiansPerDegree, 50 * lum::kRadiansPerDegree, 20 * lum::kRadiansPerDegree);
        if (c.aspect == Aspect::kGoode) map.fInterruption = IInterruption::MakeGoodeContinental();
        map.Rebuild();
        map.fDatabases = {VectorDatabase(DataPath("coast.shp"))};
        map.fGeneralizationKind = kDouglasPeucker;
        map.fGeneralizationLevel = 1;
        VectorLayer::Warnings warnings;
        const auto layer = VectorLayer::DrawVectorLayer(warnings, map);
        DisplayList::ReadStream read(*layer->GetDisplayList());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(read.get()->BytesAvailable()));
        read.get()->ReadBytes(bytes.data(), bytes.size());
        EXPECT_EQ(bytes.size(), c.bytes) << c.projection << " " << aspect;
        EXPECT_EQ(Hash::Lookup3(bytes.data(), bytes.size()), c.hash) << c.projection << " " << aspect;
    }
}

TEST(VectorLayer, ACancelledLayerStopsBeforeReading) {
    const Descriptor map = LayerMap("Mercator", {VectorDatabase(DataPath("rivers.txt"))});
    CancelFlag flag{1};
    const ScopedCancelFlag scope(&flag);
    VectorLayer::Warnings warnings;
    EXPECT_THROW(VectorLayer::DrawVectorLayer(warnings, map), cancel_exception);
}

}  // namespace
