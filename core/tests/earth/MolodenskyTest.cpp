// The Molodensky shift against PROJ's (data/make_molodensky.py), and its edge cases.

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "earth/Molodensky.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Multiplying by this turns the table's degrees into the radians that Spherical takes; dividing
// turns results back.
constexpr double kRadian = lum::kRadiansPerDegree;

// One line of the table: the names of two datums, the point to shift (lat, lon, h) and the
// expected result (lat2, lon2, h2). Angles are in degrees, heights in metres.
struct Row {
    std::string source, target;
    double lat = 0, lon = 0, h = 0, lat2 = 0, lon2 = 0, h2 = 0;
};

std::vector<Row> Load() {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/molodensky.csv")) {
        // The two leading cells are names, so the numbers start at cell 2. A row with too few
        // values throws from at() instead of reading past the end.
        const std::vector<double> v = ReferenceTable::Numbers(cells, 2);
        rows.push_back({cells.at(0), cells.at(1), v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5)});
    }
    return rows;
}

TEST(Molodensky, AgreesWithProj) {
    const std::vector<Row> rows = Load();
    // Without this, an empty or truncated table would pass with little or nothing compared.
    ASSERT_GE(rows.size(), 1000u);
    std::map<std::string, Datum> datums;
    // Looks each datum up by name only once. Two references from here are held during one call
    // below; that works because inserting into a std::map leaves references to its other elements
    // valid.
    auto datum = [&datums](const std::string& name) -> const Datum& {
        auto it = datums.find(name);
        if (it == datums.end()) it = datums.emplace(name, Datum::FromName(UTF8String(name))).first;
        return it->second;
    };
    double worstAngle = 0, worstHeight = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source + " -> " + r.target);
        double h2 = 0;
        // The ellipsoidal height travels beside the point, in as r.h and out through h2, while the
        // point's own height stays 0.
        const Spherical p = Molodensky::ShiftBySourceMinusTarget(Spherical(r.lat * kRadian, r.lon * kRadian, 0), r.h,
                                                                 datum(r.source), datum(r.target), h2);
        const double lat = p.latitude / kRadian, lon = p.longitude / kRadian;
        // 1e-10 degrees of latitude is about 0.01 mm on the ground.
        EXPECT_NEAR(lat, r.lat2, 1e-10) << r.lat << " " << r.lon;
        EXPECT_NEAR(lon, r.lon2, 1e-10) << r.lat << " " << r.lon;
        EXPECT_NEAR(h2, r.h2, 1e-6) << r.lat << " " << r.lon;
        EXPECT_EQ(p.height, 0);
        worstAngle = std::max({worstAngle, std::fabs(lat - r.lat2), std::fabs(lon - r.lon2)});
        worstHeight = std::max(worstHeight, std::fabs(h2 - r.h2));
    }
    std::printf("Molodensky against PROJ, %zu points: worst %.1e degrees, %.1e m\n", rows.size(), worstAngle, worstHeight);
}

TEST(Molodensky, AtTheEquatorWithEqualEllipsoidsOnlyTheShiftRemains) {
    // Two datums on one ellipsoid: Δa = Δf = 0.
    const Datum source = Datum::FromName("Tokyo Datum::Korea Molodensky");  // -147, 506, 687 on Bessel 1841
    const Datum target = Datum::FromName("Bessel 1841");
    const double a = source.GetSemiMajorAxis().ToMeters(), e2 = source.GetEccentricitySquared();
    // At latitude 0 the radius of curvature along the meridian is a(1 - e²) and the one across it
    // is a.
    const double m = a * (1 - e2), n = a, h = 100;
    double h2 = 0;
    const Spherical p = Molodensky::ShiftBySourceMinusTarget(Spherical(0, 0, 0), h, source, target, h2);
    // At latitude 0, longitude 0 the x axis points up, y east and z north. So 687 m moves the
    // point north, 506 m moves it east, and -147 m changes the height from 100 to -47. Dividing by
    // radius plus height turns metres into radians.
    EXPECT_NEAR(p.latitude, 687 / (m + h), 1e-15);
    EXPECT_NEAR(p.longitude, 506 / (n + h), 1e-15);
    EXPECT_NEAR(h2, h - 147, 1e-9);
    // The other variant shifts by the opposite translation.
    const Spherical q = Molodensky::ShiftByTargetMinusSource(Spherical(0, 0, 0), h, source, target, h2);
    EXPECT_NEAR(q.latitude, -687 / (m + h), 1e-15);
    EXPECT_NEAR(q.longitude, -506 / (n + h), 1e-15);
    EXPECT_NEAR(h2, h + 147, 1e-9);
}

TEST(Molodensky, VariantsAgreeWhenTheTranslationsAreEqual) {
    const Datum source = Datum::FromName("North American Datum 1927::USA Mean Molodensky");
    // This translation has to equal the source datum's own, so that their difference is zero
    // whichever is subtracted from the other. That is why the results below are compared exactly.
    const Datum target = Datum::FromTransform(GeodeticTransform::FromParameters(
        "", GeodeticDatum(Ellipsoid::FromName("WGS 84")), -8, 160, 176, 0, 0, 0, 1, -1));
    double h1 = 0, h2 = 0;
    const Spherical point(0.7, -1.9, 0);
    const Spherical p = Molodensky::ShiftBySourceMinusTarget(point, 50, source, target, h1);
    const Spherical q = Molodensky::ShiftByTargetMinusSource(point, 50, source, target, h2);
    EXPECT_EQ(p.latitude, q.latitude);
    EXPECT_EQ(p.longitude, q.longitude);
    EXPECT_EQ(h1, h2);
    EXPECT_NE(p.latitude, point.latitude);  // the ellipsoids still differ
}

TEST(Molodensky, UnsetDatumsAreRefused) {
    double h = 0;
    const Datum wgs = Datum::WGS84();
    // The unset datum is the source in the first call and the target in the second.
    EXPECT_THROW(Molodensky::ShiftBySourceMinusTarget(Spherical(0, 0, 0), 0, Datum(), wgs, h), DatumError);
    EXPECT_THROW(Molodensky::ShiftByTargetMinusSource(Spherical(0, 0, 0), 0, wgs, Datum(), h), DatumError);
}

}  // namespace
