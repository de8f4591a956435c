// Every Shapefile::Error, each raised by a fixture with one field patched, the order of the
// checks, and the counts a damaged file must not make the reader trust.

#include "mapdata/shapefile/ShapefileReader.h"
#include "runtime/files/FileException.h"

#include "AllocationProbe.h"
#include "SegmentsOf.h"
#include "ShapefileFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Damages shapefiles held in memory by writing at fixed byte offsets, then checks how opening them
// and reading every segment ends. Files::Error does both steps and turns a Shapefile::Error into
// its number, or -1 when none is raised; a File::Exception passes through it, which the truncation
// test relies on. The cases share no state, since each one patches its own Files. The message
// table is checked apart, on errors built directly from their codes. The constant below is WKT
// left open on purpose: a case appends its UNIT, any AXIS entries and the closing bracket.
const char* const kGeographic =
    "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],";

TEST(ShapefileErrors, EachCodeFromOnePatchedField) {
    // The patch is a plain function pointer, so the lambdas in the table cannot capture; what a
    // patch needs, such as a record's offset, it reads from the Files it is given. A code of -1
    // marks a change the reader must accept, which pins the other side of a limit.
    struct Case {
        const char* name;
        const char* fixture;
        void (*patch)(Files&);
        int code;
    };
    // Lengths and index offsets count 16-bit words. An index is 50 words of header plus 4 per
    // record, so 52 ends inside an entry and 46 is shorter than the header. The first record's
    // header is at byte 100, its shape type at 108 and, in lines and polygons, its part table at
    // 152. The first polyline has 11 points in parts starting at 0, 4 and 6, so 5 then 4 decreases
    // and 12 lies past the points. The first polygon has two parts, so its points start at 160 and
    // 160 + 4 * 16 is the x that closes its five-point ring.
    const Case cases[] = {
        {"unpatched", "pyshp-points", [](Files&) {}, -1},
        {"main file code little-endian", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 0, 9994); }, 0},
        {"index file code", "pyshp-points", [](Files& f) { PutBigEndian32(f.index, 0, 9995); }, 0},
        {"length with its top bit", "pyshp-points", [](Files& f) { PutBigEndian32(f.main, 24, 0x80000000u); }, 1},
        {"length 0x7FFFFFFF", "pyshp-points", [](Files& f) { PutBigEndian32(f.main, 24, 0x7FFFFFFFu); }, -1},
        {"version big-endian", "pyshp-points", [](Files& f) { PutBigEndian32(f.main, 28, 1000); }, 2},
        {"header shape type 2", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 32, 2); }, 3},
        {"record shape type 7", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 108, 7); }, 3},
        {"index of 52 words", "pyshp-points", [](Files& f) { PutBigEndian32(f.index, 24, 52); }, 4},
        {"index of 46 words", "pyshp-points", [](Files& f) { PutBigEndian32(f.index, 24, 46); }, 4},
        {"index longer than its file", "pyshp-points", [](Files& f) { PutBigEndian32(f.index, 24, 50 + 4 * 100); }, 4},
        {".prj of 100000 bytes", "pyshp-points", [](Files& f) { f.prj.resize(100000, ' '); }, 5},
        {".prj of 99999 bytes", "pyshp-points", [](Files& f) { f.prj.resize(99999, ' '); }, -1},
        {".prj projected", "pyshp-points",
         [](Files& f) { f.prj = "PROJCS[\"p\"," + f.prj + ",PROJECTION[\"Mercator\"],UNIT[\"m\",1]]"; }, 6},
        {".prj axis UP", "pyshp-points",
         [](Files& f) { f.prj = std::string(kGeographic) + "UNIT[\"d\",0.0174532925199433],AXIS[\"E\",EAST],AXIS[\"U\",UP]]"; }, 7},
        {".prj authority epsg", "pyshp-points",
         [](Files& f) { f.prj = std::string(kGeographic) + "UNIT[\"d\",0.0174532925199433,AUTHORITY[\"epsg\",\"9102\"]]]"; }, 8},
        {".prj unit 9104", "pyshp-points",
         [](Files& f) { f.prj = std::string(kGeographic) + "UNIT[\"d\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9104\"]]]"; }, 9},
        {".prj 9102 with a factor of 1", "pyshp-points",
         [](Files& f) { f.prj = std::string(kGeographic) + "UNIT[\"d\",1,AUTHORITY[\"EPSG\",\"9102\"]]]"; }, 10},
        {"header PointZ", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 32, 11); }, 11},
        {"index header PointZ", "pyshp-points", [](Files& f) { PutLittleEndian32(f.index, 32, 11); }, 11},
        {"header Null", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 32, 0); }, 11},
        {"header PolyLineM", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 32, 23); }, 11},
        {"header MultiPatch", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 32, 31); }, 11},
        {"record PointZ in a point file", "pyshp-points", [](Files& f) { PutLittleEndian32(f.main, 108, 11); }, 12},
        {"record Polygon in a polyline file", "pyshp-lines", [](Files& f) { PutLittleEndian32(f.main, 108, 5); }, 12},
        {"first record numbered 2", "pyshp-points", [](Files& f) { PutBigEndian32(f.main, 100, 2); }, 13},
        {"second polyline record numbered 3", "pyshp-lines",
         [](Files& f) { PutBigEndian32(f.main, 2 * std::size_t{GetBigEndian32(f.index, 108)}, 3); }, 13},
        {"decreasing part starts", "pyshp-lines", [](Files& f) { PutLittleEndian32(f.main, 156, 5); PutLittleEndian32(f.main, 160, 4); }, 13},
        {"a part start past the points", "pyshp-lines", [](Files& f) { PutLittleEndian32(f.main, 160, 12); }, 13},
        {"a ring not closed", "pyshp-polygons", [](Files& f) { PutDouble(f.main, 160 + 4 * 16, 0.001); }, 14},
        {"a ring closed within the packing", "pyshp-polygons", [](Files& f) { PutDouble(f.main, 160 + 4 * 16, 1e-12); }, -1},
        {".prj empty", "pyshp-points", [](Files& f) { f.prj.clear(); }, 15},
        {".prj with a byte-order mark", "pyshp-points", [](Files& f) { f.prj = "\xEF\xBB\xBF" + f.prj; }, 15},
        {".prj 9122 with a factor of 1", "pyshp-points",
         [](Files& f) { f.prj = std::string(kGeographic) + "UNIT[\"d\",1,AUTHORITY[\"EPSG\",\"9122\"]]]"; }, 16},
        // The .prj comes first of all, the index header before the main header.
        {".prj before the headers", "pyshp-points", [](Files& f) { f.prj.clear(); PutBigEndian32(f.main, 0, 1); }, 15},
        {"index before main", "pyshp-points", [](Files& f) { PutBigEndian32(f.main, 0, 1); PutBigEndian32(f.index, 28, 1); }, 2},
        {"index length before the main header", "pyshp-points",
         [](Files& f) { PutBigEndian32(f.main, 0, 1); PutBigEndian32(f.index, 24, 51); }, 4},
    };
    for (const Case& c : cases) {
        Files files = Files::Fixture(c.fixture);
        // ReadBytes gives an empty string for a file it cannot open, and the Put functions index
        // without a bounds check, so a missing fixture has to stop the test before the patch runs.
        ASSERT_FALSE(files.main.empty()) << c.fixture;
        c.patch(files);
        // Reading to the end matters as much as opening: a bad record number, part table or ring
        // lies in the records, beyond the headers. The -1 cases likewise pass only if every
        // segment can be read.
        EXPECT_EQ(files.Error(), c.code) << c.name;
    }
}

