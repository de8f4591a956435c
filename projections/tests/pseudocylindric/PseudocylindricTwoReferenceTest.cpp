// The family's second half against PROJ, from the committed tables of
// data/make_pseudocylindric_two_tables.py (the tests never run the tool): 1,500 random points of
// the unit sphere per projection and 1,130 hard ones (poles, side meridians, every 5 degrees of
// latitude and half-way between, the switching latitudes). Every image must agree with the
// tool's within 1e-9 unless the table says why not; our inverse of the tool's image must give
// the point back within 1e-9 rad; our own forward and inverse must round-trip within 1e-12 rad
// where the projection has an inverse of its own (closed form or the exact latitude search),
// 1e-9 where it is the generic one.
//
// Where the tool's map is ours by design only up to a scale, the table names the scale: its
// Putniņš P3 and P3´ are ours times sqrt(2/3) (its constant sqrt(2/pi) for our sqrt(3/pi)); its
// Wagner VI is ours times 0.94745 (it draws Putniņš P1´'s shape); its Urmaev flat-polar
// sinusoidal with n = beta is our Urmayev I. Its Winkel II places the parallels by another law
// (y is not the latitude): the two agree at the equator and the poles only.

#include "PseudocylindricTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

using namespace PseudocylindricTest;

using RowFilter = std::function<bool(double latitude, double longitude)>;

const RowFilter kEveryRow = [](double, double) { return true; };

struct TwoTable {
    const char* file;
    const char* name;
    Change change;
    double tolerance = 1e-9;
    double xScale = 1, yScale = 1;  // the tool's image is ours scaled so
    // The rows compared (all by default).
    RowFilter rows = kEveryRow;
    // The label of the test where one table serves several.
    const char* label = nullptr;
};

void PrintTo(const TwoTable& table, std::ostream* out) { *out << table.file << " " << table.name; }

const Change kAsGiven = [](ProjectionParameterArray&) {};

// Rows more than `gap` degrees from the poles.
RowFilter AwayFromPoles(double gap) {
    return [gap](double latitude, double) { return 90 - std::fabs(latitude) > gap; };
}
bool OnRobinsonRow(double latitude, double) { return std::fmod(std::fabs(latitude), 5.0) == 0; }
// Between the rows, where both cubics read the same four rows (5 to 65 degrees), and elsewhere.
bool RobinsonMiddle(double latitude, double longitude) {
    return !OnRobinsonRow(latitude, longitude) && std::fabs(latitude) > 5 && std::fabs(latitude) < 65;
}
bool RobinsonEnds(double latitude, double longitude) {
    return !OnRobinsonRow(latitude, longitude) && !RobinsonMiddle(latitude, longitude);
}

