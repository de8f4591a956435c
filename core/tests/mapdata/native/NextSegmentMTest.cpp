// The MCAM source over entries written in the test: the format's worked examples, its nesting
// markers, the closed-ring step and its errors.

#include "mapdata/native/NextSegmentM.h"
#include "mapdata/segments/VectorDatabaseError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds MCAM data in memory from 16-bit triples and compares what NextSegmentM reads from it,
// element by element, with expected segments. An Entry is one six-byte record: a word, then
// latitude and longitude in arc minutes. In the examples a word from 1000 up starts a segment and
// selects its coverage, while the words 3 to 5 continue it at a nesting level, 5 being the
// outermost. Bytes encodes the entries and ExpectSegments drains a source over them.
struct Entry { std::uint16_t word; std::int16_t latitude, longitude; };

std::string Bytes(const std::vector<Entry>& entries) {
    std::string data;
    for (const Entry& e : entries)
        for (std::uint16_t v : {e.word, static_cast<std::uint16_t>(e.latitude), static_cast<std::uint16_t>(e.longitude)}) {
            // Low byte first: 1000, or 0x03E8, becomes E8 03. The casts to an unsigned type keep
            // the two's complement bits of a negative coordinate.
            data += static_cast<char>(v & 0xFF);
            data += static_cast<char>(v >> 8);
        }
    return data;
}

// link is the distance to the next element of the same run, 0 at its end. back is how many
// elements lie between an element and the one that links to it: in the first example element 0 has
// link 3, so element 3 has back 2. A link of 0xFFFF marks an added marker, which repeats the point
// of the element after it.
struct Element { std::int16_t latitude, longitude; std::int64_t link, back; };

struct Segment {
    const char* coverage;
    std::vector<Element> elements;
    // Counts the outermost run only: the five elements of the first example give 3, for elements
    // 0, 3 and 4.
    int count;
};

struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<Segment> segments;  // then the end of the data
};

void ExpectSegments(const Case& c) {
    SCOPED_TRACE(c.name);
    const std::string data = Bytes(c.entries);
    NextSegmentM source(data);
    EXPECT_EQ(source.HeaderSize(), 0u);
    std::vector<DBSegment> points;
    for (const Segment& expected : c.segments) {
        // No expected count is -1, so a call that left count untouched would fail. points is
        // shared by all the calls, so Next has to replace its contents, not append.
        int count = -1;
        Path coverage;
        ASSERT_EQ(source.Next(points, count, coverage), NextSegment::kSegment);
        EXPECT_EQ(coverage.GetString(), expected.coverage);
        EXPECT_EQ(count, expected.count);
        ASSERT_EQ(points.size(), expected.elements.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Element& e = expected.elements[i];
            EXPECT_EQ(points[i].fPoint, PackedSpherical::PackArcMinutes(e.latitude, e.longitude)) << i;
            EXPECT_EQ(points[i].fLink, e.link) << i;
            EXPECT_EQ(points[i].fBack, e.back) << i;
        }
    }
    int count = 0;
    Path coverage;
    EXPECT_EQ(source.Next(points, count, coverage), NextSegment::kEndOfData);
    // The end is lasting: asking again gives the same answer.
    EXPECT_EQ(source.Next(points, count, coverage), NextSegment::kEndOfData);
}

