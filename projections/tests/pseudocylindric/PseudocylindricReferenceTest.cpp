// The family against PROJ, from the committed tables of data/make_pseudocylindric_tables.py (the
// tests never run the tool): over a thousand random points of the unit sphere per projection and
// the hard ones (poles, side meridians, the latitudes where formulas switch). Every image must
// agree with the tool's within 1e-9 (the three whose published constants the tool rounds within
// what that rounding makes, below); our inverse of the tool's image must give the point back
// within 1e-9 rad where the image resolves it; and our own forward and inverse must round-trip
// within 1e-12 rad where the projection has an inverse of its own, 1e-9 where it is numeric.
//
// Conventions: the tool's loximuthal measures y from the latitude of origin (ours from the
// equator), and its HEALPix is not scaled to the unit sphere's area (ours is, by
// c = sqrt(8 / 3 pi)).

#include "PseudocylindricTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace PseudocylindricTest;

struct Table {
    const char* file;
    const char* name;
    std::function<void(ProjectionParameterArray&)> change;
    double tolerance = 1e-9;
    double yShift = 0, xScale = 1, yScale = 1;  // the tool's image, shifted in y and then scaled, is ours
    // Rows where the tool approximates more coarsely than the projection's own formulas (each
    // table says where), left out.
    std::function<bool(double latitude)> coarse = [](double) { return false; };
};

// Within `gap` degrees of a pole.
std::function<bool(double)> NearPoles(double gap) {
    return [gap](double latitude) { return 90 - std::fabs(latitude) < gap; };
}

const auto kNone = [](ProjectionParameterArray&) {};

std::vector<Table> Tables() {
    return {
        {"eck1.csv", "Eckert I", kNone},
        {"eck2.csv", "Eckert II", kNone},
        {"eck3.csv", "Eckert III", kNone},
        // The tool puts theta at the pole, and x at the pole line's, within about 1e-7 rad of the
        // poles (where x is still 1 + 1.3e-7 times the pole line's); ours holds the 50-digit
        // values there (digits.csv).
        {"eck4.csv", "Eckert IV", kNone, 1e-9, 0, 1, 1, NearPoles(1e-5)},
        {"eck5.csv", "Eckert V", kNone},
        {"eck6.csv", "Eckert VI", kNone},
        {"eqearth.csv", "Equal Earth", kNone, 1e-15},
        {"nell_h.csv", "Nell-Hammer", kNone},
        // The tool takes c = sqrt(1 - sin phi), which has lost its digits within 1e-5 degrees of
        // the north pole (ours: sqrt 2 sin((pi/2 - phi) / 2)).
        {"collg.csv", "Collignon", kNone, 1e-9, 0, 1, 1, [](double latitude) { return latitude > 90 - 1e-5; }},
        // The tool's constants 1.11072 and 0.49931 for pi / (2 sqrt 2) and 0.4993109508877749.
        {"boggs.csv", "Boggs eumorphic", kNone, 4e-6},
        {"crast.csv", "Craster parabolic", kNone},
        {"nell.csv", "Nell", kNone},
        // The tool's rounded junction 0.71093078197902358 and shift 0.05280 for 0.71098889203 and
        // 0.052803527369. At the poles themselves both iterate Mollweide's angle, whose equation
        // is flat there, to a residual of their own (x about 1e-5 lambda).
        {"goode.csv", "Goode homolosine", kNone, 4e-6, 0, 1, 1, NearPoles(2e-6)},
        // The tool puts x = 0 within 2e-8 rad of the poles (where x is still 0.058 lambda) and
        // x = lambda cos phi_1 within 1e-8 rad of the latitude of origin (where the slope of x is
        // -lambda sin(phi_1) / 2).
        {"loxim.csv", "loximuthal", kNone, 1e-9, 30 * kDegree, 1, 1,
         [](double latitude) { return 90 - std::fabs(latitude) < 1.2e-6 || std::fabs(latitude - 30) < 1e-8 / kDegree; }},
        {"hatano.csv", "Hatano asymmetric", kNone},
        {"fouc_s_0.25.csv", "Foucaut equal-area", SetNumber(0, 0.25)},
        {"fouc_s_0.5.csv", "Foucaut equal-area", SetNumber(0, 0.5)},
        {"fouc_s_0.8.csv", "Foucaut equal-area", SetNumber(0, 0.8)},
        // The tool's picture is ours stretched by sqrt(pi) / 2 in x and shrunk as much in y.
        {"fouc.csv", "Foucaut stereographic", kNone, 1e-9, 0, 1.1283791670955126, 0.886226925452758},
        // The tool takes sigma = sqrt(3 (1 - |sin phi|)), which has lost its digits within 1e-5
        // degrees of the poles (ours: sqrt 6 sin((pi/2 - |phi|) / 2)).
        {"healpix.csv", "HEALPix", kNone, 1e-9, 0, 0.9213177319235613, 0.9213177319235613, NearPoles(1e-5)},
        {"mbt_s.csv", "McBryde-Thomas I", kNone},
        // The tool's y factor 1.44492 for 1.444946.
        {"mbt_fps.csv", "McBryde-Thomas II", kNone, 3e-5},
        {"mbtfps.csv", "McBryde-Thomas flat-pole sinusoidal", kNone},
        {"mbtfpp.csv", "McBryde-Thomas flat-pole parabolic", kNone},
        {"mbtfpq.csv", "McBryde-Thomas flat-pole quartic", kNone},
        // The tool's 1.50488 and 1 / 1.35439 for 1 / (0.9 m) and m = acos(0.9) / 35 degrees.
        {"kav5.csv", "Kavrayskiy V", kNone, 6e-6},
        {"kav7.csv", "Kavrayskiy VII", kNone},
    };
}

