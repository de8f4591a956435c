// The family's worked examples to the digits given, the Newton stop rule on its examples, the
// family's domain and its NaN answers, the outlines' edges, and the filters' ranges.

#include "PseudocylindricTestSupport.h"

#include "projection/kit/LatitudeSearch.h"
#include "projectionbase/ProjectionError.h"
#include "projections/pseudocylindric/EqualEarth.h"
#include "projections/pseudocylindric/GoodeHomolosine.h"
#include "projections/pseudocylindric/HEALPix.h"
#include "projections/pseudocylindric/Hufnagel.h"
#include "projections/pseudocylindric/Hyperelliptical.h"
#include "projections/pseudocylindric/PseudocylindricFilters.h"
#include "projections/pseudocylindric/SmallWorldMaps.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace PseudocylindricTest;
using PseudocylindricFamily::FindJunction;
using PseudocylindricFamily::Junction;
using PseudocylindricFamily::kSqrt2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSqrtPi = 1.7724538509055159;

const Change kDefaults = [](ProjectionParameterArray&) {};
using Example = ForwardExample;

TEST(PseudocylindricExamples, ForwardImagesToTheDigitsGiven) {
    const double top = kHalfPi;
    const Junction j = FindJunction();
    const double d = j.ordinate - j.latitude;
    const Example examples[] = {
        {"Goode homolosine", kDefaults, 0, 2, 2, 0, 1e-15},
        {"Goode homolosine", kDefaults, j.latitude, 0, 0, j.latitude, 1e-15},
        {"Goode homolosine", kDefaults, top, 1, kNaN, kSqrt2 - d, 1e-10},
        {"Philbrick Sinu-Mollweide", kDefaults, 0, 2, 2 * 0.9003163161571062, 0, 1e-15},
        {"Philbrick Sinu-Mollweide", kDefaults, -j.latitude, 0, 0, -j.ordinate, 1e-15},
        {"Philbrick Sinu-Mollweide", kDefaults, top, 1, kNaN, kSqrt2, 1e-10},
        {"Boggs eumorphic", kDefaults, top, 2, 0, 1.4904481261698814, 0},
        {"Boggs eumorphic", kDefaults, -top, 2, 0, -1.4904481261698814, 0},
        {"Craster parabolic", kDefaults, top, 2, 0, 1.5349900619197325, 1e-15},
        {"Craster parabolic", kDefaults, 0, kPi, 3.0699801238394655, 0, 1e-15},
        {"Nell", kDefaults, top, kPi, 2.2748, kNaN, 1e-4},
        {"Apian II", kDefaults, top, 3, 0, top, 0},
        {"Apian II", kDefaults, 0, 3, 3, 0, 0},
        {"Cabot", kDefaults, 0, kPi, 2.2343476131177433, 0, 1e-15},
        {"Cabot", kDefaults, top, 0, 0, 1.6757607098383074, 1e-15},
        {"Cabot", Select(0, 1), 0, kPi, 2.217120586163255, 0, 1e-15},
        {"Cabot", Select(0, 1), top, 0, 0, 1.688781370553751, 1e-15},
        {"simple equal-area homotopy", kDefaults, 0, kPi, 3.01185851618762, 0, 1e-14},
        {"simple equal-area homotopy", kDefaults, top, kPi, 2.129705580770719, 1.1585644149833199, 1e-15},
        {"loximuthal", kDefaults, 30 * kDegree, kPi, 2.720699046351327, 0.5235987755982988, 1e-15},
        {"loximuthal", kDefaults, 0, kPi, 2.9945670257201367, 0, 1e-15},
        {"Hatano asymmetric", kDefaults, top, 0, 0, 1.31078, 1e-5},
        {"Hatano asymmetric", kDefaults, -top, 0, 0, -1.27692, 1e-5},
        {"Hatano asymmetric", kDefaults, 0, kPi, 0.85 * kPi, 0, 1e-15},
        {"Eckert I", kDefaults, top, kPi, 1.4472025091165353, 1.4472025091165353, 1e-15},
        {"Eckert I", kDefaults, 0, kPi, 2.8944050182330705, 0, 1e-15},
        {"Eckert II", kDefaults, top, 0, 0, 1.4472025091165353, 1e-15},
        {"Eckert II", kDefaults, -0.0, 1, kNaN, 0, 0},
        {"Eckert III", kDefaults, top, 1, 0.42223820031577125, 0.42223820031577125 * kPi, 1e-15},
        {"Eckert IV", kDefaults, top, 0, 0, 1.3265004281770023, 0},
        // 4e-8 rad from the pole the parallel is wider than the pole line by 5.3e-8 of it
        // (40-digit values).
        {"Eckert IV", kDefaults, top - 4e-8, kPi, 1.326500499075155166530503, 1.326500428177000427541015, 4e-16},
        {"Eckert IV", kDefaults, top - 1e-15, kPi, 1.326500428177004398556666, 1.326500428177002322206094, 4e-16},
        {"Eckert IV", kDefaults, 0, kPi, 2.653000856354005, 0, 1e-15},
        {"Eckert VI", kDefaults, top, 0, 0, 1.3854824837891235, 1e-15},
        {"Eckert III+IV", kDefaults, 0, 1, 2 * 0.42223820031577125, 0, 1e-15},
        {"Eckert III+IV", kDefaults, top, 0, 0, (0.42223820031577125 * kPi + 1.3265004281770023) / 2, 1e-15},
        {"Equal Earth", kDefaults, 0, kPi, 2.706629983696075, 0, 1e-15},
        {"Nell-Hammer", kDefaults, 0, kPi, kPi, 0, 1e-15},
        {"Nell-Hammer", kDefaults, top, 2, 1, 2 * (top - 1), 1e-15},
        {"Collignon", kDefaults, top, 2, 0, kSqrtPi, 1e-15},
        {"Collignon", kDefaults, -top, kPi, 5.013256549262001, -0.7341744237254846, 1e-15},
        {"Collignon", kDefaults, 0, kPi, 3.5449077018110318, 0, 1e-15},
        {"Foucaut equal-area", kDefaults, top, 1, 0, kQuarterPi + 0.5, 1e-15},
        {"Foucaut equal-area", SetNumber(0, 0), top, 1, 1, 1, 0},
        {"Foucaut equal-area", SetNumber(0, 1), 0.5, 1, std::cos(0.5), 0.5, 1e-16},
        {"Hufnagel", kDefaults, 0, kPi, 2.746356, 0, 1e-6},
        {"Hufnagel", kDefaults, top, 0, 0, 1.373178, 1e-6},
        {"Hufnagel", SetNumber(0, 0), 0.5, 1, 0.7978845608028654, std::sin(0.5) * 1.2533141373155001, 1e-15},
        {"HEALPix", kDefaults, 0, 1, 0.9213177319235613, 0, 1e-15},
        {"HEALPix", kDefaults, top, 0.1, 0.9213177319235613 * kQuarterPi, 0.9213177319235613 * kHalfPi, 1e-15},
        {"HEALPix", kDefaults, std::asin(2.0 / 3), 0.3, 0.9213177319235613 * 0.3, 0.9213177319235613 * kQuarterPi, 1e-15},
        {"Foucaut stereographic", kDefaults, top, 2, 0, kSqrtPi, 1e-15},
        {"Foucaut stereographic", kDefaults, 0, kPi, 3.5449077018110318, 0, 1e-15},
        {"Fournier II", kDefaults, -top, 2, 0, -kHalfPi, 1e-15},
        {"Gall-Bomford", kDefaults, 0, kPi, 2.221441469079183, 0, 1e-15},
        {"Gall-Bomford", kDefaults, top, kPi, 1.7128444568, 1.7071067811865475, 1e-10},
        {"H\u00F6lzel", kDefaults, 0, kPi, 2.770966401875191, 0, 1e-15},
        {"H\u00F6lzel", kDefaults, top, kPi, 1.01496, top, 1e-5},
        {"McBryde-Thomas I", kDefaults, 0, 1, 0.9169370277078085, 0, 1e-16},
        {"McBryde-Thomas II", kDefaults, 0, 1, 0.88992, 0, 1e-16},
        {"McBryde-Thomas flat-pole sinusoidal", kDefaults, 0, 1, 0.9165962744127515, 0, 1e-16},
        {"McBryde-Thomas flat-pole quartic", kDefaults, 0, 1, 0.9373791423113474, 0, 1e-15},
        {"McBryde-Thomas flat-pole parabolic", kDefaults, 0, 1, 0.9258200997725514, 0, 1e-15},
        {"Kavrayskiy V", kDefaults, 35 * kDegree, 2, 2 * std::cos(35 * kDegree), kNaN, 1e-15},
        {"Kavrayskiy VII", kDefaults, 0, 2, 2 * 1.5 / std::sqrt(3.0), 0, 1e-15},
        {"Kavrayskiy VII", kDefaults, top, 2, 2 * 1.5 / std::sqrt(12.0), top, 1e-15},
    };
    for (const Example& e : examples) {
        const auto projection = MakeWith(e.name, e.change);
        const Vector2 image = projection->Forward(Spherical(e.phi, e.lambda, 0));
        const std::string where = std::string(e.name) + " at " + std::to_string(e.phi) + ", " + std::to_string(e.lambda);
        if (e.x == e.x) { EXPECT_NEAR(image.x, e.x, e.tolerance) << where; }
        if (e.y == e.y) { EXPECT_NEAR(image.y, e.y, e.tolerance) << where; }
    }
}

