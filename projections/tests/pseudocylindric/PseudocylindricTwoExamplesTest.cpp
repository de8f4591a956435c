// The family's second half: the worked examples to the digits given, the Newton iterations on
// their examples, the closed-form inverses and their refusals, the sinusoidal analyzer, the maps
// with parameters (their ranges, their refusals), the fixed centres of Bromley and Atlantis, the
// names listed in other groups, and Tobler-Mercator's outline.

#include "PseudocylindricTestSupport.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/tests/catalogue/CatalogueRows.h"
#include "projectionbase/ProjectionError.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/pseudocylindric/EckertMollweide.h"
#include "projections/pseudocylindric/Mollweide.h"
#include "projections/pseudocylindric/Ossipoff.h"
#include "projections/pseudocylindric/PseudocylindricFilters.h"
#include "projections/pseudocylindric/Putnins.h"
#include "projections/pseudocylindric/Robinson.h"
#include "projections/pseudocylindric/Sinusoidal.h"
#include "projections/pseudocylindric/Wagner.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace PseudocylindricTest;
using PseudocylindricFamily::kSqrt2;

// Plays two parts in these tests. As an expected value in a table it means there is nothing to
// compare: the forward table skips that coordinate, and the inverse table takes it as a refusal.
// As an input it is a point that must have no image. The tables detect it by comparing a value
// with itself, which is false only for NaN.
constexpr double kTwoNaN = std::numeric_limits<double>::quiet_NaN();
using TwoChange = Change;
// Leaves the parameter array as it is, so a row that uses it runs on the projection's default
// parameters.
const TwoChange kTwoDefaults = [](ProjectionParameterArray&) {};
using TwoExample = ForwardExample;