class PseudocylindricReference : public testing::TestWithParam<Table> {};

TEST_P(PseudocylindricReference, AgreesWithTheTool) {
    const Table& table = GetParam();
    const auto rows = LoadFamilyTable(table.file);
    ASSERT_GT(rows.size(), 1500u) << table.file;
    const auto projection = MakeWith(table.name, table.change);
    const bool exact = projection->InvertsDirectly() && projection->HasInverse();
    double forward = 0, inverse = 0, trip = 0;
    for (const ReferenceRow& row : rows) {
        if (table.coarse(row.latitude)) continue;
        const Spherical p = row.Point();
        const Vector2 want{row.values[0] * table.xScale, (row.values[1] + table.yShift) * table.yScale};
        const Vector2 got = projection->Forward(p);
        const double error = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(error, table.tolerance) << table.file << " at " << row.latitude << ", " << row.longitude << ": " << got.x << ", " << got.y
                                          << " for " << want.x << ", " << want.y;
        forward = std::fmax(forward, error != error ? 1.0 : error);
        // Inverses: inside the map, off the poles (a point on a pole line has no one longitude).
        if (std::fabs(row.latitude) >= 89.9 || std::fabs(row.longitude) >= 179.9) continue;
        const Spherical back = projection->Inverse(got);
        const double t = AngularError(back, p);
        EXPECT_LE(t, exact ? 1e-12 : 1e-9) << table.file << " round trip at " << row.latitude << ", " << row.longitude;
        trip = std::fmax(trip, t != t ? 1.0 : t);
        if (table.tolerance <= 1e-9) {
            const double u = AngularError(projection->Inverse(want), p);
            EXPECT_LE(u, 1e-9) << table.file << " inverse of the tool's image at " << row.latitude << ", " << row.longitude;
            inverse = std::fmax(inverse, u != u ? 1.0 : u);
        }
    }
    std::printf("%-18s %5zu rows: forward %.2e, inverse of the tool's image %.2e, round trip %.2e\n", table.file, rows.size(), forward, inverse,
                trip);
}

INSTANTIATE_TEST_SUITE_P(Pseudocylindric, PseudocylindricReference, testing::ValuesIn(Tables()),
                         [](const testing::TestParamInfo<Table>& info) { return TableTestName(info.param.file); });

}  // namespace