TEST(PseudocylindricExamples, GoodesJunctionTakesTwoCorrectionsFromItsStart) {
    int passes = 0;
    const Junction j = FindJunction(&passes);
    EXPECT_EQ(passes, 2);
    EXPECT_NEAR(j.latitude, 0.71098889203, 5e-12);
    EXPECT_NEAR(j.ordinate, 0.76379241939, 5e-12);
    EXPECT_NEAR(j.ordinate - j.latitude, 0.052803527369, 5e-13);
    EXPECT_NEAR(std::asin(j.ordinate / kSqrt2), 0.57053548795, 5e-12);
    // No jump at the junction: just poleward the Mollweide part continues the sinusoidal one.
    const auto goode = Make("Goode homolosine");
    const double beyond = std::nextafter(j.latitude, 1.0);
    EXPECT_NEAR(goode->Forward(Spherical(beyond, 1, 0)).y, j.latitude, 1e-15);
    EXPECT_GT(goode->Forward(Spherical(beyond, 1, 0)).y, goode->Forward(Spherical(j.latitude, 1, 0)).y - 1e-16);
    // The poles' images invert to the poles exactly: y + d rounded a unit below sqrt 2 put them
    // 1.7e-12 rad away; a tenth of a millionth of a degree from them keeps its 1e-12.
    for (const double pole : {kHalfPi, -kHalfPi}) {
        EXPECT_EQ(goode->Inverse(goode->Forward(Spherical(pole, 0.5, 0))).latitude, pole);
        const double near = pole - std::copysign(1e-7 * kDegree, pole);
        EXPECT_NEAR(goode->Inverse(goode->Forward(Spherical(near, 0.5, 0))).latitude, near, 1e-12);
    }
}