// Runs one table through one loop, so a new map or parameter set is covered by adding a row. A
// tolerance of 0 demands the exact double, since EXPECT_NEAR passes only when the difference is no
// larger than the tolerance.
TEST(PseudocylindricTwoExamples, ForwardImagesToTheDigitsGiven) {
    const double top = kHalfPi;
    // At the pole the expected x is a third of k times the longitude and y is k pi/2 - 0.069065,
    // about 1.3707. The inverse test below relies on this height when it asks for y = 1.4 and
    // expects no point.
    const double k = 0.9165962744127515;  // McBryde S3's flat-pole scale
    // Each row holds name, parameter change, latitude, longitude, expected x, expected y and
    // tolerance, with angles in radians. Pole rows at a nonzero longitude tell a pointed pole (x =
    // 0) from a pole line. The trapezoidal numbers come from a line in latitude through cos 20 =
    // 0.939693 and cos 60 = 0.5: its slope is -0.010992 per degree, which gives 0.939693 +
    // 0.219846 = 1.159539 at the equator and 0.5 - 0.329770 = 0.170230 at the pole.
    const TwoExample examples[] = {
        // Mollweide: the equator spans 2 sqrt 2 each way; the poles are exactly the vertices.
        {"Mollweide", kTwoDefaults, 0, kPi, 2.8284271247461903, 0, 1e-15},
        {"Mollweide", kTwoDefaults, top, kPi, 0, 1.4142135623730951, 0},
        {"Mollweide", kTwoDefaults, -top, 2, 0, -1.4142135623730951, 0},
        {"Bromley", kTwoDefaults, 0, kPi, kPi, 0, 1e-15},
        {"Bromley", kTwoDefaults, top, 1, 0, 4 / kPi, 1e-15},
        // Atlantis turns Mollweide's plane a quarter turn clockwise.
        {"Atlantis", kTwoDefaults, 0, 1, 0, -0.9003163161571062, 1e-15},
        {"Atlantis", kTwoDefaults, top, 0, 1.4142135623730951, 0, 0},
        {"sinusoidal", kTwoDefaults, 0, 2.5, 2.5, 0, 0},
        {"sinusoidal", kTwoDefaults, top, 3, 0, top, 1e-16},
        {"sinusoidal", kTwoDefaults, 0.5, 3 * kPi, 3 * kPi * std::cos(0.5), 0.5, 1e-14},
        {"McBryde S3", kTwoDefaults, 0.9747663872388331, 2, 2 * std::cos(0.9747663872388331), 0.9747663872388331, 1e-15},
        {"McBryde S3", kTwoDefaults, top, 3, k * 3 / 3, k * top - 0.069065, 1e-12},
        {"McBryde S3", kTwoDefaults, -top, 3, k * 3 / 3, -(k * top - 0.069065), 1e-12},
        // Robinson: the rows themselves at the equator and the poles in two styles; the fitted
        // polynomials leave the equator off y = 0.
        {"Robinson", kTwoDefaults, 0, 2, 0.8487 * 2, 0, 1e-15},
        {"Robinson", kTwoDefaults, top, kPi, 1.418988726411102, 1.3523, 1e-15},
        {"Robinson", kTwoDefaults, -top, kPi, 1.418988726411102, -1.3523, 1e-15},
        {"Robinson", Select(0, 1), 0, 2, 0.8487 * 2, 0, 1e-15},
        {"Robinson", Select(0, 1), top, kPi, 1.418988726411102, 1.3523, 1e-15},
        {"Robinson", Select(0, 2), 0, 1, 0.9998624299999996 * 0.8487, -0.00023656 * 1.3523, 1e-15},
        {"Robinson", Select(0, 2), top, 0, 0, 1.3526403501640665, 1e-15},
        // Putniņš: the equator's scale and the pole heights.
        {"Putni\u1E47\u0161 P1", kTwoDefaults, 0, 1, 0.94745, 0, 1e-15},
        {"Putni\u1E47\u0161 P1", kTwoDefaults, top, 2, 0, 1.4882509798218249, 1e-15},
        {"Putni\u1E47\u0161 P1\u00B4", kTwoDefaults, top, 2, 0.94745, 1.4882509798218249, 1e-15},
        {"Putni\u1E47\u0161 P2", kTwoDefaults, 0, 1, 0.94745, 0, 1e-15},
        {"Putni\u1E47\u0161 P2", kTwoDefaults, top, kPi, 0, 1.48825, 5e-6},
        {"Putni\u1E47\u0161 P3", kTwoDefaults, 0, 1, 0.9772050238058398, 0, 1e-15},
        {"Putni\u1E47\u0161 P3", kTwoDefaults, top, 2, 0, 1.5349900619197328, 1e-15},
        {"Putni\u1E47\u0161 P3\u00B4", kTwoDefaults, top, 2, 0.9772050238058398, 1.5349900619197328, 1e-15},
        {"Putni\u1E47\u0161 P4\u00B4", kTwoDefaults, 0, 1, 0.8740387444736633, 0, 1e-15},
        {"Putni\u1E47\u0161 P4\u00B4", kTwoDefaults, top, kPi, 1.3729368492956533, 1.3729368492956535, 1e-15},
        {"Putni\u1E47\u0161 P5", kTwoDefaults, 0, 1, 1.01346, 0, 1e-15},
        {"Putni\u1E47\u0161 P5", kTwoDefaults, top, 2, 0, 1.591939245353556, 1e-15},
        {"Putni\u1E47\u0161 P5\u00B4", kTwoDefaults, top, 2, 1.01346, 1.591939245353556, 1e-15},
        {"Putni\u1E47\u0161 P6", kTwoDefaults, 0, 1, 1.01346, 0, 1e-15},
        {"Putni\u1E47\u0161 P6", kTwoDefaults, -top, 2, 0, -1.5919287632619588, 1e-15},
        {"Putni\u1E47\u0161 P6\u00B4", kTwoDefaults, 0, 1, 0.88658, 0, 1e-15},
        {"Putni\u1E47\u0161 P6\u00B4", kTwoDefaults, top, 2, 0.88658, 1.3926537197749482, 1e-15},
        // Above 89.926 degrees P6´'s equation has no root short of sqrt 3: the pole line.
        {"Putni\u1E47\u0161 P6\u00B4", kTwoDefaults, 89.95 * kDegree, 2, 0.88658, 1.3926537197749482, 1e-8},
        // Wagner: the equator at lambda = pi and the poles.
        {"Wagner I", kTwoDefaults, 0, kPi, 2.7563789671146597, 0, 1e-15},
        {"Wagner I", kTwoDefaults, top, kPi, 1.3781894835573, 1.3781894835573, 1e-12},
        {"Wagner II", kTwoDefaults, 0, kPi, 2.9054391338194483, 0, 1e-15},
        {"Wagner II", kTwoDefaults, top, kPi, 1.45273896, 1.45271411, 1e-8},
        {"Wagner III", kTwoDefaults, 0, kPi, 2.895307450723493, 0, 1e-15},
        {"Wagner III", kTwoDefaults, top, kPi, 1.4476537253617, top, 1e-12},
        {"Wagner III", SetNumber(0, 0), 0.9, 2, 2 * std::cos(0.6), 0.9, 1e-15},
        {"Wagner IV", kTwoDefaults, 0, kPi, 2.7114958034007364, 0, 1e-15},
        {"Wagner IV", kTwoDefaults, top, kPi, 1.3557479017, 1.3557454491, 1e-10},
        {"Wagner IV", kTwoDefaults, 0.5, kPi, 2.5265844839, 0.5682067797, 1e-10},
        {"Wagner V", kTwoDefaults, 0, kPi, 2.858126748456386, 0, 1e-15},
        {"Wagner V", kTwoDefaults, top, kPi, 1.4290553145, 1.4290658464, 1e-10},
        {"Wagner VI", kTwoDefaults, 0, kPi, kPi, 0, 0},
        {"Wagner VI", kTwoDefaults, top, kPi, top, top, 1e-15},
        // Winkel at its default standard parallel acos(2/pi).
        {"Winkel I", kTwoDefaults, 0, kPi, 2.5707963267948966, 0, 1e-15},
        {"Winkel I", kTwoDefaults, top, kPi, 1, top, 1e-15},
        {"Winkel I", kTwoDefaults, 1, kPi, 1.8487048774164865, 1, 1e-15},
        {"Winkel II", kTwoDefaults, 0, kPi, 2.5707963267948966, 0, 1e-15},
        {"Winkel II", kTwoDefaults, top, kPi, 1, top, 1e-15},
        {"Winkel II", kTwoDefaults, 1, kPi, 2.211363322984619, 1, 1e-15},
        {"Winkel I", SetNumber(0, 0), top, kPi, top, top, 1e-15},
        // Urmayev: the equator for every beta, the poles for beta = 0.5, 1 and 0, and II's.
        {"Urmayev I", kTwoDefaults, 0, kPi, 2.7563789671146592, 0, 1e-15},
        {"Urmayev I", kTwoDefaults, top, kPi, 2.3870942079784068, 1.1935471039892034, 1e-15},
        {"Urmayev I", SetNumber(0, 1), top, kPi, 0, 1.7903206559838047, 1e-15},
        {"Urmayev I", SetNumber(0, 0), top, kPi, 2.7563789671146592, 1.1397535284773888, 1e-15},
        {"Urmayev II", kTwoDefaults, 0, kPi, 2.7563789671146592, 0, 1e-15},
        {"Urmayev II", kTwoDefaults, top, kPi, 1.6538273802687955, 1.4779576684407332, 1e-15},
        // Quartic authalic, The Times, Snyder's two.
        {"quartic authalic", kTwoDefaults, 0, 2, 2, 0, 0},
        {"quartic authalic", kTwoDefaults, top, 2, 0, 1.4142135623730951, 1e-15},
        {"The Times", kTwoDefaults, 0, 2, 0.74482 * 2, 0, 1e-15},
        {"The Times", kTwoDefaults, top, 2, 0.57188 * 2, 1.7071067811865475, 1e-15},
        {"Snyder minimum-error flat-pole", kTwoDefaults, 0, kPi, 2.530970669795041, 0, 1e-15},
        {"Snyder minimum-error flat-pole", kTwoDefaults, top, kPi, 1.583997546039192, 1.3870074534618446, 1e-15},
        {"Snyder minimum-error pointed-pole", kTwoDefaults, 0, kPi, 2.467361460809099, 0, 1e-15},
        {"Snyder minimum-error pointed-pole", kTwoDefaults, top, kPi, 0, 1.5561972319930646, 1e-15},
        // Tobler-Mercator's square: the latitude whose y is pi.
        {"Tobler-Mercator", kTwoDefaults, 1.4844222297453324, 2, kTwoNaN, kPi, 1e-14},
        {"Tobler-Mercator", kTwoDefaults, 0, 2, 2, 0, 2e-16},
        // trapezoidal: the scale line through the standard parallels.
        {"trapezoidal", kTwoDefaults, 0, 1, 1.15954, 0, 1e-5},
        {"trapezoidal", kTwoDefaults, 20 * kDegree, 1, std::cos(20 * kDegree), 20 * kDegree, 1e-15},
        {"trapezoidal", kTwoDefaults, -60 * kDegree, 1, 0.5, -60 * kDegree, 1e-15},
        {"trapezoidal", kTwoDefaults, top, 1, 0.170231, top, 1e-6},
        {"trapezoidal", [](ProjectionParameterArray& p) { SetNumber(0, 45)(p), SetNumber(1, 45)(p); }, 1.2, 1, std::cos(kQuarterPi), 1.2, 1e-15},
        {"trapezoidal", [](ProjectionParameterArray& p) { SetNumber(0, -30)(p), SetNumber(1, 30)(p); }, 1.2, 1, std::cos(kPi / 6), 1.2, 1e-15},
        {"trapezoidal", [](ProjectionParameterArray& p) { SetNumber(0, -20)(p), SetNumber(1, -60)(p); }, 0, 1, 1.15954, 0, 1e-5},
        {"trapezoidal", [](ProjectionParameterArray& p) { SetNumber(0, -20)(p), SetNumber(1, -60)(p); }, -top, 1, 0.170231, -top, 1e-6},
        // sinucyli: the vertical blend, the horizontal one, its special case, and the ends.
        {"sinucyli", kTwoDefaults, 0, kPi, 2.923832152686622, 0, 1e-15},
        {"sinucyli", kTwoDefaults, top, kPi, 0, 1.3598759341898234, 1e-15},
        {"sinucyli", Select(1, 0), 0, kPi, 2.9379478569823068, 0, 1e-15},
        {"sinucyli", Select(1, 0), top, kPi, 1.3671515301874104, 1.2353339054416779, 1e-15},
        {"sinucyli", [](ProjectionParameterArray& p) { Select(1, 0)(p), SetNumber(2, 0)(p); }, top, kPi, top, kPi - 2, 1e-15},
        {"sinucyli", [](ProjectionParameterArray& p) { Select(1, 0)(p), SetNumber(2, 0)(p); }, 1, 0, 0, 0.907395020312419, 1e-15},
        {"sinucyli", SetNumber(0, 0), 0.7, kPi, 2.7343030603748204, kTwoNaN, 1e-15},
        {"sinucyli", SetNumber(0, 0), top, kPi, 2.7343030603748204, 1.1489555415847506, 1e-15},
        {"sinucyli", SetNumber(0, 1), top, kPi, 0, top, 1e-15},
        {"sinucyli", [](ProjectionParameterArray& p) { SetNumber(0, 1)(p), SetNumber(3, 2)(p); }, 0.5, 2, std::cos(0.5), 1, 1e-15},
        // The equal-area polynomial with its defaults is the sinusoidal; with c = -0.1 it grows
        // as the cubic, and x keeps the area.
        {"equal-area polynomial", kTwoDefaults, 0.5, 2, 2 * std::cos(0.5), 0.5, 1e-15},
        {"equal-area polynomial", SetNumber(3, -0.1), 1, 2, 2 * std::cos(1.0) / 0.7, 0.9, 1e-15},
    };
    for (const TwoExample& e : examples) {
        // A fresh projection is made for each row, so one row's parameter change cannot carry over
        // into the next.
        const auto projection = MakeWith(e.name, e.change);
        // The point goes in through Wrapped so that whole turns of longitude survive. The
        // sinusoidal row at 3 pi expects 3 pi cos 0.5 = 8.271; folding the longitude back to pi
        // first would give 2.757.
        const Vector2 image = projection->Forward(Wrapped(e.phi, e.lambda));
        const std::string where = std::string(e.name) + " at " + std::to_string(e.phi) + ", " + std::to_string(e.lambda);
        // The self-comparison skips a coordinate given as NaN. The Tobler-Mercator row at y = pi
        // checks only y, and the sinucyli row at latitude 0.7 checks only x.
        if (e.x == e.x) { EXPECT_NEAR(image.x, e.x, e.tolerance) << where; }
        if (e.y == e.y) { EXPECT_NEAR(image.y, e.y, e.tolerance) << where; }
    }
}