TEST(ShapefileErrors, Messages) {
    // The position in this array is the code, so a new code's message must go in before the last
    // entry and the bound of the loop below must grow with it.
    const char* const messages[] = {
        "Shapefile::Error: Shapefile's header signature is not \"9994\"",
        "Shapefile::Error: Shapefile's declared length is negative",
        "Shapefile::Error: Shapefile's version is not \"1000\", so is unknown",
        "Shapefile::Error: Shapefile contains an unknown shape definition",
        "Shapefile::Error: Index file's length is incoherent",
        "Shapefile::Error: Projection (.prj) side-car file's length is unrealistically large",
        "Shapefile::Error: Only \"geographic projection\" is supported",
        "Shapefile::Error: A declared WKT axis is unexpected (e.g., UP instead of NORTH)",
        "Shapefile::Error: Angular unit authority must be EPSG",
        "Shapefile::Error: The given EPSG angular unit code is unsupported",
        "Shapefile::Error: The unit conversion factor does not seem to match the EPSG authority's declaration",
        "Shapefile::Error: Lumora only supports Point, Multipoint, Polyline, and Polygon Shapefiles",
        "Shapefile::Error: The Shapefile mixes shape types; this is not allowed",
        "Shapefile::Error: The Shapefile's data appears to be incoherent",
        "Shapefile::Error: A polygon in the shapefile is not closed",
        "Shapefile::Error: The .prj file is malformed",
        "Shapefile::Error: The .prj file uses a non-standard definition for degrees; Lumora cannot honor it.",
        "Shapefile::Error: A point in the shapefile is not a valid latitude and longitude",
        "Shapefile::Error: unknown error",
    };
    // Code 18 is the first one past the known range and must give the same fallback text as -1.
    for (int code = 0; code <= 18; ++code) EXPECT_STREQ(Shapefile::Error(code).what(), messages[code]) << code;
    EXPECT_STREQ(Shapefile::Error(-1).what(), "Shapefile::Error: unknown error");
    const Shapefile::Error copy = Shapefile::Error(13);
    EXPECT_EQ(copy.code, 13);
}