// Next to Hufnagel IX's flat poles y stops moving, and 1e-7 degrees from them it rounds to a unit
// above the pole's own: those images invert to a point of the same image as close to the pole
// (they gave none).
TEST(PseudocylindricExamples, HufnagelFlatPolesTakeTheirNeighbourhoodsImages) {
    const auto map = Make("Hufnagel IX");
    for (const double pole : {kHalfPi, -kHalfPi})
        for (const double lambda : {kPi, -0.7, 1.6}) {
            const double phi = pole - std::copysign(1e-7 * kDegree, pole);
            const Vector2 v = map->Forward(Spherical(phi, lambda, 0));
            const Spherical back = map->Inverse(v);
            ASSERT_TRUE(Spherical::IsValid(back)) << pole << " " << lambda;
            EXPECT_NEAR(back.latitude, phi, 1e-7 * kDegree) << lambda;
            const Vector2 again = map->Forward(back);
            EXPECT_LE(std::hypot(again.x - v.x, again.y - v.y), 1e-14) << pole << " " << lambda;
        }
}

TEST(PseudocylindricExamples, TheFamilyNewtonAppliesOneCorrectionAfterTheFirstSmallOne) {
    // f(v) = v^2 - 2 from 1: corrections 1/2 ... each pass applied, one more after the first
    // below sqrt(2^-53) |v|.
    std::vector<double> steps;
    int passes = 0;
    const double root = PseudocylindricFamily::Newton(
        1.0, [&](double v) { steps.push_back((v * v - 2) / (2 * v)); return steps.back(); }, &passes);
    EXPECT_EQ(passes, static_cast<int>(steps.size()));
    ASSERT_GE(steps.size(), 2u);
    EXPECT_GT(std::fabs(steps[steps.size() - 3]), PseudocylindricFamily::kNewtonTolerance * kSqrt2);
    EXPECT_LE(std::fabs(steps[steps.size() - 2]), PseudocylindricFamily::kNewtonTolerance * kSqrt2 * 1.01);
    EXPECT_NEAR(root, kSqrt2, 3e-16);
    // A NaN ends it: no pass continues from one.
    passes = 0;
    EXPECT_TRUE(std::isnan(PseudocylindricFamily::Newton(kNaN, [](double v) { return v; }, &passes)));
    EXPECT_EQ(passes, 1);
}