std::vector<TwoTable> TwoTables() {
    // The tool's sqrt(2/pi) = 0.79788456 over our sqrt(3/pi).
    const double p3 = 0.79788456 / 0.9772050238058398;
    return {
        // The tool iterates Mollweide's angle next to the poles to a residual of its own (x off
        // by up to 1.8e-5 within 1e-6 degrees of them); ours solves it in the distance from the
        // pole there.
        {"moll.csv", "Mollweide", kAsGiven, 1e-9, 1, 1, AwayFromPoles(2e-6)},
        // Bromley is Mollweide stretched by pi / (2 sqrt 2) in x and shrunk as much in y.
        {"moll.csv", "Bromley", kAsGiven, 1e-9, 0.9003163161571062, 1.1107207345395915, AwayFromPoles(2e-6), "bromley"},
        {"sinu.csv", "sinusoidal", kAsGiven},
        // At the table's rows the interpolation and the spline give the rows themselves, as the
        // tool's cubics do, within the tool's rounding of its rows (up to 4e-8). Between the rows
        // the three readings and the tool's own cubics differ by design: from 5 to 65 degrees by
        // up to 6e-5; below 5 degrees, where our interpolation reads the row at -5 degrees (X =
        // 1.0007, not the mirror of 5 degrees), and from 65 degrees on, where its four rows reach
        // further towards the equator, by up to 8e-4 (interpolation) and 3.5e-4 (spline).
        {"robin.csv", "Robinson", kAsGiven, 1e-7, 1, 1, OnRobinsonRow, "robin_interpolation_rows"},
        {"robin.csv", "Robinson", Select(0, 1), 1e-7, 1, 1, OnRobinsonRow, "robin_spline_rows"},
        {"robin.csv", "Robinson", kAsGiven, 7e-5, 1, 1, RobinsonMiddle, "robin_interpolation_middle"},
        {"robin.csv", "Robinson", Select(0, 1), 7e-5, 1, 1, RobinsonMiddle, "robin_spline_middle"},
        {"robin.csv", "Robinson", kAsGiven, 9e-4, 1, 1, RobinsonEnds, "robin_interpolation_ends"},
        {"robin.csv", "Robinson", Select(0, 1), 4e-4, 1, 1, RobinsonEnds, "robin_spline_ends"},
        // The fitted polynomials stay within 1.8e-3 of the tool's map. Their Y is -0.00023656 at
        // the equator, so within 0.0186 degrees of it the map folds over itself (y and -y both
        // have two latitudes there): those rows have no one inverse and are left out.
        {"robin.csv", "Robinson", Select(0, 2), 1.8e-3, 1, 1, [](double latitude, double) { return std::fabs(latitude) > 0.02; },
         "robin_polynomial"},
        {"putp1.csv", "Putni\u1E47\u0161 P1", kAsGiven},
        // At the poles our Newton iteration stops within 2e-8 of its double root.
        {"putp2.csv", "Putni\u1E47\u0161 P2", kAsGiven, 1e-9, 1, 1, AwayFromPoles(1e-5)},
        {"putp3.csv", "Putni\u1E47\u0161 P3", kAsGiven, 1e-9, p3, p3},
        {"putp3p.csv", "Putni\u1E47\u0161 P3\u00B4", kAsGiven, 1e-9, p3, p3},
        // The tool's constants to ten digits.
        {"putp4p.csv", "Putni\u1E47\u0161 P4\u00B4", kAsGiven, 3e-9},
        // The tool's 1.2158542 for 12 / pi^2.
        {"putp5.csv", "Putni\u1E47\u0161 P5", kAsGiven, 1e-8},
        {"putp5p.csv", "Putni\u1E47\u0161 P5\u00B4", kAsGiven, 1e-8},
        // The tool's b = 2 sqrt 3 - ln(2 + sqrt 3) = 2.1471437182 (which puts the pole exactly at
        // p = sqrt 3) for our 2.14714, and its y factor 0.91910 for 0.9191005: the parallels
        // differ by up to 1.3e-5 short of 75 degrees and by up to 6e-3 next to the poles, where the
        // root is nearly double.
        {"putp6.csv", "Putni\u1E47\u0161 P6", kAsGiven, 1.5e-5, 1, 1, AwayFromPoles(15)},
        // The tool's y factor 0.80404 for 0.804049; within 0.074 degrees of the poles our equation
        // has no root short of sqrt 3 (the points lie on the pole line), the tool's iteration
        // ends elsewhere.
        {"putp6p.csv", "Putni\u1E47\u0161 P6\u00B4", kAsGiven, 1e-9, 1, 0.80404 / 0.804049, AwayFromPoles(0.08)},
        {"qua_aut.csv", "quartic authalic", kAsGiven},
        // The tool's y factor 1.70711 for 1 + sqrt 2 / 2.
        {"times.csv", "The Times", kAsGiven, 1e-9, 1, 1.70711 / 1.7071067811865475},
        {"tobmerc.csv", "Tobler-Mercator", kAsGiven},
        {"wag1.csv", "Wagner I", kAsGiven},
        {"wag2.csv", "Wagner II", kAsGiven},
        {"wag3_30.csv", "Wagner III", kAsGiven},
        {"wag3_0.csv", "Wagner III", SetNumber(0, 0)},
        // The tool's factors are the exact 2 r / pi and r / sin(pi/3), r = sqrt(2 pi sin(pi/3) /
        // (2 pi/3 + sin(2 pi/3))), for our 4 / (d 1.56548) and the rounded 1.56548.
        {"wag4.csv", "Wagner IV", kAsGiven, 1e-9, 0.9999990954863321, 1.0000009045144862},
        // The tool's Wagner V solves 2 theta + sin 2 theta = 3.00896 sin phi, ours 3.00896
        // sin(0.8855 phi): the two agree on the equator only.
        {"wag5.csv", "Wagner V", kAsGiven, 1e-9, 1, 1, [](double latitude, double) { return latitude == 0; }},
        {"wag6.csv", "Wagner VI", kAsGiven, 1e-9, 0.94745, 0.94745},
        {"wink1.csv", "Winkel I", kAsGiven},
        {"wink2.csv", "Winkel II", kAsGiven, 1e-9, 1, 1, [](double latitude, double) { return latitude == 0 || std::fabs(latitude) == 90; }},
        {"urmfps_0.5.csv", "Urmayev I", kAsGiven},
        {"urmfps_0.8.csv", "Urmayev I", SetNumber(0, 0.8)},
        {"urmfps_1.csv", "Urmayev I", SetNumber(0, 1)},
    };
}

