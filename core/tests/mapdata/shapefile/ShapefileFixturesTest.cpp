// Shapefiles written by pyshp and by ogr2ogr, and the Natural Earth files a Debian package ships
// (also as one record of their countries' borders, densified), read whole and compared with what
// GDAL's ogrinfo reads in them.

#include "mapdata/reader/VectorDatabaseReader.h"
#include "mapdata/shapefile/ShapefileReader.h"

#include "SegmentsOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kData = LUM_TEST_DATA_DIR;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The standard output of a command; empty when it cannot run.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        if (::pclose(pipe) != 0) out.clear();
    }
    return out;
}

std::vector<Yield> ReadShapefile(const std::string& path, const char* coverage = "Coverage/Test") {
    VectorDatabaseReader reader(UTF8String(path.c_str()));
    EXPECT_EQ(reader.fFormat, VectorDatabaseReader::kShapefile) << path;
    NextSegment* source = reader.GetSegmentSource(coverage);
    EXPECT_NE(source, nullptr);
    if (!source) return {};
    EXPECT_EQ(source->HeaderSize(), 100u);
    auto yields = SegmentsOf(*source);
    // The end stays the end.
    std::vector<DBSegment> points;
    int count = 0;
    Path last;
    EXPECT_EQ(source->Next(points, count, last), NextSegment::kEndOfData);
    EXPECT_EQ(source->Next(points, count, last), NextSegment::kEndOfData);
    return yields;
}

TEST(ShapefileFixtures, ReadAsGDALReadsThem) {
    int files = 0;
    for (const char* name : {"pyshp-points", "pyshp-multipoints", "pyshp-lines", "pyshp-polygons", "ogr-points",
                             "ogr-multipoints", "ogr-lines", "ogr-polygons"}) {
        const std::string base = kData + "/" + name;
        const auto ogr = ParseOgrSegments(ReadText(base + ".segments"));
        ASSERT_FALSE(ogr.empty()) << name;
        ExpectSameAsOgr(ReadShapefile(base + ".shp"), ogr, name);
        ++files;
    }
    EXPECT_EQ(files, 8);
}

TEST(ShapefileFixtures, EverySegmentCarriesTheAssignedCoverage) {
    VectorDatabaseReader reader(UTF8String((kData + "/pyshp-lines.shp").c_str()));
    NextSegment* source = reader.GetSegmentSource("Coverage/Drainage/River");
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    ASSERT_EQ(source->Next(points, count, coverage), NextSegment::kSegment);
    EXPECT_EQ(coverage.GetString(), "Coverage/Drainage/River");
    // Asking again changes the coverage of what follows and does not restart the iteration.
    EXPECT_EQ(reader.GetSegmentSource("Coverage/Ocean/Coast"), source);
    ASSERT_EQ(source->Next(points, count, coverage), NextSegment::kSegment);
    EXPECT_EQ(coverage.GetString(), "Coverage/Ocean/Coast");
    EXPECT_EQ(points.size(), 2u);  // the second part of the first record
}

TEST(ShapefileFixtures, PointZIsRefused) {
    try {
        VectorDatabaseReader reader(UTF8String((kData + "/pyshp-pointz.shp").c_str()));
        ADD_FAILURE() << "accepted";
    } catch (const Shapefile::Error& e) {
        EXPECT_EQ(e.code, Shapefile::Error::kUnsupportedShapeType);
    }
}

// A shapefile of real data from a Debian package, compared with ogrinfo's reading of it at test
// time (python3-geopandas ships Natural Earth's countries and cities; gdal-bin has ogrinfo).
void ExpectRealDataAsOgr(const std::string& path, std::size_t minimumSegments) {
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (python3-geopandas)";
    const std::string ogrText = Output("/usr/bin/python3 " + kData + "/ogr-segments.py '" + path + "' 2>/dev/null");
    if (ogrText.empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) did not run";
    const auto ogr = ParseOgrSegments(ogrText);
    const auto ours = ReadShapefile(path);
    ExpectSameAsOgr(ours, ogr, path);
    std::size_t points = 0;
    for (const Yield& y : ours) points += y.points.size();
    // As many records as GDAL finds features.
    std::set<std::string> records;
    std::istringstream lines(ogrText);
    for (std::string line; std::getline(lines, line);) records.insert(line.substr(0, line.find(' ')));
    const std::string base = path.substr(0, path.size() - 4);
    const Shapefile::Reader reader(File::Open(UTF8String(path.c_str()), File::kRead),
                                   File::Open(UTF8String((base + ".shx").c_str()), File::kRead), nullptr);
    EXPECT_EQ(reader.Index().size(), records.size());
    std::printf("%s: %zu records, %zu segments, %zu points\n", path.c_str(), records.size(), ours.size(), points);
    EXPECT_GE(ours.size(), minimumSegments);
}

const std::string kNaturalEarth = "/usr/lib/python3/dist-packages/geopandas/datasets/";

TEST(ShapefileRealData, NaturalEarthCountries) {
    ExpectRealDataAsOgr(kNaturalEarth + "naturalearth_lowres/naturalearth_lowres.shp", 250);
}

TEST(ShapefileRealData, NaturalEarthCities) {
    ExpectRealDataAsOgr(kNaturalEarth + "naturalearth_cities/naturalearth_cities.shp", 200);
}

// Every country's border as one record of some 51,000 points in 288 parts (ogr2ogr collects the
// boundaries and densifies them to 0.2 degrees at test time): a record large enough to be decoded
// at once on the worker pool, read as GDAL reads it, by Next and by NextPoints alike.
TEST(ShapefileRealData, NaturalEarthBordersAsOneLargeRecord) {
    const std::string countries = kNaturalEarth + "naturalearth_lowres/naturalearth_lowres.shp";
    if (!std::filesystem::exists(countries)) GTEST_SKIP() << countries << " is not installed (python3-geopandas)";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lum-shapefile-borders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "borders.shp").string();
    const std::string made = Output("ogr2ogr -f 'ESRI Shapefile' '" + path + "' '" + countries +
                                    "' -dialect sqlite -sql 'SELECT ST_Collect(ST_Boundary(geometry)) AS geometry FROM "
                                    "naturalearth_lowres' -nlt MULTILINESTRING -segmentize 0.2 2>/dev/null && echo made");
    if (made.empty()) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "ogr2ogr (gdal-bin, with SQLite) did not run";
    }
    ExpectRealDataAsOgr(path, 250);
    const std::vector<Yield> byNext = ReadShapefile(path);
    std::size_t points = 0;
    for (const Yield& y : byNext) points += y.points.size();
    EXPECT_GT(points, 40000u);
    VectorDatabaseReader reader(UTF8String(path.c_str()));
    NextSegment& source = *reader.GetSegmentSource("Coverage/Test");
    std::vector<PackedSpherical> all;
    std::size_t segment = 0;
    for (;; ++segment) {
        Path coverage;
        const std::size_t first = all.size();
        if (source.NextPoints(all, coverage) == NextSegment::kEndOfData) break;
        ASSERT_LT(segment, byNext.size());
        EXPECT_TRUE(std::equal(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(), byNext[segment].points.begin(),
                               byNext[segment].points.end()))
            << "segment " << segment;
    }
    EXPECT_EQ(segment, byNext.size());
    std::filesystem::remove_all(folder);
}

}  // namespace