TEST(PseudocylindricExamples, EqualEarthInvertsItsImagesInTwoSteps) {
    const auto earth = Make("Equal Earth");
    const auto& f = dynamic_cast<const EqualEarthEquatorial&>(*earth).GetFormulas();
    EXPECT_NEAR(f.yMax, 1.31736, 1e-5);
    // The start's fit lies within the family's tolerance of the root from pole to pole.
    for (const double phi : {-1.5, -0.7, 0.01, 0.4, 1.2, 1.57, kHalfPi}) {
        int passes = 0;
        const Vector2 image = earth->Forward(Spherical(phi, 2.5, 0));
        const Spherical back = f.Inverse(image, &passes);
        EXPECT_EQ(passes, 2) << phi;
        // The latitude comes back through asin(W sin theta), which loses digits towards the poles:
        // a unit in the last place of theta moves it by dphi/dtheta = W cos theta / cos phi.
        EXPECT_NEAR(back.latitude, phi, 2e-14 + 4e-16 / std::cos(phi)) << phi;
        EXPECT_NEAR(back.longitude, 2.5, 1e-13) << phi;
    }
    // A y a rounding above the pole line (another evaluation of the pole's image) is the pole;
    // beyond that rounding there is no point.
    EXPECT_NEAR(earth->Inverse(Vector2(0, std::nextafter(f.yMax, 9.0))).latitude, kHalfPi, 1e-7);
    EXPECT_NEAR(earth->Inverse(Vector2(0.1, -std::nextafter(std::nextafter(f.yMax, 9.0), 9.0))).latitude, -kHalfPi, 1e-7);
    EXPECT_TRUE(std::isnan(earth->Inverse(Vector2(0, f.yMax * (1 + 1e-14))).latitude));
    EXPECT_TRUE(std::isnan(earth->Inverse(Vector2(2.8, 0)).longitude));
}