// Pins the number of passes as well as the roots, so a change to the stopping rule shows up even
// when the angle still agrees to the tolerance.
TEST(PseudocylindricTwoExamples, NewtonIterationsStopAsTheFamilysRuleSays) {
    // Wagner IV and V at phi = 0.5 take five corrections, at the equator two.
    int passes = 0;
    // The angle t returned solves 2t + sin 2t = first argument. Here the argument is 2.960421 *
    // 0.479426 = 1.419301, and t = 0.371443 gives 0.742885 + 0.676416 = 1.419301. The second
    // argument is half the latitude.
    const double wagnerIV = PseudocylindricFamily::WagnerAngle(2.960420506177634 * std::sin(0.5), 0.25, &passes);
    EXPECT_EQ(passes, 5);
    EXPECT_NEAR(wagnerIV, 0.37144267602, 1e-11);
    // The same equation serves Wagner V, with the latitude scaled by 0.8855 inside the sine. The
    // pass count is written anew by each call, not added to: it reads 5 again here, not 10.
    const double wagnerV = PseudocylindricFamily::WagnerAngle(3.00896 * std::sin(0.8855 * 0.5), 0.25, &passes);
    EXPECT_EQ(passes, 5);
    EXPECT_NEAR(wagnerV, 0.33447607017, 1e-11);
    // The argument 0 has the root 0, which is also the value passed as second argument. The result
    // must be exactly 0, and the count must still be 2.
    EXPECT_EQ(PseudocylindricFamily::WagnerAngle(0, 0, &passes), 0);
    EXPECT_EQ(passes, 2);
}

