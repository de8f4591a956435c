#pragma once
// What the shapefile tests compare: every result of a segment source until its end, and GDAL's
// view of a file as ogr-segments.py prints it.

#include "mapdata/segments/NextSegment.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct Yield {
    int result = 0;
    std::vector<PackedSpherical> points;
};

// The results of `source` up to (not including) the end of the data; at most `limit` of them.
inline std::vector<Yield> SegmentsOf(NextSegment& source, std::size_t limit = 1000000) {
    std::vector<Yield> yields;
    std::vector<DBSegment> points;
    for (;;) {
        int count = -1;
        Path coverage;
        const int result = source.Next(points, count, coverage);
        if (result == NextSegment::kEndOfData || yields.size() == limit) break;
        Yield y{result, {}};
        if (result == NextSegment::kSegment) {
            for (const DBSegment& p : points) y.points.push_back(p.fPoint);
            EXPECT_EQ(count, static_cast<int>(points.size()));
        }
        yields.push_back(y);
    }
    return yields;
}

// One line of ogr-segments.py: a null record, or a segment of (x, y) in degrees.
struct OgrSegment {
    bool null = false;
    std::vector<std::pair<double, double>> points;
};

inline std::vector<OgrSegment> ParseOgrSegments(const std::string& text) {
    std::vector<OgrSegment> segments;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string record, word;
        words >> record;
        OgrSegment s;
        while (words >> word) {
            if (word == "null") {
                s.null = true;
                continue;
            }
            const std::size_t comma = word.find(',');
            s.points.emplace_back(std::stod(word.substr(0, comma)), std::stod(word.substr(comma + 1)));
        }
        if (!record.empty()) segments.push_back(s);
    }
    return segments;
}

// Whether a packed point is (x, y) degrees, longitude and latitude, within half a packing step
// (and the rounding of the degree-to-radian product); a latitude past a pole must be invalid.
inline bool PacksAs(PackedSpherical p, double x, double y) {
    constexpr double kRadian = lum::kRadiansPerDegree;
    using lum::kPi;
    const double halfLat = kPi / 1073741823.0 / 2 + 1e-15, halfLon = 2 * kPi / 2147483647.0 / 2 + 1e-15;
    if (std::fabs(y) > 90) return p == PackedSpherical::kInvalid;
    const Spherical s = PackedSpherical::Unpack(p);
    double dLon = std::remainder(s.longitude - x * kRadian, 2 * kPi);
    return std::fabs(s.latitude - y * kRadian) <= halfLat && std::fabs(dLon) <= halfLon;
}

// Compares a source's results with GDAL's segments, point by point.
inline void ExpectSameAsOgr(const std::vector<Yield>& ours, const std::vector<OgrSegment>& ogr, const std::string& name) {
    ASSERT_EQ(ours.size(), ogr.size()) << name;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (ogr[i].null) {
            EXPECT_EQ(ours[i].result, NextSegment::kNullShape) << name << " segment " << i;
            continue;
        }
        ASSERT_EQ(ours[i].result, NextSegment::kSegment) << name << " segment " << i;
        ASSERT_EQ(ours[i].points.size(), ogr[i].points.size()) << name << " segment " << i;
        for (std::size_t j = 0; j < ogr[i].points.size(); ++j)
            EXPECT_TRUE(PacksAs(ours[i].points[j], ogr[i].points[j].first, ogr[i].points[j].second))
                << name << " segment " << i << " point " << j << ": " << ogr[i].points[j].first << ", "
                << ogr[i].points[j].second;
    }
}