TEST(PseudocylindricExamples, StraightOrdinatesRowsTakeTheSearchsLatitudes) {
    // y a constant times the latitude: the row's latitude in closed form is the search's root
    // (within the unit of the last place by which the nearest ordinate and the nearest quotient
    // may differ), the poles exactly at their own ordinates, and no row a double beyond them.
    for (const char* name : {"Eckert I", "Eckert V", "Wagner III", "Winkel I", "loximuthal"}) {
        const auto p = MakeWith(name, kDefaults);
        ASSERT_TRUE(p->InvertsByRows()) << name;
        const auto ordinate = [&p](double phi) { return p->Forward(Spherical(phi, 0, 0)).y; };
        const double pole = ordinate(kHalfPi);
        EXPECT_EQ(p->InverseRowAt(pole).latitude, kHalfPi) << name;
        EXPECT_EQ(p->InverseRowAt(-pole).latitude, -kHalfPi) << name;
        for (const double beyond : {std::nextafter(pole, 9.0), -std::nextafter(pole, 9.0), 1.5 * pole, kNaN}) {
            EXPECT_TRUE(std::isnan(p->InverseRowAt(beyond).latitude)) << name << " at " << beyond;
            EXPECT_FALSE(Spherical::IsValid(p->Inverse(Vector2(0, beyond)))) << name << " at " << beyond;
        }
        for (int i = -40; i <= 40; ++i) {
            const double y = i == 40 ? std::nextafter(pole, 0.0) : i == -40 ? -std::nextafter(pole, 0.0) : pole * i / 40.7;
            const double got = p->InverseRowAt(y).latitude, want = kit::LatitudeAtOrdinate(y, ordinate);
            EXPECT_LE(std::fabs(got - want), std::fabs(std::nextafter(want, 9.0) - want)) << name << " at " << y;
            EXPECT_LE(std::fabs(got), kHalfPi) << name << " at " << y;
        }
    }
}

TEST(PseudocylindricExamples, HEALPixScaleFollowsThePeaks) {
    struct Case {
        std::uint32_t peaks;
        double c;
    };
    for (const Case& c : {Case{1, 0.46065886596178063}, Case{4, 0.9213177319235613}, Case{12, 1.5957691216057308}, Case{0, 0.9213177319235613},
                          Case{13, 0.9213177319235613}}) {
        // Made directly, past the factory's validation, so that 0 and 13 reach the formulas.
        auto parameters = Defaults("HEALPix");
        parameters->Value(0) =
            std::make_shared<WholeParameterValue>(UTF8String(PseudocylindricFamily::HEALPix::kPeaks), c.peaks, std::make_shared<HEALPixFilter>());
        const HEALPixEquatorial healpix(Sphere(), {0, 0, 0}, {0, 0, 0}, parameters, 8);
        EXPECT_NEAR(healpix.GetFormulas().c, c.c, 1e-16) << c.peaks;
    }
    // Polar points on both sides of a facet boundary belong to the facet east of it; +pi to the last.
    const auto healpix = Make("HEALPix");
    const double c = 0.9213177319235613, phi = 1.2;
    const double sigma = std::sqrt(3 * (1 - std::sin(phi)));
    EXPECT_NEAR(healpix->Forward(Spherical(phi, -kHalfPi, 0)).x, c * (-kQuarterPi - kQuarterPi * sigma), 1e-15);
    EXPECT_NEAR(healpix->Forward(Spherical(phi, kPi, 0)).x, c * (3 * kQuarterPi + kQuarterPi * sigma), 1e-15);
    EXPECT_NEAR(healpix->Forward(Spherical(phi, -kPi, 0)).x, -healpix->Forward(Spherical(phi, kPi, 0)).x, 1e-15);
}

