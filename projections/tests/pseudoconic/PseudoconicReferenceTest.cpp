// The pseudoconic family against PROJ, d3-geo-projection and the polyconics' formulas at 50 digits,
// from the committed tables of data/make_pseudoconic_tables.py and data/make_d3_tables.mjs (the
// tests never run the tools):
// thousands of random and hard points per projection, through the full projection a map builds
// (centre 0, 0). Images agree within 1e-9 on the unit sphere (relative to their size where the map
// runs far out) and 1 mm on WGS 84; where the projection has an inverse of its own (Bonne,
// Bottomley, the American polyconic) it gives back our own image's point within 1e-12 rad, and the
// tool's within 1e-9 (1 mm) wherever the image resolves it.

#include "../azimuthal/AzimuthalTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace AzimuthalTest;

constexpr double kSphereTolerance = 1e-9;
constexpr double kMillimetre = 1e-3 / 6378137;
// The polyconics' tables are the formulas at 50 digits: our images hold them to a few units of
// the last digit, next to the equator too (where 1 - cos E once rounded to 0: 7.8e-10 off in y).
constexpr double kPolyconicTolerance = 4e-15;

// The tools take an angle below about 1e-6 degrees as 0: our image of the point so snapped.
Vector2 Snapped(const IFullProjection& full, const Spherical& p) {
    const double snap = 1e-6 * kDegree;
    return full.Forward({std::fabs(p.latitude) < snap ? 0.0 : p.latitude, std::fabs(p.longitude) < snap ? 0.0 : p.longitude, 0});
}

struct Sweep {
    const char* table;
    // The map of a row's parameters (the values after latitude and longitude, before x and y).
    std::function<std::shared_ptr<IFullProjection>(const std::vector<double>&)> make;
    bool closedInverse;
    double tolerance = kSphereTolerance;
    // The rows are the formulas' own values at 50 digits, not a tool's (which snaps tiny angles).
    bool exact = false;
    // The tool's 1 - cos E rounds to 0 within 1e-6 degrees of the equator and drops the arc's
    // rise there (y = phi - phi0, the first parameter the latitude of origin): those rows allow
    // our rise beside the tolerance (2.3e-9 for the rectangular polyconic 1e-7 degrees north).
    bool toolDropsTheRise = false;
};

void RunSweep(const Sweep& sweep) {
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, sweep.table);
    EXPECT_GT(rows.size(), 700u) << sweep.table;
    std::map<std::vector<double>, std::shared_ptr<IFullProjection>> made;
    double forward = 0, trip = 0, tools = 0;
    for (const ReferenceRow& row : rows) {
        const std::vector<double> parameters(row.values.begin(), row.values.end() - 2);
        auto& full = made[parameters];
        if (!full) full = sweep.make(parameters);
        ASSERT_TRUE(full) << sweep.table;
        const Spherical p = row.Point();
        const Vector2 want{row.values[row.values.size() - 2], row.values.back()};
        const Vector2 got = full->Forward(p);
        const double size = std::fmax(1.0, std::hypot(want.x, want.y));
        const Vector2 snapped = sweep.exact ? got : Snapped(*full, p);
        const double error = std::fmin(std::hypot(got.x - want.x, got.y - want.y), std::hypot(snapped.x - want.x, snapped.y - want.y)) / size;
        const bool dropped = sweep.toolDropsTheRise && row.latitude != 0 && std::fabs(row.latitude) < 1e-6;
        const double rise = dropped ? std::fabs(got.y - (p.latitude - parameters.front() * kDegree)) / size : 0;
        EXPECT_LE(error, sweep.tolerance + rise) << sweep.table << " at " << row.latitude << ", " << row.longitude << " parameters "
                                          << parameters.front() << ": " << got.x << ", " << got.y << " for " << want.x << ", " << want.y;
        forward = std::fmax(forward, error != error ? 1.0 : error);
        if (!sweep.closedInverse || std::fabs(row.latitude) == 90) continue;
        const Spherical back = full->Inverse(got);
        // A NaN would pass below as a point pi away, all of it "undetermined".
        EXPECT_TRUE(Spherical::IsValid(back)) << sweep.table << " our image of " << row.latitude << ", " << row.longitude << " parameters "
                                    << parameters.front() << " has no inverse";
        const double resolution = Resolution(*full, got, p);
        const double e = AngularError(back, p);
        EXPECT_LE(e, std::fmax(1e-12, 4 * resolution)) << sweep.table << " round trip at " << row.latitude << ", " << row.longitude << " "
                                                       << back.latitude << ", " << back.longitude << " resolution " << resolution;
        trip = std::fmax(trip, e);
        // The tool's image of the seam may lie a hair outside our map.
        if (resolution < 1e-10 && std::fabs(row.latitude) < 89.99 && std::fabs(row.longitude) < 180) {
            const double t = AngularError(full->Inverse(want), p);
            EXPECT_LE(t, 2 * sweep.tolerance) << sweep.table << " the tool's image at " << row.latitude << ", " << row.longitude << " parameters " << parameters.back();
            tools = std::fmax(tools, t);
        }
    }
    std::printf("%-14s %5zu rows  forward %.2e  round trip %.2e rad  the tool's inverted %.2e rad\n", sweep.table, rows.size(), forward, trip,
                tools);
}