// Checks both outcomes of an inverse: a point on the map gives its latitude and longitude, and a
// point outside the outline gives NaN for both rather than the nearest point or an exception.
TEST(PseudocylindricTwoExamples, ClosedInversesAnswerTheirExamplesAndRefuseOffTheMap) {
    // Here x and y are the input in the plane, while phi and lambda are the expected answer in
    // radians. The loop looks at phi alone to decide which outcome a row expects, so a refusal row
    // must have NaN there.
    struct Case {
        const char* name;
        TwoChange change;
        double x, y;
        double phi, lambda;  // NaN: none
        double tolerance;
    };
    // Some refused points are out of range only in combination. For Mollweide at (2.1, 1) each
    // coordinate fits by itself, but 2.1^2/8 + 1^2/2 = 1.051 exceeds 1, so the point lies outside
    // the ellipse. Tobler-Mercator narrows as 1/cosh^2 y: at y = 3 its half width is pi * 0.009866
    // = 0.031, so x = 0.01 is answered and x = 0.1 is not. At the sinusoidal's pole only x = 0 is
    // left.
    const Case cases[] = {
        {"Mollweide", kTwoDefaults, 2.8, 0, 0, 2.8 * kPi / (2 * kSqrt2), 1e-15},
        {"Mollweide", kTwoDefaults, 2.1, 1, kTwoNaN, kTwoNaN, 0},
        // The image of the side meridian at the equator, one unit beyond pi by rounding, is the
        // side meridian (not refused), and the vertices are the poles.
        {"Mollweide", kTwoDefaults, 2 * kSqrt2, 0, 0, kPi, 1e-15},
        {"Mollweide", kTwoDefaults, 0, kSqrt2, kHalfPi, 0, 0},
        {"Mollweide", kTwoDefaults, 2.9, 0, kTwoNaN, kTwoNaN, 0},
        {"Mollweide", kTwoDefaults, 0, 1.4143, kTwoNaN, kTwoNaN, 0},
        {"Bromley", kTwoDefaults, kPi, 0, 0, kPi, 1e-15},
        {"Atlantis", kTwoDefaults, 0, -1, 0, 1 / 0.9003163161571062, 1e-15},
        {"sinusoidal", kTwoDefaults, kPi, 0, 0, kPi, 0},
        {"sinusoidal", kTwoDefaults, kPi + 1e-9, 0, kTwoNaN, kTwoNaN, 0},
        {"sinusoidal", kTwoDefaults, 0, 1.6, kTwoNaN, kTwoNaN, 0},
        {"sinusoidal", kTwoDefaults, 1, kHalfPi, kTwoNaN, kTwoNaN, 0},
        {"sinusoidal", kTwoDefaults, 0, -kHalfPi, -kHalfPi, 0, 0},
        {"Robinson", kTwoDefaults, 0, 1.3523, kHalfPi, 0, 1e-15},
        {"Robinson", kTwoDefaults, 0, 1.3524, kTwoNaN, kTwoNaN, 0},
        {"Robinson", kTwoDefaults, 3, 0, kTwoNaN, kTwoNaN, 0},
        {"Tobler-Mercator", kTwoDefaults, kPi, 0, 0, kPi, 1e-15},
        {"Tobler-Mercator", kTwoDefaults, kPi + 1e-9, 0, kTwoNaN, kTwoNaN, 0},
        {"Tobler-Mercator", kTwoDefaults, 0.01, 3, 1.4713043, 1.0135782, 1e-7},
        {"Tobler-Mercator", kTwoDefaults, 0.1, 3, kTwoNaN, kTwoNaN, 0},
        {"Wagner IV", kTwoDefaults, 0, 1.6, kTwoNaN, kTwoNaN, 0},
        {"Putni\u1E47\u0161 P4\u00B4", kTwoDefaults, 0, 1.5, kTwoNaN, kTwoNaN, 0},
        {"Putni\u1E47\u0161 P2", kTwoDefaults, 0, 1.6, kTwoNaN, kTwoNaN, 0},
        {"Putni\u1E47\u0161 P6", kTwoDefaults, 0, 1.6, kTwoNaN, kTwoNaN, 0},
        {"McBryde S3", kTwoDefaults, 0, 1.4, kTwoNaN, kTwoNaN, 0},
    };
    for (const Case& c : cases) {
        // The answer is kept by value, because the projection made for this row is a temporary
        // that ends with the statement.
        const Spherical p = MakeWith(c.name, c.change)->Inverse(Vector2{c.x, c.y});
        const std::string where = std::string(c.name) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y);
        if (c.phi == c.phi) {
            EXPECT_NEAR(p.latitude, c.phi, c.tolerance) << where;
            EXPECT_NEAR(p.longitude, c.lambda, c.tolerance) << where;
        } else {
            // Both coordinates must be NaN. An inverse that finds the latitude from y and then
            // fails on x must not hand back half an answer.
            EXPECT_TRUE(std::isnan(p.latitude) && std::isnan(p.longitude)) << where << ": " << p.latitude << ", " << p.longitude;
        }
    }
}

// Sends points through Forward and then Inverse of the same object, so each style is measured
// against its own images and not against those of another style.
TEST(PseudocylindricTwoExamples, RobinsonInvertsEachStyleOnItsOwnMap) {
    // The interpolation style's own inverse (Newton's method to convergence) and the search of the
    // other two return every point, 87.5 degrees included, where two secant steps left 5e-7.
    for (std::uint16_t style : {0, 1, 2}) {
        // Select(0, style) picks option 0, 1 or 2 of the first parameter; option 0 is the
        // interpolation style.
        const auto robinson = MakeWith("Robinson", Select(0, style));
        double worst = 0;
        // The latitudes run from -89.75 to 89.75 in half degrees. With five longitudes, two of
        // them within a degree of the side meridians, that makes 1800 points for each style, and
        // the largest error decides.
        for (double phi = -89.75; phi < 90; phi += 0.5)
            for (double lambda : {-179.5, -90.25, 0.5, 45.0, 179.25}) {
                const Spherical p(phi * kDegree, lambda * kDegree, 0);
                worst = std::fmax(worst, AngularError(robinson->Inverse(robinson->Forward(p)), p));
            }
        EXPECT_LE(worst, 1e-12) << style;
    }
}

// Recomputes the expected images independently from the two tables, so the projection's own
// interpolation is compared with a second way of evaluating the same cubics.
TEST(PseudocylindricTwoExamples, RobinsonInterpolationIsTheCubicThroughItsFourRows) {
    // The interpolation style reads the cubic through four rows about the latitude's band, from 55
    // degrees on one band further towards the equator; its images are those cubics' values in
    // Lagrange's form to rounding, band edges, the switch at 55 degrees and the pole included.
    constexpr double kX[21] = {1.0007, 1.0,    0.9986, 0.9954, 0.99,   0.9822, 0.973,  0.96,   0.9427, 0.9216, 0.8962,
                               0.8679, 0.835,  0.7986, 0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322, 0.5013};
    // Row r of both tables stands for latitude 5r - 5 degrees: row 1 is the equator, row 19 the
    // pole (y = 1.0, so 1.3523 on the map). Rows 0 and 20, at -5 and 95 degrees, lie outside the
    // quadrant and exist so that a window of four rows fits at its ends.
    constexpr double kY[21] = {-0.062, 0,      0.062,  0.124,  0.186,  0.248,  0.31,   0.372,  0.434,  0.4958, 0.5571,
                               0.6176, 0.6769, 0.7346, 0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0,    1.0111};
    const auto robinson = MakeWith("Robinson", Select(0, 0));
    // These values sit on band edges and just beside them, where choosing the wrong four rows
    // would show. The step of 0.731 degrees in the next line then spreads samples through the
    // inside of the bands.
    std::vector<double> degrees = {0, 2.5, 5, 49.999999, 54.999999, 55, 55.000001, 72.5, 84.999999, 85, 89.999999, 90};
    for (double h = 0.0137; h < 90; h += 0.731) degrees.push_back(h);
    for (const double h : degrees) {
        // Band b covers 5b up to 5b + 5 degrees, and the pole counts as band 18.
        const int band = h < 90 ? static_cast<int>(h / 5) : 18;
        // At 52 degrees the band is 10 and the rows are those of 45, 50, 55 and 60 degrees, with
        // the latitude in the middle interval. At 57 degrees the band is 11 but the rows are the
        // same four, so the latitude lies in the last interval. Without the shift the pole's band
        // 18 would need row 21, past the end of the tables.
        const int j = band <= 10 ? band : band - 1;  // the first of the four rows (row r at 5 r - 5 degrees)
        double x = 0, y = 0;
        for (int m = 0; m < 4; ++m) {
            // The weight of row m is the product of (h - h_n) / (h_m - h_n) over the other three
            // rows; it is 1 at its own row and 0 at the others. At 52.5 degrees the weights are
            // -1/16, 9/16, 9/16 and -1/16, so x = (9 * (0.8679 + 0.835) - (0.8962 + 0.7986)) / 16
            // = 0.851956.
            double w = 1;
            for (int n = 0; n < 4; ++n)
                if (n != m) w *= (h - (5.0 * (j + n) - 5)) / (5.0 * (m - n));
            x += w * kX[j + m];
            y += w * kY[j + m];
        }
        // Both hemispheres use the northern rows: x must be even in the latitude and y odd.
        for (const double sign : {1.0, -1.0}) {
            // With longitude 1 the image's x is the parallel's scale itself, so it can be compared
            // with 0.8487 times the table value directly.
            const Vector2 image = robinson->Forward(Spherical(sign * h * kDegree, 1, 0));
            EXPECT_NEAR(image.x, 0.8487 * x, 2e-15) << h;
            EXPECT_NEAR(image.y, sign * 1.3523 * y, 2e-15) << h;
        }
    }
}