TEST(PseudocylindricExamples, HyperellipticalPoleLiesJustBelowGamma) {
    const auto hyper = Make("hyperelliptical");
    const auto& f = dynamic_cast<const HyperellipticalEquatorial&>(*hyper).GetFormulas();
    EXPECT_NEAR(f.ordinates[90], 1.18258, 1e-5);
    EXPECT_LT(f.ordinates[90], 1.183136);
    // alpha = 1 is the cylindric equal-area map: every ordinate sin phi.
    const auto cylindric = MakeWith("hyperelliptical", SetNumber(0, 1));
    const auto& g = dynamic_cast<const HyperellipticalEquatorial&>(*cylindric).GetFormulas();
    for (int i = 0; i <= 90; i += 10) EXPECT_NEAR(g.ordinates[i], std::sin(i * kDegree), 1e-12) << i;
    // No root below gamma (alpha 1 needs ordinates up to 1): refused.
    try {
        MakeWith("hyperelliptical", [](ProjectionParameterArray& p) {
            SetNumber(0, 1)(p);
            SetNumber(1, 0.9)(p);
        });
        ADD_FAILURE() << "made";
    } catch (const ProjectionError& error) {
        EXPECT_EQ(error.Code(), ProjectionError::kIncompatibleParameters);
    }
}

TEST(PseudocylindricExamples, DomainIsTheWorldWhateverTheWrap) {
    const auto eckert = Make("Eckert IV");
    const double above = std::nextafter(kHalfPi, 2.0), beyond = std::nextafter(kPi, 4.0);
    EXPECT_TRUE(eckert->IsForwardDefined(Spherical(kHalfPi, kPi, 0)));
    EXPECT_TRUE(eckert->IsForwardDefined(Spherical(-kHalfPi, -kPi, 0)));
    EXPECT_TRUE(eckert->IsForwardDefined(Wrapped(0.5, 0.5 + 4 * kPi)));
    for (const Spherical& p : {Spherical(above, 0, 0), Spherical(0, beyond, 0), Spherical(kNaN, 0, 0), Spherical(0, kNaN, 0), Spherical(0, 0, kNaN)})
        EXPECT_FALSE(eckert->IsForwardDefined(p));
}

TEST(PseudocylindricExamples, NonFiniteInputHasNoImageAndTestedDomainsRefuseTheirOutside) {
    const char* names[] = {"Goode homolosine", "Philbrick Sinu-Mollweide", "Boggs eumorphic", "Craster parabolic", "Nell", "Apian II", "Cabot",
                           "simple equal-area homotopy", "loximuthal", "Hatano asymmetric", "Eckert I", "Eckert II", "Eckert III", "Eckert IV",
                           "Eckert V", "Eckert VI", "Eckert III+IV", "Equal Earth", "Nell-Hammer", "Collignon", "Foucaut equal-area", "Hufnagel",
                           "HEALPix", "Foucaut stereographic", "Fournier II", "Gall-Bomford", "H\u00F6lzel", "hyperelliptical", "McBryde-Thomas I",
                           "McBryde-Thomas II", "McBryde-Thomas flat-pole sinusoidal", "McBryde-Thomas flat-pole parabolic",
                           "McBryde-Thomas flat-pole quartic", "Kavrayskiy V", "Kavrayskiy VII"};
    for (const char* name : names) {
        const auto p = Make(name);
        for (const Spherical& bad : {Spherical(kNaN, 1, 0), Spherical(0.3, kNaN, 0), Spherical(std::numeric_limits<double>::infinity(), 0, 0)}) {
            const Vector2 image = p->Forward(bad);
            EXPECT_TRUE(std::isnan(image.x) && std::isnan(image.y)) << name;
        }
        const Spherical back = p->Inverse(Vector2(kNaN, 0.1));
        EXPECT_TRUE(std::isnan(back.latitude) || std::isnan(back.longitude)) << name;
    }
    // Those that test their domain (stored longitude) refuse pi + 0.1 and a NaN height.
    for (const char* name : {"Cabot", "simple equal-area homotopy", "Hatano asymmetric", "Equal Earth", "Hufnagel", "HEALPix", "Gall-Bomford",
                             "H\u00F6lzel", "hyperelliptical"}) {
        const auto p = Make(name);
        EXPECT_TRUE(std::isnan(p->Forward(Spherical(0.2, kPi + 0.1, 0)).x)) << name;
        EXPECT_TRUE(std::isnan(p->Forward(Spherical(0.2, 0.1, kNaN)).y)) << name;
    }
    // Equal Earth reads the stored longitude: a wrap count changes nothing; the others run on.
    const auto earth = Make("Equal Earth");
    EXPECT_EQ(earth->Forward(Wrapped(0.4, 1 + 2 * kPi)).x, earth->Forward(Spherical(0.4, 1, 0)).x);
    const auto kav7 = Make("Kavrayskiy VII");
    EXPECT_NEAR(kav7->Forward(Wrapped(0.4, 1 + 2 * kPi)).x, 3 * kav7->Forward(Spherical(0.4, (1 + 2 * kPi) / 3, 0)).x, 1e-14);
}

