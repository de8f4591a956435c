// The text source: the format's worked examples in every line-end convention, its errors and the
// counts it must not trust.

#include "mapdata/native/NextSegmentT.h"
#include "mapdata/segments/VectorDatabaseError.h"

#include "AllocationProbe.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NextSegmentTTestFile {
namespace {

constexpr double kRadian = lum::kRadiansPerDegree;

struct Result {
    std::vector<std::vector<PackedSpherical>> segments;
    int error = -1;  // the error code that ended the reading, or -1 for the end of the data
};

Result Read(const std::string& text) {
    NextSegmentT source(text, Path::Intern("Coverage/Drainage/River"));
    Result result;
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    try {
        while (source.Next(points, count, coverage) == NextSegment::kSegment) {
            EXPECT_EQ(coverage.GetString(), "Coverage/Drainage/River");
            std::vector<PackedSpherical> segment;
            for (const DBSegment& p : points) {
                EXPECT_EQ(p.fLink, 1);
                segment.push_back(p.fPoint);
            }
            result.segments.push_back(segment);
            if (result.segments.size() > 100) break;
        }
    } catch (const VectorDatabaseError& e) {
        result.error = e.Code();
    }
    return result;
}

PackedSpherical Degrees(double latitude, double longitude) {
    return PackedSpherical::Pack(latitude * kRadian, longitude * kRadian);
}

const std::vector<PackedSpherical> kTwoPoints = {Degrees(20, 10), Degrees(21, 11)};

TEST(TextFormat, LineEndsBlankLinesAndWhiteSpace) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "A\tB\t2\n10\t20\n11\t21\n",
        "A\tB\t2\r\n10\t20\r\n11\t21",
        "A\tB\t2\r10\t20\r11\t21\r",
        "\n\nA\tB\t2\n\n10\t20\r\n\r\n11\t21\n\n",
        "  A \t B\t 2 \n10\t\t20\n \xC2\xA0" "11\t21\n",  // two tabs in a row, no-break spaces
        "\v\nA\tB\t2\n10\t20\n11\t21\n\v\n",               // lone vertical tabs where a preface is due
        "A\tB\t-2\n10\t20\n11\t21\n",                      // a negative count stands for its magnitude
        "A\tB\t2\n10\t20\n11\t21\n\0garbage after the end"s,  // the text ends at a NUL
    };
    for (const std::string& text : texts) {
        const Result r = Read(text);
        EXPECT_EQ(r.error, -1) << text;
        EXPECT_EQ(r.segments, std::vector<std::vector<PackedSpherical>>{kTwoPoints}) << text;
    }
}

TEST(TextFormat, SegmentsOfAnySizeAndTheValuesThatPackAsInvalid) {
    const Result r = Read("x\ty\t0\nx\ty\t1\n-190\t45\nx\ty\t3\n0\t91\n0\tinfinity\n\xE2\x88\x9E\t0\n");
    ASSERT_EQ(r.error, -1);
    ASSERT_EQ(r.segments.size(), 3u);
    EXPECT_TRUE(r.segments[0].empty());
    EXPECT_EQ(r.segments[1], std::vector<PackedSpherical>{Degrees(45, 170)});
    EXPECT_EQ(r.segments[2], std::vector<PackedSpherical>(3, PackedSpherical::kInvalid));
}

TEST(TextFormat, Errors) {
    struct Case { const char* text; int error; };
    const Case cases[] = {
        {"A B 2\n10\t20\n11\t21\n", 0},         // spaces instead of tabs
        {"\tB\t2\n10\t20\n11\t21\n", 0},        // an empty first name leaves two fields
        {"A\tB\tC\t2\n10\t20\n11\t21\n", 0},
        {"A\tB\ttwo\n10\t20\n", 0},
        {"A\tB\t2.0\n10\t20\n11\t21\n", 0},
        {"A\tB\t2147483648\n", 0},
        {"A\tB\t2\n10\t20\n", 2},                 // the text ends after one of two lines
        {"A\tB\t2\n10\t20\nx\ty\t1\n", 1},        // a preface where a coordinate is due
        {"A\tB\t1\n10\xC2\xB0\t20\n", 1},         // a degree sign after the number
        {"A\tB\t1\n10\t20\t30\n", 1},
        {"A\tB\t1\n10\n", 1},
        {"A\tB\t1\nnan\t20\n", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text).error, c.error) << c.text;
    EXPECT_STREQ(VectorDatabaseError(0).what(),
                 "VectorDatabaseReader: Polygon preface must contain two names separated by a tab, and then the count of points");
    EXPECT_STREQ(VectorDatabaseError(1).what(), "VectorDatabaseReader: Cannot parse geographic coordinate");
    EXPECT_STREQ(VectorDatabaseError(2).what(),
                 "VectorDatabaseReader: The number of coordinates does not match the count in the preface");
    EXPECT_STREQ(VectorDatabaseError(4).what(),
                 "VectorDatabaseReader: The text begins with a UTF-16 byte-order mark but is not valid UTF-16");
    EXPECT_STREQ(VectorDatabaseError(5).what(), "VectorDatabaseReader: unknown error");
}

TEST(TextFormat, AHugeCountReservesNoMoreThanTheTextHolds) {
    for (const char* text : {"A\tB\t1000000000\n10\t20\n", "A\tB\t-2147483648\n10\t20\n", "A\tB\t2147483647\n"}) {
        int error = -1;
        const std::size_t largest = AllocationProbe::LargestDuring([&] { error = Read(text).error; });
        EXPECT_EQ(error, 2) << text;
        EXPECT_LT(largest, 1000u) << text;
    }
}

}  // namespace

}  // namespace NextSegmentTTestFile