std::shared_ptr<IFullProjection> Map(const char* name, const Settings& settings, std::shared_ptr<const Datum> datum = Sphere(), std::uint64_t aspect = 0) {
    return Full(name, ProjectionCenter(0, 0, 0), Parameters(name, settings, aspect), std::move(datum));
}

TEST(PseudoconicReference, BonneAndWernerAgainstPROJ) {
    RunSweep({"bonne.csv", [](const std::vector<double>& v) {
             if (v[0] == 90) return Map("Werner", {});
             return Map("Bonne", {{"Latitude of origin", v[0]}, {"Standard parallel", v[0]}});
         },
         true});
}

TEST(PseudoconicReference, PolyconicOnTheSphereAndWGS84AgainstFiftyDigits) {
    RunSweep({"poly.csv", [](const std::vector<double>& v) {
             return v[0] == 0 ? Map("American polyconic", {{"Latitude of origin", v[1]}})
                              : Map("American polyconic", {{"Latitude of origin", v[1]}}, WGS84(), 1);
         },
         true, kPolyconicTolerance, true});
}

TEST(PseudoconicReference, RectangularPolyconicAgainstFiftyDigits) {
    RunSweep({"rpoly.csv", [](const std::vector<double>& v) {
             return Map("rectangular polyconic", {{"Latitude of origin", v[0]}, {"Standard parallel", v[1]}});
         },
         false, kPolyconicTolerance, true});
}

TEST(PseudoconicReference, AgainstD3) {
    RunSweep({"d3_bottomley.csv", [](const std::vector<double>& v) { return Map("Bottomley", {{"Standard parallel", v[0]}}); }, true});
    RunSweep({"d3_bonne.csv", [](const std::vector<double>& v) {
             return Map("Bonne", {{"Latitude of origin", v[0]}, {"Standard parallel", v[0]}});
         },
         true});
    RunSweep({"d3_polyconic.csv", [](const std::vector<double>&) { return Map("American polyconic", {}); }, true});
    RunSweep({"d3_rpoly.csv", [](const std::vector<double>& v) {
             return Map("rectangular polyconic", {{"Latitude of origin", v[0]}, {"Standard parallel", v[0]}});
         },
         // d3 forms 1 - cos E, which rounds to 0 next to the equator (1.1e-9 off at 1e-7 degrees):
         // those rows allow our rise, which the 50-digit table above holds to the last digits.
         false, kSphereTolerance, false, true});
}

}  // namespace