TEST(PseudocylindricExamples, InversesRefuseWhatLiesOffTheirMaps) {
    const auto eckert = Make("Eckert IV");
    EXPECT_TRUE(std::isnan(eckert->Inverse(Vector2(0, 1.33)).latitude));
    const Spherical origin = eckert->Inverse(Vector2(0, 0));
    EXPECT_EQ(origin.latitude, 0);
    EXPECT_EQ(origin.longitude, 0);
    const auto gall = Make("Gall-Bomford");
    EXPECT_NEAR(gall->Inverse(Vector2(2.22144146907, 0)).longitude, kPi, 1e-10);
    const double yMax = dynamic_cast<const GallBomfordEquatorial&>(*gall).GetFormulas().yMax;
    EXPECT_NEAR(yMax, 1.7071067811865475, 3e-16);
    EXPECT_NEAR(gall->Inverse(Vector2(0, yMax)).latitude, kHalfPi, 1e-15);
    // The side meridians' images, whose quotients round a little beyond +-pi, are on them (they
    // were refused); 1e-12 further out, no point.
    for (const char* name : {"Eckert IV", "Equal Earth", "Kavrayskiy VII", "Gall-Bomford", "McBryde-Thomas II", "hyperelliptical"})
        for (const double phi : {0.0, 0.3, -1.1})
            for (const double side : {kPi, -kPi}) {
                const auto p = Make(name);
                const Vector2 edge = p->Forward(Spherical(phi, side, 0));
                EXPECT_EQ(p->Inverse(edge).longitude, side) << name << " " << phi;
                EXPECT_NEAR(p->Inverse(edge).latitude, phi, 1e-15) << name << " " << phi;
                EXPECT_TRUE(std::isnan(p->Inverse(Vector2(edge.x * (1 + 1e-12), edge.y)).longitude)) << name << " " << phi;
            }
    const auto hufnagel = Make("Hufnagel");
    EXPECT_TRUE(std::isnan(hufnagel->Inverse(Vector2(0, 1.4)).latitude));
    EXPECT_TRUE(std::isnan(hufnagel->Inverse(Vector2(2.8, 0)).longitude));
    EXPECT_EQ(hufnagel->Inverse(Vector2(0, 0.7)).longitude, 0);
}

