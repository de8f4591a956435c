// Vessik's composites: Vessik 1995, the six bent maps and the asymmetric map. Their worked
// examples, their areas (the determinant of a numeric Jacobian over cos phi), their inverses, the
// curvature filters and the interrupted outlines.

#include "LenticularTestSupport.h"

#include "projections/lenticular/Vessik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace LenticularTest;
using lum::kQuarterPi;

const char* kFitting = "Fitting factor 0.963 \u2264 \u03b3 \u2264 2.0";
const char* kSinusoidalCurvature = "Curvature, 26\u00b0S <= \u00b5 <= 36\u00b0N";
const char* kInterrupt = "Interrupt?";

struct VessikExample {
    const char* name;
    std::vector<Setting> settings;
    double phi, lambda;
    double x, y;
    double tolerance;
};

void PrintTo(const VessikExample& e, std::ostream* out) { *out << e.name << " (" << e.phi << ", " << e.lambda << ")"; }

class VessikExamples : public testing::TestWithParam<VessikExample> {};

TEST_P(VessikExamples, MapAsTheirDefinitionsGive) {
    const VessikExample& e = GetParam();
    const Vector2 v = Map(e.name, e.settings)->Forward({e.phi, e.lambda, 0});
    EXPECT_NEAR(v.x, e.x, e.tolerance);
    EXPECT_NEAR(v.y, e.y, e.tolerance);
}

// Vessik 1995's values are those of exact Eckert IV and Mollweide formulas, which the registered
// components (Newton loops) meet to about ten digits; the bent maps' to a few units in the last
// place.
constexpr double kTen = 2e-10;
constexpr double kLast = 4e-15;

INSTANTIATE_TEST_SUITE_P(Vessik, VessikExamples, testing::ValuesIn(std::vector<VessikExample>{
    {"Vessik 1995", {}, 0, 0, 0, 0, 0},
    {"Vessik 1995", {}, 0, kPi, 2.484446397593, 0, kTen},
    {"Vessik", {}, 0, -kPi, -2.484446397593, 0, kTen},
    {"Vessik 1995", {}, kHalfPi, 0, 0, 1.221925470297, kTen},
    {"Vessik 1995", {}, kHalfPi, kPi, 1.153163251907, 1.462407118945, kTen},
    {"Vessik 1995", {}, kQuarterPi, kQuarterPi, 0.6210410407400, 0.8127478907732, kTen},
    {"Vessik 1995", {}, 0.5, -2, -1.632179533499, 0.6391799375170, kTen},
    {"Vessik 1995", {}, -1, 3, 1.672988700701, -1.418107657361, kTen},
    {"Vessik 1995", {{kFitting, 0.963}}, 0, kPi, 2.705712060611, 0, kTen},
    {"Vessik 1995", {{kFitting, 2.0}}, 0, kPi, 1.990515914110, 0, kTen},
    // Outside [0.963, 2] the filter puts 1.35 in its place.
    {"Vessik 1995", {{kFitting, 0.962}}, 0, kPi, 2.484446397593, 0, kTen},
    {"Vessik-sinusoidal", {}, 0, 0, 0, 0, 0},
    {"Vessik-sinusoidal", {}, 0, kPi, 2.3907323381236507, 0, 1e-14},
    {"Vessik-sinusoidal", {}, kHalfPi, 0, 0, kHalfPi, kLast},
    {"Vessik-sinusoidal", {}, kQuarterPi, kQuarterPi, 0.5459592872356882, 0.8136022244111465, kLast},
    {"Vessik-sinusoidal", {}, kPi / 3, -2, -0.9252696540097799, 1.1973705585406116, kLast},
    {"cartouche", {}, 0, 1, 0.9740335659543143, 0, kLast},
    {"Vessik-sinusoidal", {{kInterrupt, 1}}, 0, kPi, 2.3907323381236507, 1.7156358890511987, kLast},
    {"Vessik-sinusoidal", {{kInterrupt, 1}}, 0, 1, 0.9740335659543143, 0.19555393241421548, kLast},
    // -0 takes the southern, mirrored arc.
    {"Vessik-sinusoidal", {{kInterrupt, 1}}, -0.0, 1, 0.9740335659543143, -0.19555393241421548, kLast},
    {"Vessik-sinusoidal", {{kInterrupt, 1}}, kQuarterPi, kQuarterPi, 0.5459592872356882, 0.8733677744562023, kLast},
    {"Vessik-Hammer", {}, 0, kPi, 2.597857053213772, 0, 1e-14},
    {"Vessik-Hammer", {}, kHalfPi, 0, 0, 1.4142135623730954, kLast},
    {"Vessik-Hammer", {}, kQuarterPi, kQuarterPi, 0.5918531208517633, 0.7885563065391357, kLast},
}));

}  // namespace