TEST(MCAM, WorkedExamples) {
    // In the closed ring, element 0 links to 1 and element 1 links to 3, so the outermost walk is
    // (0,0), (10,20), (0,0) and the count is 3. In the last case 10800 arc minutes are 180
    // degrees, which packs as the same meridian's negative value.
    const Case cases[] = {
        {"one nested run",
         {{1000, 0, 0}, {3, 10, 20}, {3, 20, 40}, {5, 30, 60}, {5, 40, 80}},
         {{"Coverage/Ocean/Coast", {{0, 0, 3, 0}, {10, 20, 1, 0}, {20, 40, 0, 0}, {30, 60, 1, 2}, {40, 80, 0, 0}}, 3}}},
        {"two segments",
         {{2001, 0, 0}, {5, 10, 20}, {7002, 50, 100}, {4, 60, 120}, {5, 70, 140}},
         {{"Coverage/Political boundary/International de facto", {{0, 0, 1, 0}, {10, 20, 0, 0}}, 2},
          {"Coverage/Drainage/River", {{50, 100, 2, 0}, {60, 120, 0, 0}, {70, 140, 0, 1}}, 2}}},
        {"coming back over two levels adds one marker",
         {{1000, 0, 0}, {4, 10, 20}, {3, 20, 40}, {5, 30, 60}},
         {{"Coverage/Ocean/Coast", {{0, 0, 4, 0}, {10, 20, 0, 0}, {20, 40, 0, 0}, {30, 60, 0xFFFF, 1}, {30, 60, 0, 3}}, 2}}},
        {"a closed ring is re-linked and loses its last element",
         {{1000, 0, 0}, {4, 10, 20}, {3, 20, 40}, {5, 0, 0}},
         {{"Coverage/Ocean/Coast", {{0, 0, 1, 0}, {10, 20, 2, 0}, {20, 40, 0, 0}, {0, 0, 0, 1}}, 3}}},
        {"a degenerate ring is empty", {{1000, 0, 0}, {3, 10, 20}, {5, 0, 0}}, {{"Coverage/Ocean/Coast", {}, 0}}},
        {"an out-and-back ring at one level is empty too", {{1000, 0, 0}, {5, 60, 60}, {5, 0, 0}},
         {{"Coverage/Ocean/Coast", {}, 0}}},
        {"every coverage code",
         {{1999, 1, 1}, {4000, 2, 2}, {5000, 3, 3}, {6500, 4, 4}, {8000, 5, 5}, {9000, 6, 6}},
         {{"Coverage/Ocean/Coast", {{1, 1, 0, 0}}, 1},
          {"Coverage/Political boundary/Provincial", {{2, 2, 0, 0}}, 1},
          {"Coverage/Ocean/Coast", {{3, 3, 0, 0}}, 1},
          {"Coverage/Drainage/Lake", {{4, 4, 0, 0}}, 1},
          {"Coverage/Political boundary/Subprovincial", {{5, 5, 0, 0}}, 1},
          {"Coverage/City", {{6, 6, 0, 0}}, 1}}},
        {"a longitude of 10800 packs as -10800", {{9000, 0, 10800}}, {{"Coverage/City", {{0, -10800, 0, 0}}, 1}}},
    };
    for (const Case& c : cases) ExpectSegments(c);
}

TEST(MCAM, UnknownCodesFailWhereTheSegmentStarts) {
    // The values sit around the accepted ones: 0 and 6 on either side of the nesting words, 999
    // just below the first coverage code, 3000 to 3999 between two accepted thousands, and 10000
    // upwards above the last.
    for (std::uint16_t code : {0, 6, 999, 3000, 3999, 10000, 12000, 65535}) {
        const std::string data = Bytes({{1000, 0, 0}, {5, 1, 1}, {code, 2, 2}, {5, 3, 3}});
        NextSegmentM source(data);
        std::vector<DBSegment> points;
        int count = 0;
        Path coverage;
        ASSERT_EQ(source.Next(points, count, coverage), NextSegment::kSegment) << code;
        EXPECT_EQ(points.size(), 2u) << code;
        // The first call ends its segment in front of the bad code without failing. The error
        // belongs to the next call, and the second round shows that a failed call does not step
        // past the code.
        for (int again = 0; again < 2; ++again) {
            try {
                source.Next(points, count, coverage);
                ADD_FAILURE() << code << " was accepted";
            } catch (const VectorDatabaseError& e) {
                EXPECT_EQ(e.Code(), VectorDatabaseError::kUnknownCoverageCode);
                EXPECT_STREQ(e.what(), "VectorDatabaseReader: A coverage code is not recognized");
            }
        }
    }
}

TEST(MCAM, BytesShortOfAWholeEntryAreNeverRead) {
    // One byte, or a file that ends inside an entry: the data ends there.
    for (std::size_t cut = 0; cut < 6; ++cut) {
        std::string data = Bytes({{1000, 0, 0}, {5, 7, 7}, {5, 8, 8}});
        // Two whole entries take 12 bytes, so cut is the number of bytes left of the third, from
        // none to five.
        data.resize(12 + cut);
        NextSegmentM source(data);
        std::vector<DBSegment> points;
        int count = 0;
        Path coverage;
        ASSERT_EQ(source.Next(points, count, coverage), NextSegment::kSegment) << cut;
        EXPECT_EQ(points.size(), 2u) << cut;
        EXPECT_EQ(source.Next(points, count, coverage), NextSegment::kEndOfData) << cut;
    }
    const std::string one(1, '\x01');
    NextSegmentM source(one);
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    EXPECT_EQ(source.Next(points, count, coverage), NextSegment::kEndOfData);
}

}  // namespace
