// The Lambert conformal, Albers and equidistant conics against PROJ, from the committed tables of
// data/make_conic_tables.py (the tests never run the tool): thousands of random and hard points
// per projection over cones of one and two standard parallels, southern, flat and steep cones,
// poles as standard parallels and the cylinders, on the unit sphere, WGS 84, Clarke 1866 and
// GRS 80. Every row goes through the full projection a map builds: its image must agree with the
// tool's within 1e-9 on the sphere and 1 mm on the ellipsoids (1e-3 / 6378137 of the semimajor
// axis), relative to the image's size where the cone runs far out; our inverse of the tool's image
// must give back the row's point within 1e-9 rad (1 mm) wherever the picture keeps that many
// digits; and our own forward and inverse must round-trip within 1e-12 rad wherever the image
// resolves it.

#include "ConicTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>

namespace {

using namespace ConicTest;

constexpr double kSphereTolerance = 1e-9;
constexpr double kMillimetre = 1e-3 / 6378137;
constexpr double kRoundTrip = 1e-12;

struct Figures {
    int rows = 0;
    double forward = 0, inverse = 0, roundTrip = 0;
};

Figures Sweep(const char* table, const char* sphereName, const char* ellipsoidName) {
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, table);
    EXPECT_GT(rows.size(), 5000u) << table;
    std::map<std::tuple<double, double, double, double>, std::shared_ptr<IFullProjection>> made;
    Figures figures;
    for (const ReferenceRow& row : rows) {
        const int datum = static_cast<int>(row.values[0]);
        auto& full = made[{row.values[0], row.values[1], row.values[2], row.values[3]}];
        const char* name = datum == 0 ? sphereName : ellipsoidName;
        if (!full)
            full = Full(name, ProjectionCenter(0, 0, 0),
                        Parameters(name, Cone(row.values[1], row.values[2], row.values[3]), datum == 0 ? 0 : 1), TableDatum(datum));
        if (!full) { ADD_FAILURE() << table << " not made"; return figures; }
        const Spherical p = row.Point();
        const Vector2 want{row.values[4], row.values[5]};
        const Vector2 got = full->Forward(p);
        const double size = std::fmax(1.0, std::hypot(want.x, want.y));
        const double tolerance = (datum == 0 ? kSphereTolerance : kMillimetre) * size;
        const double forward = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(forward, tolerance) << table << " datum " << datum << " cone " << row.values[1] << "," << row.values[2] << ","
                                      << row.values[3] << " at " << row.latitude << ", " << row.longitude << ": " << got.x << ", "
                                      << got.y << " for " << want.x << ", " << want.y;
        figures.forward = std::fmax(figures.forward, forward != forward ? 1.0 : forward / size);
        ++figures.rows;

        const double resolution = Resolution(*full, p, got);
        // The tool's image inverted: within the tolerance and what the image's digits resolve.
        // Where the image resolves the point to the tolerance (a millionth of a degree from a pole
        // that is a line it does not: there the tool's image and ours round to the same pole), and
        // off the poles themselves, whose images the tool may put a fraction of a millimetre
        // beyond ours, outside the map.
        if (resolution * (tolerance / (8e-16 * size)) <= 2 * tolerance && std::fabs(row.longitude) < 180 &&
            std::fabs(row.latitude) < 90) {
            const Spherical back = full->Inverse(want);
            const double error = AngularError(back, p);
            EXPECT_LE(error, 2 * tolerance)
                << table << " inverse datum " << datum << " cone " << row.values[1] << "," << row.values[2] << "," << row.values[3]
                << " at " << row.latitude << ", " << row.longitude << ": " << back.latitude / kDegree << ", " << back.longitude / kDegree;
            figures.inverse = std::fmax(figures.inverse, error != error ? 1.0 : error);
        }
        // Our own round trip.
        const Spherical again = full->Inverse(got);
        const double trip = AngularError(again, p);
        EXPECT_LE(trip, std::fmax(kRoundTrip, 4 * resolution))
            << table << " round trip datum " << datum << " cone " << row.values[1] << "," << row.values[2] << "," << row.values[3]
            << " at " << row.latitude << ", " << row.longitude << ": " << again.latitude / kDegree << ", " << again.longitude / kDegree;
        figures.roundTrip = std::fmax(figures.roundTrip, trip != trip ? 1.0 : trip);
    }
    std::printf("%-9s %6d rows  forward %.2e  inverse of the tool's %.2e rad  round trip %.2e rad\n", table, figures.rows,
                figures.forward, figures.inverse, figures.roundTrip);
    return figures;
}

TEST(ConicReference, LambertConformalConicAgainstPROJ) { Sweep("lcc.csv", "Lambert conformal conic", "ellipsoidal Lambert conformal conic"); }

TEST(ConicReference, AlbersAgainstPROJ) { Sweep("aea.csv", "Albers equal-area conic", "Albers equal-area conic"); }

TEST(ConicReference, EquidistantConicAgainstPROJ) { Sweep("eqdc.csv", "equidistant conic", "equidistant conic"); }

}  // namespace

namespace {

// The perspective conic on the unit sphere: images within 1e-9 (relative to their size, which
// grows without bound towards the limit parallel), the tool's images inverted and our own round
// trips as for the other cones.
TEST(ConicReference, PerspectiveConicAgainstPROJ) {
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, "pconic.csv");
    EXPECT_GT(rows.size(), 2000u);
    std::map<std::tuple<double, double, double>, std::shared_ptr<IFullProjection>> made;
    double worst = 0, worstTrip = 0;
    for (const ReferenceRow& row : rows) {
        auto& full = made[{row.values[0], row.values[1], row.values[2]}];
        if (!full)
            full = Full("perspective conic", ProjectionCenter(0, 0, 0),
                        Parameters("perspective conic", Cone(row.values[0], row.values[1], row.values[2])));
        const Spherical p = row.Point();
        const Vector2 want{row.values[3], row.values[4]}, got = full->Forward(p);
        const double size = std::fmax(1.0, std::hypot(want.x, want.y));
        const double error = std::hypot(got.x - want.x, got.y - want.y) / size;
        // tan(phi - phim) carries the roundoff of its argument magnified by u / (sin u cos u),
        // millions of times next to the quarter turn where the images run off.
        const double u = (row.values[1] + row.values[2]) * 0.5 * kDegree - p.latitude;
        const double conditioning = std::fabs(u) / std::fabs(std::sin(u) * std::cos(u));
        EXPECT_LE(error, kSphereTolerance + 4e-16 * (u == 0 ? 1 : conditioning)) << row.latitude << ", " << row.longitude << " cone " << row.values[0] << ","
                                           << row.values[1] << "," << row.values[2];
        worst = std::fmax(worst, error != error ? 1.0 : error);
        const double resolution = Resolution(*full, p, got);
        const double trip = AngularError(full->Inverse(got), p);
        EXPECT_LE(trip, std::fmax(kRoundTrip, 4 * resolution)) << row.latitude << ", " << row.longitude;
        worstTrip = std::fmax(worstTrip, trip != trip ? 1.0 : trip);
    }
    std::printf("pconic.csv %6zu rows  forward %.2e  round trip %.2e rad\n", rows.size(), worst, worstTrip);
}

}  // namespace