// Ties the analyzer handed out by the projection to exact formulas, then compares it with the
// generic analyzer at an ordinary point.
TEST(PseudocylindricTwoExamples, TheSinusoidalAnalyzerIsClosedForm) {
    const auto sinusoidal = Make("sinusoidal");
    EXPECT_TRUE(sinusoidal->HasFlag1());
    const auto analyzer = sinusoidal->GetAnalyzer();
    // An assertion rather than an expectation, because the following lines dereference the
    // analyzer.
    ASSERT_TRUE(analyzer);
    EXPECT_NE(dynamic_cast<const SinusoidalAnalyzer*>(analyzer.get()), nullptr);
    // The pole at longitude pi is the hard case: the scale along the parallel is 0/0 there unless
    // it is taken as 1 in closed form. The shear is lambda sin phi = pi, so a - b = pi and a + b =
    // sqrt(4 + pi^2) = 3.724192, giving a = 3.432892 and b = 0.291300.
    const Spherical pole(kHalfPi, kPi, 0);
    const auto axes = analyzer->TissotAB(pole);
    EXPECT_NEAR(axes.a, 3.4328922159134834, 1e-15);
    EXPECT_NEAR(axes.b, 0.29129956232369003, 1e-15);
    // The scale factors wrap the longitude, the partials do not.
    const Spherical wrapped(0.7, 3 * kPi, 0);
    // The longitudes 3 pi and pi must give the same axes. Were the turns kept, the shear would be
    // 6.07 instead of 2.02 and the ellipse much longer.
    const auto wrappedAxes = analyzer->TissotAB(wrapped);
    const auto plainAxes = analyzer->TissotAB(Spherical(0.7, kPi, 0));
    EXPECT_NEAR(wrappedAxes.a, plainAxes.a, 1e-14);
    EXPECT_NEAR(wrappedAxes.b, plainAxes.b, 1e-14);
    // The derivative of lambda cos phi by phi is -lambda sin phi, taken here with the full 3 pi,
    // in step with a forward image that also continues with the turns.
    EXPECT_NEAR(analyzer->PhiPartials(wrapped).x, -3 * kPi * std::sin(0.7), 1e-14);
    // At the equator a = b = 1 for every longitude; everywhere a b = 1.
    for (double lambda : {-3.0, 0.0, 2.0}) {
        // On the equator the shear lambda sin phi vanishes whatever the longitude, so the ellipse
        // is a circle.
        const auto ab = analyzer->TissotAB(Spherical(0, lambda, 0));
        EXPECT_NEAR(ab.a, 1, 1e-15);
        EXPECT_NEAR(ab.b, 1, 1e-15);
        const auto tilted = analyzer->TissotAB(Spherical(1.1, lambda, 0));
        // Away from the equator the axes differ, but their product stays 1 because the map keeps
        // areas.
        EXPECT_NEAR(tilted.a * tilted.b, 1, 1e-15);
    }
    // The three expected values are the latitude minus pi/2: -pi/2 at the equator, 0 at the north
    // pole and -pi at the south pole.
    EXPECT_NEAR(analyzer->ArealIsocol(Spherical(0, 1, 0)), -kHalfPi, 1e-15);
    EXPECT_NEAR(analyzer->ArealIsocol(Spherical(kHalfPi, 1, 0)), 0, 1e-15);
    EXPECT_NEAR(analyzer->ArealIsocol(Spherical(-kHalfPi, 1, 0)), -kPi, 1e-15);
    // The closed forms agree with the generic analyzer's numeric partials, and the clone is one.
    const auto generic = std::make_shared<ProjectionAnalyzer>(dynamic_cast<const Projection&>(*sinusoidal), 0.0);
    const Spherical p(0.6, -1.9, 0);
    // The tolerance is loose, 1e-7 against 1e-15 above, because the generic side takes its
    // partials numerically.
    EXPECT_NEAR(analyzer->TissotAB(p).a, generic->TissotAB(p).a, 1e-7);
    EXPECT_NEAR(analyzer->Partials(p).phi.x, generic->Partials(p).phi.x, 1e-7);
    // typeid of the dereferenced pointer gives the dynamic type, so a clone that came back as the
    // generic analyzer would be caught.
    EXPECT_EQ(typeid(*analyzer->Clone()), typeid(SinusoidalAnalyzer));
}

// Creation through the factory is what refuses a centre, so each row calls Create directly and
// records whether an object came out.
TEST(PseudocylindricTwoExamples, BromleyAndAtlantisRefuseOtherCentresWithCodeSeven) {
    struct Case {
        const char* name;
        ProjectionCenter centre;
        bool made;
    };
    // Latitude 45 degrees, longitude -30 degrees, and pi/2 as the third value. Atlantis is bound
    // in its longitude too: the same centre at longitude 0 is refused. Bromley leaves the
    // longitude free and refuses a nonzero first or third value.
    const ProjectionCenter atlantis(kQuarterPi, -0.5235987755982988, kHalfPi);
    const Case cases[] = {
        {"Bromley", ProjectionCenter(0, 0, 0), true},
        {"Bromley", ProjectionCenter(0, 1.2, 0), true},
        {"Bromley", ProjectionCenter(0.1, 0, 0), false},
        {"Bromley", ProjectionCenter(0, 0, 0.3), false},
        {"Atlantis", atlantis, true},
        {"Atlantis", ProjectionCenter(kQuarterPi, 0, kHalfPi), false},
        {"Atlantis", ProjectionCenter(0, 0, 0), false},
        {"Mollweide", ProjectionCenter(0.4, 1, 0.2), true},
    };
    for (const Case& c : cases) {
        const auto factory = FactoryOf(c.name);
        try {
            // The centre is passed in both centre arguments, and the defaults are cloned so that
            // Create works on its own copy of the factory's parameters.
            factory->Create(Sphere(), c.centre, c.centre, factory->GetDefaultValues()->Clone());
            // Reached only when Create did not throw. Without this check a centre that should be
            // refused but is accepted would pass unnoticed.
            EXPECT_TRUE(c.made) << c.name << " made";
        } catch (const ProjectionFactoryError& error) {
            EXPECT_FALSE(c.made) << c.name;
            // The code and the full message are both pinned, so callers that tell errors apart by
            // either are covered.
            EXPECT_EQ(error.Code(), 7) << c.name;
            EXPECT_STREQ(error.what(), "ProjectionFactoryError: This projection center is not allowed for this projection.");
        }
    }
}