class PseudocylindricTwoReference : public testing::TestWithParam<TwoTable> {};

TEST_P(PseudocylindricTwoReference, AgreesWithTheTool) {
    const TwoTable& table = GetParam();
    const auto rows = LoadFamilyTable(table.file);
    ASSERT_GT(rows.size(), 2500u) << table.file;
    const auto projection = MakeWith(table.name, table.change);
    const bool exact = projection->InvertsDirectly();
    double forward = 0, inverse = 0, trip = 0;
    std::size_t compared = 0;
    for (const ReferenceRow& row : rows) {
        if (!table.rows(row.latitude, row.longitude)) continue;
        ++compared;
        const Spherical p = row.Point();
        const Vector2 want{row.values[0] / table.xScale, row.values[1] / table.yScale};
        const Vector2 got = projection->Forward(p);
        // Relative where the image lies far out (Tobler-Mercator's y reaches 18.6).
        const double error = std::hypot(got.x - want.x, got.y - want.y) / std::fmax(1.0, std::hypot(want.x, want.y));
        EXPECT_LE(error, table.tolerance) << table.file << " " << table.name << " at " << row.latitude << ", " << row.longitude << ": "
                                          << got.x << ", " << got.y << " for " << want.x << ", " << want.y;
        forward = std::fmax(forward, error != error ? 1.0 : error);
        // Inverses: inside the map, off the pole lines and the side meridians.
        if (std::fabs(row.latitude) >= 89.9 || std::fabs(row.longitude) >= 179.9) continue;
        const double t = AngularError(projection->Inverse(got), p);
        EXPECT_LE(t, exact ? 1e-12 : 1e-9) << table.file << " " << table.name << " round trip at " << row.latitude << ", " << row.longitude;
        trip = std::fmax(trip, t != t ? 1.0 : t);
        if (table.tolerance <= 1e-9) {
            const double u = AngularError(projection->Inverse(want), p);
            EXPECT_LE(u, 1e-9) << table.file << " inverse of the tool's image at " << row.latitude << ", " << row.longitude;
            inverse = std::fmax(inverse, u != u ? 1.0 : u);
        }
    }
    EXPECT_GE(compared, 20u);
    std::printf("%-28s %5zu rows: forward %.2e, inverse of the tool's image %.2e, round trip %.2e\n",
                table.label ? table.label : table.file, compared, forward, inverse, trip);
}

INSTANTIATE_TEST_SUITE_P(PseudocylindricTwo, PseudocylindricTwoReference, testing::ValuesIn(TwoTables()),
                         [](const testing::TestParamInfo<TwoTable>& info) {
                             return info.param.label ? std::string(info.param.label) : TableTestName(info.param.file);
                         });

// McBryde S3 is the sinusoidal up to 55.85 degrees and the tool's McBryde-Thomas flat-polar
// sinusoidal beyond, shifted towards the equator by 0.069065.
TEST(PseudocylindricTwoReferenceS3, IsTheSinusoidalAndTheShiftedFlatPoleSinusoidal) {
    const auto s3 = Make("McBryde S3");
    const auto check = [&](const char* file, bool outer) {
        double worst = 0;
        std::size_t compared = 0;
        for (const ReferenceRow& row : LoadFamilyTable(file)) {
            const double phi = row.latitude * kDegree;
            if ((std::fabs(phi) > 0.9747663872388331) != outer) continue;
            ++compared;
            const Vector2 want{row.values[0], row.values[1] - (outer ? std::copysign(0.069065, phi) : 0.0)};
            // The map's centre is 180 W by default; the formulas are checked at longitude 0.
            const Vector2 got = s3->Forward(Spherical(phi, row.longitude * kDegree, 0));
            const double error = std::hypot(got.x - want.x, got.y - want.y);
            EXPECT_LE(error, 1e-9) << file << " at " << row.latitude << ", " << row.longitude;
            worst = std::fmax(worst, error != error ? 1.0 : error);
            if (std::fabs(row.latitude) < 89.9 && std::fabs(row.longitude) < 179.9) {
                EXPECT_LE(AngularError(s3->Inverse(got), Spherical(phi, row.longitude * kDegree, 0)), 1e-12) << file << " round trip";
            }
        }
        EXPECT_GT(compared, 300u) << file;
        std::printf("McBryde S3 against %-12s %5zu rows: forward %.2e\n", file, compared, worst);
    };
    check("sinu.csv", false);
    check("mbtfps.csv", true);
}

}  // namespace