TEST(ShapefileErrors, TruncatedFilesRaiseTheFileLayersError) {
    for (const char* fixture : {"pyshp-points", "pyshp-lines", "pyshp-polygons", "pyshp-multipoints"}) {
        const Files whole = Files::Fixture(fixture);
        // Steps of 7 bytes make the cuts fall at varying places within the 4-byte and 8-byte
        // fields: 98 ends inside the file header, 105 inside the first record's header. The index
        // stays whole, so it still announces every record.
        for (std::size_t cut = 0; cut < whole.main.size(); cut += 7) {
            Files files = whole;
            files.main.resize(cut);
            try {
                files.Error();
            } catch (const File::Exception& e) {
                EXPECT_EQ(e.GetErrorCode(), File::kErrorEndOfFile);
            }
        }
    }
}

// A record or index claiming about a gigabyte in a file of a hundred bytes or so.
TEST(ShapefileErrors, AGigabyteCountInASmallFileIsRefusedWithoutAllocating) {
    struct Case {
        const char* name;
        const char* fixture;
        void (*patch)(Files&);
    };
    // 1 << 26 points of 16 bytes and 1 << 28 part starts of 4 bytes are each 2^30 bytes, and
    // 0xFFFFFFFF is -1 if taken as signed. The index length 2147483634 keeps its top bit clear and
    // is 50 + 4 * 536870896, a whole number of entries, so only the real size of the file shows it
    // to be false.
    const Case cases[] = {
        {"multipoint count", "pyshp-multipoints", [](Files& f) { PutLittleEndian32(f.main, 144, 1u << 26); }},
        {"polyline point count", "pyshp-lines", [](Files& f) { PutLittleEndian32(f.main, 148, 1u << 26); }},
        {"polyline part count", "pyshp-lines", [](Files& f) { PutLittleEndian32(f.main, 144, 1u << 28); }},
        {"polygon part count", "pyshp-polygons", [](Files& f) { PutLittleEndian32(f.main, 144, 0xFFFFFFFFu); }},
        // An index of nothing but its 100-byte header that announces 4 GB of entries.
        {"index length", "pyshp-points", [](Files& f) { PutBigEndian32(f.index, 24, 2147483634u); f.index.resize(100); }},
    };
    for (const Case& c : cases) {
        Files files = Files::Fixture(c.fixture);
        c.patch(files);
        // 200 bytes still hold the first record's counts, at 144 and 148. The min keeps a shorter
        // file as it is, because resize would otherwise pad it with zeros.
        files.main.resize(std::min<std::size_t>(files.main.size(), 200));
        int code = -2;
        // Only the opening and reading run inside the probe, so the memory used to load and patch
        // the fixture does not count. The -2 set above is neither an error code nor the -1 for
        // none.
        const std::size_t largest = AllocationProbe::LargestDuring([&] { code = files.Error(); });
        // A false index length is refused as code 4 while the index is checked; the other counts
        // belong to a record and make its data incoherent, code 13.
        EXPECT_EQ(code, std::string(c.name) == "index length" ? 4 : 13) << c.name;
        // The right code is not enough: a reader that reserved room for the count first and
        // refused it afterwards would also return it, but would ask for far more than 4096 bytes.
        EXPECT_LT(largest, 4096u) << c.name;
    }
}

}  // namespace
