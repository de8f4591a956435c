// Hufnagel's family and the hyperelliptical against d3-geo-projection, from the committed tables
// of data/make_d3_tables.mjs (the tests never run the library): a thousand random points of the
// unit sphere per map and the poles, side meridians and equator. The library's hyperelliptical
// map is ours shrunk by sqrt(2 gamma / pi); each table's bound and its reason stand beside it.
// The figures of each sweep are printed.

#include "PseudocylindricTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace PseudocylindricTest;

struct D3Table {
    const char* file;
    const char* name;
    std::function<void(ProjectionParameterArray&)> change;
    double tolerance;
    double scale = 1;
    double latitudeLimit = 90;  // rows beyond it, in degrees, are the library's own (see the table)
};

const auto kD3Defaults = [](ProjectionParameterArray&) {};
// sqrt(2 gamma / pi) for gamma = 1.183136.
const double kHyperScale = std::sqrt(2 * 1.183136 / kPi);

std::vector<D3Table> D3Tables() {
    return {
        // Both solve the same equation for psi to the last bits; where the pole is a point the
        // library's iteration stops short of it (x up to 0.004 lambda at the pole itself), ours
        // reaches psi_max.
        {"hufnagel.csv", "Hufnagel", kD3Defaults, 1e-9, 1, 89.99},
        {"hufnagel_III.csv", "Hufnagel III", kD3Defaults, 1e-9, 1, 89.99},
        {"hufnagel_V.csv", "Hufnagel V", kD3Defaults, 1e-9},
        {"hufnagel_IX.csv", "Hufnagel IX", kD3Defaults, 1e-9, 1, 89.99},
        {"hufnagel_XII.csv", "Hufnagel XII", kD3Defaults, 1e-9},
        // Our ordinates are quadratics through whole-degree entries of a Newton solve that stops
        // short of the superellipse's tip (the pole a line 0.067 of the equator), the library's
        // its own integration, which runs on to a nearly pointed pole: they agree to a few parts
        // in ten thousand up to 60 degrees and part ways towards the poles. (The library weighs
        // alpha otherwise: only alpha = 0 is compared.)
        {"hyperelliptical_0.csv", "hyperelliptical", kD3Defaults, 5e-4, kHyperScale, 60},
    };
}

class PseudocylindricD3Reference : public testing::TestWithParam<D3Table> {};

TEST_P(PseudocylindricD3Reference, AgreesWithTheLibrary) {
    const D3Table& table = GetParam();
    const auto rows = LoadFamilyTable(table.file);
    ASSERT_GT(rows.size(), 1000u) << table.file;
    const auto projection = MakeWith(table.name, table.change);
    double worst = 0;
    for (const ReferenceRow& row : rows) {
        if (std::fabs(row.latitude) > table.latitudeLimit) continue;
        const Vector2 want{row.values[0] * table.scale, row.values[1] * table.scale};
        const Vector2 got = projection->Forward(row.Point());
        const double error = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(error, table.tolerance) << table.file << " at " << row.latitude << ", " << row.longitude << ": " << got.x << ", " << got.y
                                          << " for " << want.x << ", " << want.y;
        worst = std::fmax(worst, error != error ? 1.0 : error);
    }
    std::printf("%-24s %5zu rows: forward within %.2e\n", table.file, rows.size(), worst);
}

INSTANTIATE_TEST_SUITE_P(Pseudocylindric, PseudocylindricD3Reference, testing::ValuesIn(D3Tables()),
                         [](const testing::TestParamInfo<D3Table>& info) { return TableTestName(info.param.file); });

}  // namespace
