// The SMSB source over records written in the test: the format's worked examples, the joining of
// continued records and the records that run past the end.

#include "mapdata/native/NextSegmentS.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kRadian = lum::kRadiansPerDegree;

struct Point { float longitude, southLatitude; };

void BigEndian(std::string& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One record of `points`, announcing `announced` points (their number by default).
std::string Record(const std::vector<Point>& points, long announced = -1) {
    std::string r(34, 'h');
    BigEndian(r, static_cast<std::uint32_t>(announced < 0 ? points.size() : announced), 2);
    r += std::string(26, 'h');
    for (const Point& p : points) {
        BigEndian(r, std::bit_cast<std::uint32_t>(p.longitude), 4);
        BigEndian(r, std::bit_cast<std::uint32_t>(p.southLatitude), 4);
    }
    return r;
}

PackedSpherical Packed(Point p) {
    return PackedSpherical::Pack(-static_cast<double>(p.southLatitude) * kRadian, static_cast<double>(p.longitude) * kRadian);
}

// The segments of `data` as point counts, until the end.
std::vector<std::size_t> SegmentSizes(const std::string& data) {
    NextSegmentS source(data, Path::Intern("Coverage/Test"));
    std::vector<std::size_t> sizes;
    std::vector<DBSegment> points;
    int count = -1;
    Path coverage;
    while (source.Next(points, count, coverage) == NextSegment::kSegment) {
        EXPECT_EQ(coverage.GetString(), "Coverage/Test");
        EXPECT_EQ(count, static_cast<int>(points.size()));
        sizes.push_back(points.size());
        if (sizes.size() > 100) break;
    }
    return sizes;
}

TEST(SMSB, OneRecordIsOneSegment) {
    const std::vector<Point> three = {{10.0f, 20.0f}, {-170.5f, -45.25f}, {190.0f, 0.0f}};
    const std::string data = Record(three);
    NextSegmentS source(data, Path::Intern("Coverage/Ocean/Coast"));
    EXPECT_EQ(source.HeaderSize(), 92u);
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    ASSERT_EQ(source.Next(points, count, coverage), NextSegment::kSegment);
    EXPECT_EQ(coverage.GetString(), "Coverage/Ocean/Coast");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(count, 3);
    const std::int64_t links[] = {1, 1, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(points[i].fPoint, Packed(three[i])) << i;
        EXPECT_EQ(points[i].fLink, links[i]);
        EXPECT_EQ(points[i].fBack, 0);
    }
    // Longitude 10, latitude 20 stored: 20 degrees south, 10 east; 190 east is 170 west.
    EXPECT_EQ(points[0].fPoint, PackedSpherical::Pack(-20 * kRadian, 10 * kRadian));
    EXPECT_EQ(points[2].fPoint, PackedSpherical::Pack(0, -170 * kRadian));
    EXPECT_EQ(source.Next(points, count, coverage), NextSegment::kEndOfData);
}

TEST(SMSB, ContinuedRecordsJoinOnlyOverAnIdenticalPoint) {
    std::vector<Point> full(65535);
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = {static_cast<float>(i % 360) - 180.0f, static_cast<float>(i % 170) - 85.0f};
    const Point last = full.back();
    const std::string first = Record(full);
    EXPECT_EQ(SegmentSizes(first + Record({last, {1, 1}, {2, 2}, {3, 3}})), (std::vector<std::size_t>{65538}));
    // +0.0 and -0.0 are different bytes: two segments.
    std::vector<Point> zero = full;
    zero.back() = {0.0f, 5.0f};
    EXPECT_EQ(SegmentSizes(Record(zero) + Record({{-0.0f, 5.0f}, {1, 1}})), (std::vector<std::size_t>{65535, 2}));
    // A chain of three records is one segment; a record of fewer points ends it.
    EXPECT_EQ(SegmentSizes(first + Record(std::vector<Point>(65535, last)) + Record({last, {9, 9}}) + Record({{4, 4}})),
              (std::vector<std::size_t>{65535 + 65534 + 1, 1}));
}

TEST(SMSB, EmptyRecordsAndRecordsPastTheEnd) {
    EXPECT_EQ(SegmentSizes(Record({}) + Record({{1, 1}, {2, 2}})), (std::vector<std::size_t>{0, 2}));
    // A record announcing more points than the data holds ends the data at once.
    EXPECT_EQ(SegmentSizes(Record({{1, 1}, {2, 2}}, 3)), std::vector<std::size_t>{});
    EXPECT_EQ(SegmentSizes(Record({{1, 1}}) + Record({{1, 1}}, 65535)), (std::vector<std::size_t>{1}));
    // Fewer than 70 bytes where a record would start: the end.
    EXPECT_EQ(SegmentSizes(std::string(69, '\0')), std::vector<std::size_t>{});
    EXPECT_EQ(SegmentSizes(Record({{1, 1}}) + std::string(69, '\xFF')), (std::vector<std::size_t>{1}));
    // Latitudes past a pole are kept as invalid points.
    const std::string data = Record({{0, 91}});
    NextSegmentS source(data, Path());
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    ASSERT_EQ(source.Next(points, count, coverage), NextSegment::kSegment);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].fPoint, PackedSpherical::kInvalid);
}

}  // namespace