// An alias must lead to the same registered projection as the projection's own name, while it may
// be listed under a group of its own.
TEST(PseudocylindricTwoExamples, NamesListedInOtherGroupsFindTheirProjections) {
    struct Case {
        const char* listed;
        const char* group;
        const char* own;
        // A reference, since std::type_info cannot be copied. It stays valid because the objects
        // typeid refers to last until the program ends.
        const std::type_info& makes;
    };
    const Case cases[] = {
        {"Hufnagel I", "Hufnagel", "Mollweide", typeid(MollweideEquatorial)},
        {"Hufnagel VI", "Hufnagel", "Wagner IV", typeid(WagnerIVEquatorial)},
        {"Putni\u1E47\u0161 P2\u00B4", "Putni\u1E47\u0161", "Wagner IV", typeid(WagnerIVEquatorial)},
        {"Kavrayskiy VI", "Kavrayskiy", "Wagner I", typeid(WagnerIEquatorial)},
        {"Sanson-Flamsteed", "", "sinusoidal", typeid(SinusoidalEquatorial)},
        {"Mercator equal-area", "", "sinusoidal", typeid(SinusoidalEquatorial)},
        {"homalographic", "", "Mollweide", typeid(MollweideEquatorial)},
        {"orthophanic", "", "Robinson", typeid(RobinsonEquatorial)},
    };
    for (const Case& c : cases) {
        const auto entry = ProjectionManager::FindEntry(UTF8String(c.listed));
        // Equal descriptors mean that both names reach one registration. Comparing only the
        // classes made would let a second registration of the same class through.
        EXPECT_EQ(entry->descriptor, ProjectionManager::FindEntry(UTF8String(c.own))->descriptor) << c.listed;
        // An empty group in the table means that the row makes no claim about the group.
        if (*c.group) { EXPECT_EQ(std::string(entry->group.s), c.group) << c.listed; }
        const auto projection = Make(c.listed);
        EXPECT_EQ(typeid(*projection), c.makes) << c.listed;
    }
    // The primed names end in U+00B4: an apostrophe or a prime is another name.
    CatalogueRows::ExpectUnregistered({"Putni\u1E47\u0161 P2'", "Putni\u1E47\u0161 P4'", "Putni\u1E47\u0161 P6\u2032", "Putnins P1"});
}

// Two ways of handling bad parameters meet here: the polynomial throws while it is being made,
// whereas the Urmayev filters replace the value and let the map be made.
TEST(PseudocylindricTwoExamples, ParametersOutsideTheirRangesAreRefusedOrReplaced) {
    // The equal-area polynomial refuses coefficients whose y does not grow over the whole degrees.
    const auto refused = [](const TwoChange& change) {
        try {
            MakeWith("equal-area polynomial", change);
            return false;
        } catch (const ProjectionError& error) {
            EXPECT_EQ(error.Code(), ProjectionError::kIncompatibleParameters);
            EXPECT_STREQ(error.what(), "ProjectionError: Projection parameters are not compatible with each other.");
            return true;
        }
    };
    // With the linear coefficient 0 and the quadratic one 1, y is phi^2, which falls towards the
    // equator throughout the southern half.
    EXPECT_TRUE(refused([](ProjectionParameterArray& p) { SetNumber(1, 0)(p), SetNumber(2, 1)(p); }));
    // Here y = phi + 0.5 phi^2 has the slope 1 + phi, which turns negative south of phi = -1,
    // about -57.3 degrees.
    EXPECT_TRUE(refused(SetNumber(2, 0.5)));
    // The slope 1 - 0.3 phi^2 is smallest at the poles, where it is 1 - 0.3 * 2.4674 = 0.26. It
    // stays positive, so the set is accepted.
    EXPECT_FALSE(refused(SetNumber(3, -0.1)));
    EXPECT_FALSE(refused(kTwoDefaults));
    // Its x reads the stored longitude: a whole turn of wraps does not move it.
    const auto polynomial = Make("equal-area polynomial");
    const Spherical plain(0.4, 1.5, 0);
    const Spherical wrapped = Wrapped(0.4, 1.5 + 2 * kPi);
    // Compared exactly: the turns must be ignored altogether, not added and taken off again, which
    // could leave a rounding error.
    EXPECT_EQ(polynomial->Forward(wrapped).x, polynomial->Forward(plain).x);
    // The sinusoidal continues x linearly with the wraps.
    const auto sinusoidal = Make("sinusoidal");
    // The same wrapped point on the other kind of map: x is 7.7832 * 0.92106 = 7.169, where the
    // unwrapped longitude 1.5 would give 1.382.
    EXPECT_NEAR(sinusoidal->Forward(wrapped).x, (1.5 + 2 * kPi) * std::cos(0.4), 1e-14);

    // The Urmayev filters: 0 to 1, else the fallback (0.5, 0.8, sqrt 2 - 1).
    double stored = 7;
    // Filter returns whether the value was accepted and in both cases writes the result to its
    // second argument. That variable starts at 7, outside the range, so a filter that wrote
    // nothing would be seen.
    EXPECT_FALSE(UrmayevIFilter().Filter(1.5, stored));
    EXPECT_EQ(stored, 0.5);
    // NaN has to be refused explicitly or by the way the range test is phrased: a test that only
    // asks whether the value is below 0 or above 1 would let it through.
    EXPECT_FALSE(UrmayevIFilter().Filter(kTwoNaN, stored));
    EXPECT_EQ(stored, 0.5);
    // Both ends of the range belong to it and must be stored unchanged.
    EXPECT_TRUE(UrmayevIFilter().Filter(0, stored));
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(UrmayevIFilter().Filter(1, stored));
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(UrmayevIIPoleFilter().Filter(-0.1, stored));
    EXPECT_EQ(stored, 0.8);
    EXPECT_FALSE(UrmayevIIFilter().Filter(2, stored));
    EXPECT_EQ(stored, 0.41421356237309515);
    // A value the filter refuses reaches the formulas as the fallback.
    const auto urmayev = MakeWith("Urmayev I", SetNumber(0, 1.5));
    // This is the pole height that the forward table lists for the default parameters, so 1.5 was
    // replaced by 0.5 before the formulas used it.
    EXPECT_NEAR(urmayev->Forward(Spherical(kHalfPi, kPi, 0)).y, 1.1935471039892034, 1e-15);
}

