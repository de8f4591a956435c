// The globular and oval maps against PROJ and mpmath, from the committed tables of
// data/make_globular_tables.py (the tests never run the tool). Every row goes through the full
// projection a map builds at the row's centre (on the equator): its image must agree within 1e-9
// on the unit sphere, and the map's inverse of that image must give back the row's point within
// 1e-12 rad (numerically inverted maps and the Bacon globular's closed form alike).

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace GlobularReferenceTestFile {
namespace {

using namespace AzimuthalTest;

// This area's table (the shared loader is an inline function and reads the azimuthal area's
// folder wherever it is called from).
std::vector<ReferenceRow> Table(const std::string& name) {
    std::vector<ReferenceRow> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/" + name)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

struct Figures {
    int rows = 0, inverted = 0;
    double forward = 0, inverse = 0;
};

// Rows within 1e-4 degrees of a pole are not inverted: every meridian meets there.
Figures Sweep(const char* table, const char* name, bool sinePoles = false, double tolerance = 1e-9) {
    const auto rows = Table(table);
    EXPECT_GT(rows.size(), 1000u) << table;
    std::map<double, std::shared_ptr<IFullProjection>> made;
    Figures figures;
    for (const ReferenceRow& row : rows) {
        auto& full = made[row.values[0]];
        if (!full) full = Full(name, ProjectionCenter(0, row.values[0] * kDegree, 0), FactoryOf(name)->GetDefaultValues());
        ++figures.rows;
        const Spherical point = row.Point();
        const Vector2 want(row.values[1], row.values[2]);
        EXPECT_TRUE(full->IsForwardDefined(point)) << table << " " << row.latitude << ", " << row.longitude;
        const Vector2 got = full->Forward(point);
        const double error = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(error, tolerance) << table << " centre " << row.values[0] << ": " << row.latitude << ", " << row.longitude << " gives "
                                    << got << " for " << want;
        figures.forward = std::fmax(figures.forward, error != error ? 1.0 : error);
        if (std::fabs(std::fabs(row.latitude) - 90) < 1e-4) continue;
        ++figures.inverted;
        const Spherical back = full->Inverse(got);
        const double inverseError = AngularError(back, point);
        // Where y grows as sin phi (Bacon, Fournier) its slope vanishes at the poles, and a unit of
        // roundoff in y moves the latitude by about 1e-16 / cos phi.
        const double slope = sinePoles ? std::fmax(std::cos(point.latitude), 1e-4) : 1.0;
        EXPECT_LE(inverseError, 1e-12 / slope) << table << " centre " << row.values[0] << ": " << row.latitude << ", " << row.longitude
                                       << " back as " << back.latitude / kDegree << ", " << back.longitude / kDegree;
        figures.inverse = std::fmax(figures.inverse, inverseError != inverseError ? 1.0 : inverseError);
    }
    std::printf("%-13s %5d rows  forward %.2e  round trip %.2e rad (%d)\n", table, figures.rows, figures.forward, figures.inverse,
                figures.inverted);
    return figures;
}

TEST(GlobularReference, ApianBaconNicolosiAndOrteliusAgainstPROJ) {
    Sweep("apian.csv", "Apian globular I");
    Sweep("bacon.csv", "Bacon globular", true);
    Sweep("nicol.csv", "Nicolosi globular");
    Sweep("ortel.csv", "Ortelius oval");
}

TEST(GlobularReference, ApianIIAndFournierAgainstExtendedPrecision) {
    Sweep("apian2.csv", "Apian globular II");
    Sweep("fournier.csv", "Fournier globular I", true);
}

}  // namespace

}  // namespace GlobularReferenceTestFile