TEST(PseudocylindricExamples, OutlinesHaveTheirEdges) {
    struct Case {
        const char* name;
        std::size_t edges;
    };
    const Case cases[] = {{"Goode homolosine", 8}, {"Philbrick Sinu-Mollweide", 6}, {"loximuthal", 6}, {"Eckert I", 6}, {"Eckert II", 6},
                          {"Eckert IV", 4},        {"Collignon", 3},                {"Kavrayskiy V", 2}, {"HEALPix", 3 + 3 * 4 + 1 + 3 + 3 * 4 + 1},
                          {"Foucaut equal-area", 2}};
    for (const Case& c : cases) {
        const auto p = Make(c.name);
        const IProjection::Boundary outline = p->GetBoundary();
        ASSERT_EQ(outline->size(), 1u) << c.name;
        const auto& path = (*outline)[0];
        std::size_t count = 0;
        for (auto it = path->Begin(); !it->Equals(*path->End()); it->Next()) ++count;
        EXPECT_EQ(count, c.edges) << c.name;
    }
    // Weight 0 makes Foucaut's poles lines.
    const auto flat = MakeWith("Foucaut equal-area", SetNumber(0, 0));
    std::size_t count = 0;
    const auto& path = (*flat->GetBoundary())[0];
    for (auto it = path->Begin(); !it->Equals(*path->End()); it->Next()) ++count;
    EXPECT_EQ(count, 4u);
}

TEST(PseudocylindricExamples, FoucautAndHEALPixFiltersHoldTheirRanges) {
    const FoucautFilter foucaut;
    EXPECT_TRUE(foucaut.IsValid(0));
    EXPECT_TRUE(foucaut.IsValid(1));
    EXPECT_FALSE(foucaut.IsValid(1.0000000000000002));
    EXPECT_FALSE(foucaut.IsValid(kNaN));
    double weight = 0.2;
    EXPECT_FALSE(foucaut.Filter(2, weight));
    EXPECT_EQ(weight, 0.5);
    const HEALPixFilter healpix;
    EXPECT_FALSE(healpix.IsValid(0));
    EXPECT_FALSE(healpix.IsValid(13));
    EXPECT_TRUE(healpix.IsValid(1));
    EXPECT_TRUE(healpix.IsValid(12));
    std::uint32_t peaks = 0;
    EXPECT_FALSE(healpix.Filter(13, peaks));
    EXPECT_EQ(peaks, 4u);
    EXPECT_TRUE(healpix.Filter(7, peaks));
    EXPECT_EQ(peaks, 7u);
}

}  // namespace

namespace {

using namespace PseudocylindricTest;

// Where a formula hands over to a series or another branch, the two sides meet.
TEST(PseudocylindricExamples, FormulasMeetWhereTheyHandOver) {
    struct Seam {
        const char* name;
        double phi;       // where the formula switches
        double tolerance; // how closely a step of 1e-9 rad across it matches the step before
    };
    const Seam seams[] = {
        {"loximuthal", 30 * kDegree + 1e-6, 1e-8},         // the Taylor series about the latitude of origin
        {"loximuthal", 30 * kDegree - 1e-6, 1e-8},
        {"loximuthal", kHalfPi - 0.001, 1e-8},             // the polar series
        {"Nell-Hammer", 0.001, 1e-8},                      // the equatorial series
        {"Goode homolosine", 0.71098889203, 1e-8},         // the junction
        {"HEALPix", std::asin(2.0 / 3), 1e-8},             // the zones
        {"H\u00F6lzel", 1.39634, 3e-5},                    // the two pieces of the width (rounded constants)
        {"Hufnagel", 1.2, 1e-8},                           // the polar form of psi's equation
        {"Goode homolosine", std::asin(1 - 0.15 / kPi), 1e-8},  // the polar form of Mollweide's angle
    };
    for (const Seam& s : seams) {
        const auto p = Make(s.name);
        for (const double lambda : {0.7, -3.0}) {
            // The step across the seam against the same step just before it (the map's own slope).
            const auto at = [&](double phi) { return p->Forward(Spherical(phi, lambda, 0)); };
            const Vector2 before = at(s.phi - 1.5e-9), below = at(s.phi - 5e-10), above = at(s.phi + 5e-10);
            const Vector2 across = above - below, beside = below - before;
            EXPECT_LT((across - beside).Length(), s.tolerance) << s.name << " at " << s.phi;
        }
    }
}

}  // namespace