// Refusal in the forward direction also means NaN in both coordinates, without an exception, so
// callers can test the image alone.
TEST(PseudocylindricTwoExamples, NaNAndOffDomainPointsHaveNoImage) {
    const char* names[] = {"Mollweide", "sinusoidal", "Robinson", "Putni\u1E47\u0161 P2", "Putni\u1E47\u0161 P6", "Wagner IV", "Winkel II",
                           "Urmayev II", "The Times", "Tobler-Mercator", "trapezoidal", "sinucyli", "equal-area polynomial", "McBryde S3"};
    for (const char* name : names) {
        const auto p = Make(name);
        // An infinite latitude is included because it passes a plain NaN test, while its sine and
        // cosine are NaN.
        for (const Spherical& s : {Spherical(kTwoNaN, 1, 0), Spherical(0.3, kTwoNaN, 0), Spherical(std::numeric_limits<double>::infinity(), 0, 0)}) {
            const Vector2 image = p->Forward(s);
            EXPECT_TRUE(std::isnan(image.x) && std::isnan(image.y)) << name;
        }
        // Only x is NaN, and y = 0.1 is an ordinary height. On maps whose latitude follows from y
        // alone, a sound latitude could still come out, so the NaN in x has to reach it as well.
        const Spherical back = p->Inverse(Vector2{kTwoNaN, 0.1});
        EXPECT_TRUE(std::isnan(back.latitude)) << name;
    }
    // The maps that test their domain refuse points beyond it.
    for (const char* name : {"Tobler-Mercator", "sinucyli", "equal-area polynomial", "Putni\u1E47\u0161 P6", "Putni\u1E47\u0161 P6\u00B4"}) {
        const auto p = Make(name);
        // The first point is past the pole by only 1e-12, so the domain test must be sharp. The
        // last has a valid latitude and longitude but NaN as its third value, which must also lead
        // to refusal.
        for (const Spherical& s : {Spherical(kHalfPi + 1e-12, 0, 0), Spherical(0.2, kPi + 0.1, 0), Spherical(0.2, 0.1, kTwoNaN)}) {
            const Vector2 image = p->Forward(s);
            EXPECT_TRUE(std::isnan(image.x) && std::isnan(image.y)) << name;
        }
    }
    // Tobler-Mercator's poles lie at infinity: no point of the plane, and not in the domain.
    for (const double pole : {kHalfPi, -kHalfPi}) {
        const auto tobler = Make("Tobler-Mercator");
        // The poles are checked both through the image and through IsForwardDefined, since the two
        // answers have to agree.
        EXPECT_FALSE(tobler->Forward(Spherical(pole, 0, 0)).IsValid());
        EXPECT_FALSE(tobler->IsForwardDefined(Spherical(pole, 0, 0)));
    }
}

// The outline cannot run along the poles, whose images are infinite, so it is drawn at a latitude
// just short of them. This test checks that the images there are still finite.
TEST(PseudocylindricTwoExamples, ToblerMercatorsOutlineStopsShortOfThePoles) {
    const auto tobler = Make("Tobler-Mercator");
    const auto boundary = tobler->GetBoundary();
    ASSERT_EQ(boundary->size(), 1u);
    // The corners of its four edges, by the images of the points the outline names.
    const double north = kHalfPi - 0x1p-46;
    for (const Spherical& corner : {Spherical(north, kPi, 0), Spherical(-north, -kPi, 0)}) {
        const Vector2 image = tobler->Forward(corner);
        EXPECT_TRUE(std::isfinite(image.x) && std::isfinite(image.y));
    }
    // The height this close to the pole is about ln(2 / 2^-46) = 47 ln 2 = 32.6, which is finite
    // but well beyond 30.
    EXPECT_GT(tobler->Forward(Spherical(north, 0, 0)).y, 30);
}

}  // namespace

namespace {

using namespace PseudocylindricTest;

// Measures the area scale numerically at one longitude along many latitudes; a value of 1 means
// that the stretch of y is offset by the squeeze of x. The cases differ only in their parameters.
TEST(PseudocylindricTwoExamples, BlendsKeepAreasForEveryParameter) {
    // sinucyli claims no property, but every branch keeps areas (x_lambda y_phi = cos phi); so
    // does Urmayev I for every stretch, and the polynomial for every accepted set.
    const std::vector<std::function<void(ProjectionParameterArray&)>> sinucyli = {
        [](ProjectionParameterArray&) {},
        Select(1, 0),
        [](ProjectionParameterArray& p) { Select(1, 0)(p), SetNumber(2, 0)(p); },
        [](ProjectionParameterArray& p) { Select(1, 0)(p), SetNumber(2, 0)(p), SetNumber(3, 1.7)(p); },
        [](ProjectionParameterArray& p) { Select(1, 0)(p), SetNumber(0, 0.3)(p), SetNumber(3, 2)(p); },
        [](ProjectionParameterArray& p) { SetNumber(0, 0.8)(p), SetNumber(3, 0.6)(p); },
        SetNumber(0, 0),
        SetNumber(0, 1),
    };
    for (std::size_t i = 0; i < sinucyli.size(); ++i) {
        const auto p = MakeWith("sinucyli", sinucyli[i]);
        // Steps of 9.7 degrees from -80.1 give 17 latitudes up to 75.1. They miss the equator and
        // the poles and are not mirror images of each other, so an error in one hemisphere cannot
        // hide behind the other.
        for (double phi = -80.1; phi < 81; phi += 9.7) EXPECT_NEAR(AreaScale(*p, phi * kDegree, 1.3), 1, 1e-9) << i << " at " << phi;
    }
    // Both ends of the accepted range and one value between them.
    for (double beta : {0.0, 0.3, 1.0}) {
        const auto p = MakeWith("Urmayev I", SetNumber(0, beta));
        for (double phi = -80.1; phi < 81; phi += 9.7) EXPECT_NEAR(AreaScale(*p, phi * kDegree, 1.3), 1, 1e-9) << beta << " at " << phi;
    }
    // The slope is 1 + 0.1 phi - 0.3 phi^2, lowest at the south pole with 1 - 0.157 - 0.740 =
    // 0.103. It is still positive, so the set is accepted although the two hemispheres differ.
    const auto cubic = MakeWith("equal-area polynomial", [](ProjectionParameterArray& p) { SetNumber(2, 0.05)(p), SetNumber(3, -0.1)(p); });
    for (double phi = -80.1; phi < 81; phi += 9.7) EXPECT_NEAR(AreaScale(*cubic, phi * kDegree, 1.3), 1, 1e-9) << phi;
}

}  // namespace

