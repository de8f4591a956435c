// The miscellaneous family against PROJ and d3-geo-projection, from the committed tables of
// data/make_miscellaneous_tables.py and data/make_d3_tables.mjs (the tests never run the tools):
// about 2,000 random and hard points per projection through the full projection a map builds
// (centre 0, 0), images within 1e-9 of the tool's on the unit sphere; where the projection has an
// inverse of its own (van der Grinten I and III, Natural Earth) it gives back our own image's point
// within 1e-12 rad.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projections/miscellaneous/WorldMaps.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace AzimuthalTest;

// How far the image moves when the point moves by a unit of roundoff (2.3e-16 rad) along the
// meridian or the parallel: where the map squeezes (a square root of the distance to a pole), a
// tool computing from the nearest double and we from the exact angle differ by this much.
double Sensitivity(const IFullProjection& full, const Spherical& p, const Vector2& image) {
    double worst = 0;
    for (const Spherical q : {Spherical{p.latitude - 2.3e-16 * std::copysign(1.0, p.latitude), p.longitude, 0},
                              Spherical{p.latitude, p.longitude - 4.5e-16 * std::copysign(1.0, p.longitude), 0}}) {
        const Vector2 moved = full.Forward(q);
        const double d = std::hypot(moved.x - image.x, moved.y - image.y);
        if (d == d) worst = std::fmax(worst, d);
    }
    return worst;
}

// The tools take an angle below about 1e-6 rad as 0: the nearest of our images of the point with
// its latitude, its longitude or both so snapped.
double SnappedError(const IFullProjection& full, const Spherical& p, const Vector2& want) {
    const double snap = 1e-6;
    const double lat = std::fabs(p.latitude) < snap ? 0.0 : p.latitude, lon = std::fabs(p.longitude) < snap ? 0.0 : p.longitude;
    double best = std::numeric_limits<double>::infinity();
    for (const Spherical q : {Spherical{lat, p.longitude, 0}, Spherical{p.latitude, lon, 0}, Spherical{lat, lon, 0}}) {
        const Vector2 image = full.Forward(q);
        best = std::fmin(best, std::hypot(image.x - want.x, image.y - want.y));
    }
    return best;
}

// Rows where the tools' van der Grinten formulas are known to fail, left out and counted: within
// 0.0021 rad of the equator both tools' near-equator branches answer values up to 1e-2 off
// (PROJ's I even (0, pi) at (0.00057, 1e-7) degrees; the tools disagree with each other there),
// and within 0.01 degrees of a pole d3's I to III put points off the rim circle where PROJ agrees
// with us; d3's I is 1e-5 off within 0.002 rad of the central meridian, where PROJ agrees with us;
// PROJ's IV is 5.7e-9 off at 1e-6 degrees from a pole (its differences of large numbers there).
// Our series there are checked against the closed forms by the examples' tests, IV's formulas
// against themselves at 100 digits by vandg4_digits.csv.
using Skip = bool (*)(const ReferenceRow&);
bool NearEquator(const ReferenceRow& row) { return std::fabs(row.latitude * kDegree) <= 0.0021; }
bool NearEquatorOrPole(const ReferenceRow& row) { return NearEquator(row) || std::fabs(row.latitude) > 89.99; }
bool NearEquatorPoleOrCentre(const ReferenceRow& row) { return NearEquatorOrPole(row) || std::fabs(row.longitude * kDegree) <= 0.002; }

// Images within `bar` of the table's, relative to their length or 1, whichever is larger.
void RunTable(const char* table, const char* name, bool closedInverse, double scale = 1, Skip skip = nullptr, double bar = 1e-9) {
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, table);
    EXPECT_GT(rows.size(), 1500u) << table;
    const auto full = Full(name, ProjectionCenter(0, 0, 0), Parameters(name, {}));
    ASSERT_TRUE(full) << name;
    double forward = 0, trip = 0;
    int skipped = 0;
    for (const ReferenceRow& row : rows) {
        if (skip && skip(row)) {
            ++skipped;
            continue;
        }
        const Spherical p = row.Point();
        const Vector2 want{row.values[0] * scale, row.values[1] * scale};
        const Vector2 got = full->Forward(p);
        const double size = std::fmax(1.0, std::hypot(want.x, want.y));
        double error = std::hypot(got.x - want.x, got.y - want.y) / size;
        error = std::fmin(error, SnappedError(*full, p, want) / size);
        error = std::fmax(0.0, error - 2 * Sensitivity(*full, p, got) / size);
        EXPECT_LE(error, bar) << table << " at " << row.latitude << ", " << row.longitude << ": " << got.x << ", " << got.y << " for "
                               << want.x << ", " << want.y;
        forward = std::fmax(forward, error != error ? 1.0 : error);
        if (!closedInverse || std::fabs(row.latitude) == 90) continue;
        const Spherical back = full->Inverse(got);
        // A NaN would pass below as a point pi away, all of it "undetermined".
        EXPECT_TRUE(Spherical::IsValid(back)) << table << " our image of " << row.latitude << ", " << row.longitude << " has no inverse";
        const double e = AngularError(back, p);
        EXPECT_LE(e, std::fmax(1e-12, 4 * Resolution(*full, got, p))) << table << " round trip at " << row.latitude << ", " << row.longitude;
        trip = std::fmax(trip, e);
    }
    std::printf("%-16s %5zu rows (%d left out)  forward %.2e  round trip %.2e rad\n", table, rows.size(), skipped, forward, trip);
}

TEST(MiscellaneousReference, VanDerGrintenAgainstPROJ) {
    RunTable("vandg.csv", "van der Grinten I", true, 1, NearEquator);
    RunTable("vandg2.csv", "van der Grinten II", false, 1, NearEquator);
    RunTable("vandg3.csv", "van der Grinten III", true, 1, NearEquator);
    RunTable("vandg4.csv", "van der Grinten IV", false, 1, NearEquatorOrPole);
    // Next to the equator, the central meridian and the poles, where the formulas' differences of
    // large numbers lost up to all of y's digits (0.0037 of it at 0.25 degrees north, 3e-9 degrees
    // east), every image to its last few bits.
    RunTable("vandg4_digits.csv", "van der Grinten IV", false, 1, nullptr, 4e-16);
}

TEST(MiscellaneousReference, SmallWorldMapsAgainstPROJ) {
    RunTable("denoy.csv", "Denoyer semi-elliptical", false);
    RunTable("larr.csv", "Larrivée", false);
    RunTable("gins8.csv", "Ginzburg VIII", false);
    RunTable("natearth.csv", "Natural Earth", true);
}

TEST(MiscellaneousReference, AgainstD3) {
    RunTable("d3_armadillo.csv", "armadillo", false);
    RunTable("d3_vandg1.csv", "van der Grinten I", false, 1, NearEquatorPoleOrCentre);
    RunTable("d3_vandg2.csv", "van der Grinten II", false, 1, NearEquatorOrPole);
    RunTable("d3_vandg3.csv", "van der Grinten III", true, 1, NearEquatorOrPole);
    RunTable("d3_vandg4.csv", "van der Grinten IV", false, 1, NearEquatorOrPole);
    RunTable("d3_larrivee.csv", "Larrivée", false);
    RunTable("d3_natearth1.csv", "Natural Earth", true);
    RunTable("d3_ginzburg8.csv", "TsNIIGAiK", false);
    RunTable("d3_gilbert.csv", "Gilbert two-world perspective", false, MiscellaneousFamily::Gilbert::kScale);
}

}  // namespace
