// The Times, Eckert IV, Wagner IV and V, Putniņš P2, P3, P5, P6 and P6´, Hatano, Nell and
// McBryde-Thomas II against their definitions at 50 digits (data/make_digits_table.py): random points and the poles,
// 1e-12 to 1e-3 degrees from them, the side meridians and the equator. PROJ and d3-geo-projection differ from these maps by their
// constants or definitions (the script records by how much); ours hold the 50-digit values to a
// few units of the last place, next to P2's poles too. P6's poles themselves are left out: the
// map puts them at p = sqrt 3, the root of its equation with the unrounded 2 sqrt 3 - asinh(sqrt 3)
// = 2.1471437, while with the published 2.14714 (whose pairing with its x and y factors keeps the
// map equal-area) the roots next to them lie 0.0021 below, so that the poles' images stand 0.0019
// above their neighbours'.

#include "PseudocylindricTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace PseudocylindricTest;

TEST(PseudocylindricDigits, NewtonAndClosedFormsHoldFiftyDigits) {
    const std::map<std::string, const char*> names = {
        {"times", "The Times"},   {"eck4", "Eckert IV"},    {"wag4", "Wagner IV"},    {"wag5", "Wagner V"},   {"putp2", "Putni\u1E47\u0161 P2"},
        {"putp3", "Putni\u1E47\u0161 P3"}, {"putp5", "Putni\u1E47\u0161 P5"}, {"putp6", "Putni\u1E47\u0161 P6"},
        {"putp6p", "Putni\u1E47\u0161 P6\u00B4"}, {"hatano", "Hatano asymmetric"}, {"nell", "Nell"}, {"mbt_fps", "McBryde-Thomas II"}};
    std::map<std::string, std::shared_ptr<IProjection>> made;
    std::map<std::string, double> worst;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/digits.csv", 1)) {
        ASSERT_EQ(names.count(cells.at(0)), 1u) << cells[0];
        auto& projection = made[cells[0]];
        if (!projection) projection = MakeWith(names.at(cells[0]), [](ProjectionParameterArray&) {});
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        const Vector2 image = projection->Forward({v[0] * kDegree, v[1] * kDegree, 0});
        const double error = std::hypot(image.x - v[2], image.y - v[3]) / std::fmax(1.0, std::hypot(v[2], v[3]));
        if (cells[0] == "putp6" && std::fabs(v[0]) == 90) continue;
        // Next to P6's poles its equation's two sides touch (they would at p = sqrt 3): the root
        // finder's root there is good to some 4e-13.
        // Next to McBryde-Thomas II's poles its equation's slope in b falls to 0.136 and x's slope
        // in b is some 5: the rounding of 1.41546 sin phi alone moves x by a few 1e-15 there.
        const double bar = cells[0] == "putp6" && 90 - std::fabs(v[0]) < 2e-3        ? 5e-13
                           : cells[0] == "mbt_fps" && 90 - std::fabs(v[0]) < 1 ? 1e-14
                                                                                  : 4e-15;
        EXPECT_LE(error, bar) << cells[0] << " at " << v[0] << ", " << v[1] << ": " << image << " for " << v[2] << ", " << v[3];
        worst[cells[0]] = std::fmax(worst[cells[0]], error != error ? 1.0 : error);
    }
    EXPECT_EQ(worst.size(), names.size());
    for (const auto& [key, error] : worst) std::printf("%-6s %-14s within %.2g of the 50-digit values\n", key.c_str(), names.at(key), error);
}

}  // namespace