namespace {

using namespace PseudocylindricTest;

// The object is constructed directly and not through MakeWith, so its inverse, area scale,
// refusals and clone are all checked here in one place.
TEST(PseudocylindricTwoExamples, OssipoffProjectsBothWaysOutsideTheCatalogue) {
    // Not registered: made as its factory would make it.
    const OssipoffEquatorial ossipoff(Sphere(), {0, 0, 0}, {0, 0, 0}, std::make_shared<ProjectionParameterArray>(), 0);
    // The height of the pole on the map, which also scales x. On the equator x is 2 lambda d /
    // (0.986147 pi), so longitude 2 lands at about 1.7008.
    const double d = 1.317276852855255;
    const Vector2 equator = ossipoff.Forward(Spherical(0, 2, 0));
    EXPECT_NEAR(equator.x, 2 * 2 / 0.986147 / kPi * d, 1e-15);
    EXPECT_EQ(equator.y, 0);
    // Negative zero must give exactly the same x as zero, so a branch on the sign of the latitude
    // may not change the result.
    EXPECT_EQ(ossipoff.Forward(Spherical(-0.0, 2, 0)).x, equator.x);
    const Vector2 pole = ossipoff.Forward(Spherical(kHalfPi, 2, 0));
    EXPECT_NEAR(pole.x, 0, 1e-15);
    EXPECT_NEAR(pole.y, d, 1e-15);
    const Vector2 south = ossipoff.Forward(Spherical(-0.7, 1.1, 0));
    const Vector2 north = ossipoff.Forward(Spherical(0.7, 1.1, 0));
    // Exact equality: the southern half has to be the mirror image of the northern to the last
    // bit, not merely to rounding.
    EXPECT_EQ(south.x, north.x);
    EXPECT_EQ(south.y, -north.y);
    // The stored longitude: a wrapped point is not continued.
    EXPECT_NEAR(ossipoff.Forward(Wrapped(0.7, 1.1 + 2 * kPi)).x, north.x, 1e-15);
    // The latitude exceeds the pole by 1e-9 and must be refused, not clamped to the pole.
    const Vector2 beyond = ossipoff.Forward(Spherical(kHalfPi + 1e-9, 0, 0));
    EXPECT_TRUE(std::isnan(beyond.x) && std::isnan(beyond.y));
    // Round trips; the root is found to the last bits, not to the 1e-9 the tolerance allowed.
    double worst = 0;
    for (double phi = -89.5; phi < 90; phi += 2.5)
        for (double lambda : {-179.0, -60.5, 0.25, 100.0}) {
            const Spherical p(phi * kDegree, lambda * kDegree, 0);
            worst = std::fmax(worst, AngularError(ossipoff.Inverse(ossipoff.Forward(p)), p));
            // The area scale is held only to 1e-4 here, against 1e-9 for the blends above.
            EXPECT_NEAR(AreaScale(ossipoff, p.latitude, p.longitude), 1, 1e-4) << phi;
        }
    EXPECT_LE(worst, 1e-12);
    const Spherical back = ossipoff.Inverse(Vector2{1.5, 0});
    // Undoes the equator's formula: 3.098072 * (1.5 / 1.317277) / 2 gives a longitude of about
    // 1.764.
    EXPECT_NEAR(back.longitude, kPi * 0.986147 * (1.5 / d) * 0.5, 1e-15);
    // Three ways off the map: above the pole, beside the pole at its own height (the pole is a
    // point, so only x = 0 belongs to it), and past the side meridian, which meets the equator at
    // 2d / 0.986147 = 2.672.
    for (const Vector2& off : {Vector2{0, d * 1.01}, Vector2{0.1, d}, Vector2{3.5, 0}}) {
        const Spherical none = ossipoff.Inverse(off);
        EXPECT_TRUE(std::isnan(none.latitude) && std::isnan(none.longitude)) << off.x << ", " << off.y;
    }
    EXPECT_EQ(typeid(*ossipoff.Clone()), typeid(OssipoffEquatorial));
}

}  // namespace

namespace {

using namespace PseudocylindricTest;

// Makes a blend with the given weight by calling the constructor directly. No factory default or
// filter is applied in this helper, so the weights below, the negative one included, go into the
// parameter array as written.
std::shared_ptr<IProjection> EckertMollweideOf(double weight) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("weight"), weight), 1, 1);
    return std::make_shared<EckertMollweide>(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), parameters, 0);
}

// The known maps at the two ends serve as the reference; in between, only properties that hold by
// symmetry are checked.
TEST(PseudocylindricTwoExamples, EckertMollweideRunsFromEckertIVToMollweide) {
    const auto eckert = Make("Eckert IV");
    const auto mollweide = Make("Mollweide");
    // Besides two ordinary points these are the pole and the end of the equator, where the two
    // maps differ visibly: Eckert IV has a pole line and Mollweide a point.
    const Spherical points[] = {Spherical(0.3, 1.2, 0), Spherical(-1.1, -2.9, 0), Spherical(kHalfPi, 0.5, 0), Spherical(0, kPi, 0)};
    // Zero, a negative weight and a tiny positive one must all give Eckert IV exactly. The
    // comparison is bit for bit, so 5e-9 may not leave even a small share of the blend.
    for (double a : {0.0, -0.3, 5e-9}) {
        const auto blend = EckertMollweideOf(a);
        for (const Spherical& p : points) {
            EXPECT_EQ(blend->Forward(p).x, eckert->Forward(p).x) << a;
            EXPECT_EQ(blend->Forward(p).y, eckert->Forward(p).y) << a;
        }
    }
    // At full weight the images must equal Mollweide's to the last bit, so a blend that only
    // approaches it within rounding would fail.
    const auto full = EckertMollweideOf(1);
    for (const Spherical& p : points) {
        EXPECT_EQ(full->Forward(p).x, mollweide->Forward(p).x);
        EXPECT_EQ(full->Forward(p).y, mollweide->Forward(p).y);
    }
    // Half way: the centre stays, the equator stays on y = 0 and the central meridian on x = 0.
    const auto half = EckertMollweideOf(0.5);
    const Vector2 centre = half->Forward(Spherical(0, 0, 0));
    EXPECT_NEAR(centre.x, 0, 1e-15);
    EXPECT_NEAR(centre.y, 0, 1e-15);
    // Each v serves as a longitude on the equator and, halved, as a latitude on the central
    // meridian. The halving keeps it inside the domain: 3.0 becomes 1.5, just below pi/2.
    for (double v : {-2.5, -0.7, 1.3, 3.0}) {
        EXPECT_NEAR(half->Forward(Spherical(0, v, 0)).y, 0, 1e-14) << v;
        EXPECT_NEAR(half->Forward(Spherical(v / 2, 0, 0)).x, 0, 1e-14) << v;
    }
    // Off the domain nothing, for every weight; a clone maps as the original.
    for (double a : {0.0, 0.5, 1.0}) {
        const auto blend = EckertMollweideOf(a);
        for (const Spherical& p : {Spherical(0.2, kPi + 0.1, 0), Spherical(0.2, 0.1, kTwoNaN)}) {
            const Vector2 none = blend->Forward(p);
            EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y)) << a;
        }
        const auto clone = blend->Clone();
        // The clone has to carry the weight along: one that fell back to a fixed weight would
        // differ from the original for at least two of the three weights.
        EXPECT_EQ(clone->Forward(Spherical(0.8, -1.7, 0)).x, blend->Forward(Spherical(0.8, -1.7, 0)).x);
    }
}

}  // namespace
