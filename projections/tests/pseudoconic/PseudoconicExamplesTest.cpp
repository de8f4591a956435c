// The pseudoconic family's worked examples, to the digits they are given with, and the behaviour
// at the joins of their formulas: Bonne's series for small standard parallels against its closed
// form, the gores' series bands, the shield's hemispheres.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/pseudoconic/Bonne.h"

#include <gtest/gtest.h>

namespace PseudoconicExamplesTestFile {
namespace {

using namespace AzimuthalTest;

// One point of one projection. Settings name the parameters that differ from the registered
// defaults, so {} tests the defaults themselves. The tolerance of 5e-14 suits results given to 14
// decimals; rows whose results have 12 decimals pass 1e-12.
struct Example {
    const char* name;
    Settings settings;
    double latitude, longitude;  // degrees
    double x, y;
    double tolerance = 5e-14;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Example. It
// makes a failure name the projection and the point.
void PrintTo(const Example& e, std::ostream* out) { *out << e.name << " at " << e.latitude << ", " << e.longitude; }

class PseudoconicExample : public testing::TestWithParam<Example> {};

TEST_P(PseudoconicExample, MapsToTheGivenPoint) {
    const Example& e = GetParam();
    // Examples are written in degrees while Forward takes radians, hence the conversion here.
    const Vector2 got = Make(e.name, e.settings)->Forward({e.latitude * kDegree, e.longitude * kDegree, 0});
    EXPECT_NEAR(got.x, e.x, e.tolerance);
    EXPECT_NEAR(got.y, e.y, e.tolerance);
}

// 45 degrees in radians: the default parallel of several maps here and so the distance from their
// origin to the equator along the central meridian.
const double kQuarter = kPi / 4;

// Bonne with origin 0 and parallel 30, at 30, 60: the radius is cot 30 = 1.7320508 and the angle
// 1.0471976 * 0.8660254 / 1.7320508 = 0.5235988, so x = 1.7320508 * 0.5 = 0.8660254 and y =
// 1.7320508 - 1.5 + 0.5235988 = 0.7556496. Werner at 0, 180: the radius is pi/2 and the angle pi /
// (pi/2) = 2, so x = (pi/2) sin 2 = 1.4283211 and y = -(pi/2) cos 2 = 0.6536819. With Bonne's
// parallel at 0 the map is sinusoidal, x = lambda cos phi.
INSTANTIATE_TEST_SUITE_P(Given, PseudoconicExample, testing::Values(
    Example{"Bonne", {}, 45, 0, 0, 0},
    Example{"Bonne", {}, 0, 0, 0, -kQuarter},
    Example{"Bonne", {}, 90, 123, 0, kQuarter},
    Example{"Bonne", {}, 0, 90, 1.37585016396977, -0.13784134578040},
    Example{"Bonne", {{"Latitude of origin", 0}, {"Standard parallel", 30}}, 30, 60, 0.86602540378444, 0.75564958316718},
    Example{"Bonne", {{"Latitude of origin", 10}, {"Standard parallel", 0}}, 30, 60, 60 * kDegree * std::cos(30 * kDegree), 20 * kDegree},
    Example{"Werner", {}, 90, 0, 0, 0},
    Example{"Werner", {}, -90, 0, 0, -kPi},
    Example{"Werner", {}, 0, 180, 1.42832105802183, 0.65368192225557},
    Example{"Bottomley", {}, 90, 77, 0, kHalfPi},
    Example{"Bottomley", {}, 0, 0, 0, 0},
    Example{"Bottomley", {}, 0, 90, 1.50615975002229, 0.19229286211824},
    Example{"Bottomley", {}, -90, 0, 0, -kHalfPi},
    // pi/2 - (pi/4) cos(pi sin(pi/4) / (pi/2)) = 1.44831843533276.
    Example{"Bottomley", {}, 45, 180, 1.55157911969848, 1.4483184353327592},
    Example{"Bottomley", {{"Standard parallel", -30}}, -45, 180, 1.55157911969848, -1.4483184353327592},
    Example{"Bottomley", {{"Standard parallel", 0}}, 40, 100, 1.33699977490326, 0.69813170079773},
    Example{"amulet", {}, 45, 0, 0, 0},
    Example{"amulet", {}, 90, 180, 0.32958691557732, 1.25088909967163},
    Example{"amulet", {}, 90, -180, -0.32958691557732, 1.25088909967163},
    Example{"amulet", {}, 0, 0, 0, -kQuarter},
    Example{"amulet", {}, -90, 33, 0, -3 * kQuarter},
    Example{"amulet", {}, 60, 90, 0.66481360050716, 0.67055632682121},
    Example{"amulet", {}, 30, 90, 1.11172354558853, 0.40316798574945},
    Example{"amulet", {{"Standard parallel", 0}}, 30, 90, kHalfPi, 0.5},
    Example{"amulet", {{"Standard parallel", 0}}, -30, 90, 1.36034952317566, -0.52359877559830},
    Example{"amulet", {{"Standard parallel", -45}}, -45, 90, 0.89601893592681, -0.55598415967379},
    Example{"amulet", {{"Standard parallel", -45}}, -45, 0, 0, 0},
    Example{"heart", {}, 0, 0, 0, -1.57101852772110},
    Example{"heart", {}, 0, 180, 1.87660770070581, 0.15001482901132},
    Example{"heart", {}, 90, 40, 0, -0.00022220092621},
    Example{"heart", {}, -90, 0, 0, -3.14181485451600},
    Example{"heart", {}, 45, 90, 0.87101141320361, -0.30058529931744},
    Example{"heart", {{"Meridian duplication factor x >> 0", 1}}, 0, 180, 1.42870798402088, 0.65337027085565},
    Example{"heart", {{"Standard parallel", 30}, {"Meridian duplication factor x >> 0", 2}}, 30, 60, 0.89657547216805, -1.67303260747562},
    Example{"heart", {{"Standard parallel", 0}, {"Meridian duplication factor x >> 0", 5}}, 30, 60, 0.90689968211711, 0.52359877559830},
    Example{"shield", {}, -90, 50, 0, -kHalfPi, 1e-12},
    Example{"shield", {{"Standard parallel", 0}}, 30, 90, kHalfPi, 0.5},
    Example{"shield", {{"Standard parallel", 0}}, -30, 90, 90 * kDegree * std::cos(30 * kDegree), -30 * kDegree},
    Example{"American polyconic", {}, 0, 180, kPi, 0},
    Example{"American polyconic", {}, 90, 17, 0, kHalfPi},
    Example{"American polyconic", {{"Latitude of origin", 40}}, -90, 17, 0, -kHalfPi - 40 * kDegree},
    Example{"American polyconic", {{"Latitude of origin", -40}}, -40, 0, 0, 0},
    Example{"rectangular polyconic", {}, 0, 180, 2 * std::tan(kHalfPi * std::sin(kQuarter)) / std::sin(kQuarter), 0},
    Example{"rectangular polyconic", {{"Standard parallel", 0}}, 0, 120, 120 * kDegree, 0},
    Example{"rectangular polyconic", {{"Latitude of origin", 20}}, 90, 50, 0, 70 * kDegree},
    Example{"rectangular polyconic", {{"Latitude of origin", 20}}, 35, 0, 0, 15 * kDegree},
    Example{"globe gores", {}, 0, 150, 150 * kDegree, 0},
    Example{"globe gores", {}, 37, 0, 0, 37 * kDegree},
    Example{"globe gores", {}, 90, 60, 0, kHalfPi},
    Example{"equal-area pseudoconic", {}, 0, 0, 0, 0},
    Example{"equal-area pseudoconic", {}, 45, 90, 0.95294889602640, 1.25639831350317},
    Example{"equal-area pseudoconic", {}, 0, 180, 1.92394433047204, 2.26346903135102},
    Example{"equal-area pseudoconic", {}, 60, -150, -0.91856978149816, 1.87853729136629},
    Example{"equal-area pseudoconic", {}, 90, 33, 0, 1.43309713848954},
    Example{"equal-area pseudoconic", {}, -90, 33, 0, -1.14752676082398},
    Example{"equal-area pseudoconic", {{"Latitude of origin", 30}}, 30, 0, 0, 0},
    Example{"equal-area pseudoconic", {{"Latitude of origin", 30}}, 45, 90, 0.95294889602640, 0.74799132738027},
    Example{"equal-area pseudoconic", {{"Weight of Bonne", 1e-6}}, 45, 90, 0.95075525407190, 1.24393847642983},
    Example{"equal-area pseudoconic", {{"\xCF\x86\xE2\x82\x81", 30}, {"\xCF\x86\xE2\x82\x82", -30}}, 45, 90, 1.22292631453490, 0.80094737216259},
    Example{"equal-area pseudoconic", {{"\xCF\x86\xE2\x82\x83", 0}}, 45, 90, 1.10998727848234, 0.77111557249714},
    Example{"equal-area pseudoconic", {{"\xCF\x86\xE2\x82\x83", 0}}, 90, 0, 0, 1.43309713848954},
    Example{"Albers-Bonne homotopy", {}, 0, 0, 0, -0.469820128331, 1e-12},
    Example{"Albers-Bonne homotopy", {}, 37.073354490352074, 0, 0, 0.171919566611, 1e-12},
    Example{"Albers-Bonne homotopy", {}, 45, 90, 1.026352150891, 0.732041757344, 1e-12},
    Example{"Albers-Bonne homotopy", {}, 60, -150, -1.154555609311, 1.364872479531, 1e-12},
    Example{"Albers-Bonne homotopy", {}, -60, 170, 2.039117292070, -0.595109048373, 1e-12},
    Example{"Albers-Bonne homotopy", {{"Weight of terminal projection", 0}}, 45, 90, 0.955120458286, 0.621823331296, 1e-12},
    Example{"Albers-Bonne homotopy", {{"Weight of terminal projection", 1}}, 45, 90, 0.950755249662, 0.626469926096, 1e-12}));

// Bonne's series for 0 < |phi1| < 0.01 continues the closed form: standard parallels just
// either side of 0.01 rad give maps that differ by the change of the parallel, to 2e-9.
TEST(PseudoconicBehaviour, BonneSeriesContinuesTheClosedForm) {
    // Both signs are tried because the series serves southern parallels too, and a lost sign would
    // show for one of them.
    for (const double sign : {1.0, -1.0}) {
        // 0.01 rad is about 0.573 degrees. The offset is applied in radians and then converted,
        // because the setting is in degrees.
        const double below = sign * (0.01 - 1e-12) / kDegree, above = sign * (0.01 + 1e-12) / kDegree;
        const auto a = Make("Bonne", {{"Latitude of origin", 0}, {"Standard parallel", below}});
        const auto b = Make("Bonne", {{"Latitude of origin", 0}, {"Standard parallel", above}});
        double worst = 0;
        for (double lat = -90; lat <= 90; lat += 7.5)
            for (double lon = -180; lon <= 180; lon += 15) {
                // The grid runs to the poles and the seam, so the two formulas are compared over
                // the whole domain, its edges included.
                const Vector2 p = a->Forward({lat * kDegree, lon * kDegree, 0}), q = b->Forward({lat * kDegree, lon * kDegree, 0});
                worst = std::fmax(worst, std::hypot(p.x - q.x, p.y - q.y));
            }
        // The two parallels are 2e-12 rad apart, so nearly all of the bound is left for a jump
        // between the formulas.
        EXPECT_LT(worst, 2e-9) << sign;
    }
}

// The inverse gives back every forward image, for northern, southern, tiny and zero parallels;
// within 1e-9 of a pole it answers the pole itself.
TEST(PseudoconicBehaviour, BonneAndBottomleyRoundTrip) {
    // The tolerance belongs to the case because the forward and inverse maps do not use matching
    // formulas for every parallel.
    struct Case {
        const char* name;
        Settings settings;
        double tolerance;
    };
    // A parallel of 1 degree is 0.0175 rad and uses Bonne's closed form. One of 0.1 degree is
    // 0.0017 rad and uses the series forward, which differs slightly from the closed inverse,
    // hence its wider 3e-9. Bottomley's 0.0572 and 0.0574 degrees are 0.000998 and 0.001002 rad,
    // on either side of 0.001 rad.
    const Case cases[] = {
        {"Bonne", {}, 1e-12},
        {"Bonne", {{"Latitude of origin", -20}, {"Standard parallel", -60}}, 1e-12},
        {"Bonne", {{"Latitude of origin", 10}, {"Standard parallel", 0}}, 1e-12},
        {"Bonne", {{"Latitude of origin", 0}, {"Standard parallel", 1.0}}, 1e-12},
        {"Bonne", {{"Latitude of origin", 0}, {"Standard parallel", 0.1}}, 3e-9},
        {"Bonne", {{"Latitude of origin", 90}, {"Standard parallel", 90}}, 1e-12},
        {"Bottomley", {}, 1e-12},
        {"Bottomley", {{"Standard parallel", -30}}, 1e-12},
        {"Bottomley", {{"Standard parallel", 0}}, 1e-12},
        {"Bottomley", {{"Standard parallel", 0.0572}}, 1e-12},
        {"Bottomley", {{"Standard parallel", 0.0574}}, 1e-12},
        {"Bottomley", {{"Standard parallel", 90}}, 1e-12},
    };
    for (const Case& c : cases) {
        const auto projection = Make(c.name, c.settings);
        double worst = 0;
        // The grid starts half a degree inside the limits and does not reach a pole, where a
        // longitude has no single value, nor the seam, which BonneSeamPointsComeBack covers.
        for (double lat = -89.5; lat <= 89.5; lat += 4.25)
            for (double lon = -179.5; lon <= 179.5; lon += 9.5) {
                const Spherical p{lat * kDegree, lon * kDegree, 0};
                const Spherical back = projection->Inverse(projection->Forward(p));
                // A NaN latitude is not equal to itself and counts as an error of 1. Without this
                // the NaN would vanish, because std::fmax returns its other argument, and a failed
                // inverse would pass.
                worst = std::fmax(worst, back.latitude == back.latitude ? AngularError(back, p) : 1.0);
            }
        // The number printed is the last setting's value, which is the standard parallel in this
        // table, or 0 for a case on defaults.
        EXPECT_LT(worst, c.tolerance) << c.name << " " << (c.settings.empty() ? 0 : c.settings.back().second);
    }
    const auto bonne = Make("Bonne");
    const Vector2 pole = bonne->Forward({kHalfPi, 0, 0});
    // The default pole lies at y = pi/4. A point 5e-10 above it is off the map but within the 1e-9
    // margin, so the answer is the pole with longitude 0; 2e-9 above it there is no answer.
    const Spherical near = bonne->Inverse({pole.x, pole.y + 5e-10});
    EXPECT_EQ(near.latitude, kHalfPi);
    EXPECT_EQ(near.longitude, 0);
    const Spherical beyond = bonne->Inverse({pole.x, pole.y + 2e-9});
    EXPECT_TRUE(std::isnan(beyond.latitude));
    // 1e-15 is a few units of the last place at pi/2 and at pi, so Forward must compare with the
    // exact limits and give no slack. The limits themselves are valid, as the corner at -pi/2, -pi
    // shows.
    EXPECT_TRUE(std::isnan(bonne->Forward({kHalfPi + 1e-15, 0, 0}).x));
    EXPECT_TRUE(std::isnan(bonne->Forward({0, kPi + 1e-15, 0}).x));
    EXPECT_FALSE(std::isnan(bonne->Forward({-kHalfPi, -kPi, 0}).x));
}

// The seam's images invert to the seam, also 1e-6 degrees from a pole, where the latitude's
// rounding is a large part of its cosine and so of the longitude, and for a parallel below 0.01
// rad, whose series forward strays from the closed inverse by some 1e-10; a plane point just
// beyond the seam has no point.
TEST(PseudoconicBehaviour, BonneSeamPointsComeBack) {
    // Origin and parallel coincide, so a single number describes the projection.
    struct Case {
        double parallel, latitude, longitude;  // degrees; the latitude of origin is the parallel
    };
    // At 1e-6 degrees from a pole the cosine of the latitude is about 1.7e-8, which magnifies any
    // rounding when the inverse divides by it to get the longitude. The distance of 1.7e-8 from
    // the pole is still outside the 1e-9 margin within which the inverse answers the pole itself.
    const Case cases[] = {
        {45, 89.999999, 180}, {30, -89.999999, -180}, {-40, 89.999999, 180}, {5, 89.999999, -180},  {5, -89.999999, 180},
        {90, -89.999999, 180}, {-90, 89.999999, -180}, {0, 89.999999, 180}, {0.3, 0, 180},         {0.3, 45, -180},
        {-0.3, -60, 180},      {0.5, -89.999999, 180},  {45, -45, 180},      {90, 45, -180},
    };
    for (const Case& c : cases) {
        const auto bonne = Make("Bonne", {{"Latitude of origin", c.parallel}, {"Standard parallel", c.parallel}});
        const Spherical p{c.latitude * kDegree, c.longitude * kDegree, 0};
        const Vector2 image = bonne->Forward(p);
        const Spherical back = bonne->Inverse(image);
        // A fatal check, since the error and the longitude of an invalid point would mean nothing.
        ASSERT_TRUE(Spherical::IsValid(back)) << c.parallel << " at " << c.latitude << ", " << c.longitude;
        // 0.573 degrees stands for the 0.01 rad limit of the series, so parallels 0, 0.3, -0.3 and
        // 0.5 get the wider tolerance.
        EXPECT_LT(AngularError(back, p), std::fabs(c.parallel) < 0.573 ? 3e-9 : 1e-12) << c.parallel << " at " << c.latitude << ", " << c.longitude;
        // Forward refuses a longitude even slightly past pi, so a result rounded beyond it could
        // not be mapped again.
        EXPECT_LE(std::fabs(back.longitude), kPi);
        // Beyond the seam along the parallel's tangent, by 1e-4 rad of longitude.
        const Vector2 inside = bonne->Forward({p.latitude, p.longitude - std::copysign(1e-4, p.longitude), 0});
        // Reflects the inside point through the seam's image, which extends the parallel in a
        // straight line by the same step. Next to a pole the step is about 1.7e-8 * 1e-4 = 1.7e-12
        // in the plane. Any slack that lets the inverse accept rounded seam images must therefore
        // stay below that, or these points would be taken as valid.
        const Spherical beyond = bonne->Inverse({2 * image.x - inside.x, 2 * image.y - inside.y});
        EXPECT_TRUE(std::isnan(beyond.longitude)) << c.parallel << " beyond " << c.latitude << ", " << c.longitude << ": " << beyond.latitude << ", " << beyond.longitude;
    }
}

// Next to the equator the rectangular polyconic's parallels are arcs of huge radius whose rise,
// (1 - cos E) cot phi = 2 A^2 phi to first order, is no rounding's remainder: y = phi (1 + 2 A^2),
// and x = 2 A (1 - cos E rounded to 0 there and dropped 1e-7 degrees to 1.7e-9 rad at 180).
TEST(PseudoconicBehaviour, RectangularPolyconicKeepsItsRiseNextToTheEquator) {
    const auto map = Make("rectangular polyconic");
    // The sine of the default standard parallel, 45 degrees.
    const double s = std::sin(kQuarter);
    // The latitudes go from 1e-300, where phi squared underflows to zero, up to 3e-7, with both
    // signs.
    for (const double phi : {1e-300, 1e-12, -1e-9, 1e-7 * kDegree, -1e-7 * kDegree, 3e-7})
        for (const double lon : {-180.0, 37.0, 120.0, 180.0}) {
            // A is tan(lambda sin(phi1) / 2) / sin(phi1). At 180 degrees it is tan(63.64 degrees)
            // / 0.70711 = 2.854, so y is about 17.3 times phi there.
            const double A = std::tan(lon * kDegree * 0.5 * s) / s;
            const Vector2 v = map->Forward({phi, lon * kDegree, 0});
            // The tolerance scales with phi. A fixed one would accept y = 0 for the smallest
            // latitudes and miss the loss of the rise that this test is about.
            EXPECT_NEAR(v.y, phi * (1 + 2 * A * A), std::fabs(phi) * 1e-10) << phi << " " << lon;
            EXPECT_NEAR(v.x, 2 * A, 1e-10) << phi << " " << lon;  // to first order
        }
}

TEST(PseudoconicBehaviour, ShieldJoinsItsHemispheresAtTheEquator) {
    const auto made = Make("shield");
    // A reference into the projection, so made must stay alive while shield is used. The cast also
    // throws if the factory returns another class.
    const auto& shield = dynamic_cast<const ShieldEquatorial&>(*made).GetFormulas();
    // For the default parallel of 70 degrees, n equals sin(70 degrees) / 2 = 0.9396926 / 2 =
    // 0.4698463, and invN is its reciprocal 2.1283555. The equator's radius rhoE must equal invN,
    // which is what sqrt(1 - 2n sin phi) / n gives at phi = 0.
    EXPECT_NEAR(shield.n, 0.46984631039295416, 1e-16);
    EXPECT_NEAR(shield.invN, 2.1283555449518246, 1e-15);
    EXPECT_NEAR(shield.psi, 0.5707338771892912, 1e-15);
    EXPECT_NEAR(shield.rhoE, shield.invN, 1e-14);
    for (const double parallel : {70.0, -70.0, 0.0, 89.9, 12.0}) {
        const auto map = Make("shield", {{"Standard parallel", parallel}});
        for (double lon = -180; lon <= 180; lon += 30) {
            // Both signed zeros mean the equator and must land on the same point; otherwise the
            // outline would tear along it.
            const Vector2 north = map->Forward({0.0, lon * kDegree, 0}), south = map->Forward({-0.0, lon * kDegree, 0});
            EXPECT_NEAR(north.x, south.x, 1e-13) << parallel << " " << lon;
            EXPECT_NEAR(north.y, south.y, 1e-13) << parallel << " " << lon;
        }
    }
    const auto north = Make("shield", {{"Standard parallel", 70}}), south = Make("shield", {{"Standard parallel", -70}});
    // Changing the parallel's sign mirrors the map in the x axis: x stays, while the latitude and
    // y change sign. The last point takes this to the pole.
    for (const Spherical p : {Spherical{0.4, 1.1, 0}, Spherical{-1.2, -2.5, 0}, Spherical{kHalfPi, 3, 0}}) {
        const Vector2 a = north->Forward(p), b = south->Forward({-p.latitude, p.longitude, 0});
        EXPECT_NEAR(a.x, b.x, 1e-14);
        EXPECT_NEAR(a.y, -b.y, 1e-14);
    }
    // The north pole is the arc of radius sqrt(1 - 2n) / n about (0, 1/n).
    const Vector2 corner = north->Forward({kHalfPi, kPi, 0});
    // In numbers the pole's radius is sqrt(1 - 0.9396926) / 0.4698463 = 0.5227, about the centre
    // (0, 2.1284). The pole is thus an arc and not a point, and its image depends on the
    // longitude.
    EXPECT_NEAR(std::hypot(corner.x, corner.y - shield.invN), std::sqrt(1 - 2 * shield.n) / shield.n, 1e-14);
}

// The gores' series bands continue the general formula, and k = 1 gives the polyconic.
TEST(PseudoconicBehaviour, GoresSeriesMeetTheGeneralFormulaAndKOneIsThePolyconic) {
    const auto gores = Make("globe gores", {{"Warpage 1.0 \xE2\x89\xA4 k \xE2\x89\xA4 3.0", 2.5}});
    for (const double lon : {-180.0, -97.0, 13.0, 180.0})
        for (const double lat : {1e-4, -1e-4, 90 - 1e-4 / kDegree, -90 + 1e-4 / kDegree}) {
            // The last two latitudes are 1e-4 rad from a pole, converted to degrees so that one
            // table holds them all.
            const double inside = lat * kDegree * (1 - 1e-9), outside = lat * kDegree * (1 + 1e-9);
            // Latitudes above 1 degree are the polar ones. A relative step of 1e-9 would move them
            // by 1.6e-9 rad, far over the 1e-11 tolerance below, so they are compared with a point
            // 2e-13 rad nearer the equator instead. The two latitudes by the equator use the
            // relative step.
            const double phi = std::fabs(lat) > 1 ? lat * kDegree : inside;
            const Vector2 a = gores->Forward({phi, lon * kDegree, 0});
            const Vector2 b = gores->Forward({std::fabs(lat) > 1 ? lat * kDegree - std::copysign(2e-13, lat) : outside, lon * kDegree, 0});
            EXPECT_NEAR(a.x, b.x, 1e-11) << lat << " " << lon;
            EXPECT_NEAR(a.y, b.y, 1e-11) << lat << " " << lon;
        }
    const auto one = Make("globe gores", {{"Warpage 1.0 \xE2\x89\xA4 k \xE2\x89\xA4 3.0", 1}});
    const auto polyconic = Make("American polyconic");
    // Steps of 10 from -85 miss the equator and the poles, so this compares the general formulas
    // and not their special cases.
    for (double lat = -85; lat <= 85; lat += 10)
        for (double lon = -180; lon <= 180; lon += 20) {
            const Vector2 a = one->Forward({lat * kDegree, lon * kDegree, 0}), b = polyconic->Forward({lat * kDegree, lon * kDegree, 0});
            EXPECT_NEAR(a.x, b.x, 1e-14);
            EXPECT_NEAR(a.y, b.y, 1e-14);
        }
}

// The ellipsoidal polyconic on a sphere is the spherical one.
TEST(PseudoconicBehaviour, EllipsoidalPolyconicOfASphereIsTheSphericalOne) {
    // The last arguments choose the aspect: 0 is the spherical polyconic and 1 the ellipsoidal
    // one, the order of the two aspects in the catalogue row. The second is given a sphere as its
    // datum, so its eccentricity terms vanish.
    const auto sphere = Make("American polyconic", {{"Latitude of origin", 30}}, 0);
    const auto ellipsoidal = Make("American polyconic", {{"Latitude of origin", 30}}, 1, Sphere());
    // The grid includes the equator and both poles, where the cotangent of the latitude is
    // infinite or zero and the two versions must still agree.
    for (double lat = -90; lat <= 90; lat += 15)
        for (double lon = -180; lon <= 180; lon += 30) {
            const Vector2 a = sphere->Forward({lat * kDegree, lon * kDegree, 0}), b = ellipsoidal->Forward({lat * kDegree, lon * kDegree, 0});
            EXPECT_NEAR(a.x, b.x, 2e-15);
            EXPECT_NEAR(a.y, b.y, 2e-15);
        }
    // Next to the equator y = phi (1 + lambda^2 / 2) - phi0 to first order: at 1e-12 rad and
    // lambda = 2, 3e-12 above the equator's image (1 - cos E rounded to 0 gave 1e-12).
    const Vector2 near = sphere->Forward({1e-12, 2, 0}), at = sphere->Forward({0, 2, 0});
    EXPECT_NEAR(near.x, at.x, 1e-15);
    // With lambda = 2 the rise is 1e-12 * (1 + 4 / 2) = 3e-12. Both y values lie near -0.52, where
    // doubles are 1.1e-16 apart, so their difference cannot be held much closer than 3e-16.
    EXPECT_NEAR(near.y - at.y, 3e-12, 3e-16);
}

}  // namespace

namespace {

// Makes the homotopy that starts at the Albers end. The direction is a choice parameter at index
// 0, which the name and number pairs cannot set, so it is selected on the parameter object before
// Create reads the array. Make leaves it at its default, which starts from Bonne.
std::shared_ptr<IProjection> InitialAlbers(double weight) {
    auto parameters = Parameters("Albers-Bonne homotopy", {{"Weight of terminal projection", weight}});
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(0);
    return FactoryOf("Albers-Bonne homotopy")->Create(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), parameters);
}

// The Albers-Bonne homotopy from the Albers end, and the end weights of both blends, which are the
// registered Albers and Bonne themselves, exactly.
TEST(PseudoconicBehaviour, HomotopyEndsAreTheRegisteredProjections) {
    struct Case {
        Spherical p;
        double x, y;
    };
    const auto half = InitialAlbers(0.5);
    // The second point shows where the homotopy has its origin: on the central meridian at 37.0734
    // degrees, the parallel of the mean sine.
    for (const Case& c : {Case{{0, 0, 0}, 0, -0.630705841290}, Case{{37.073354490352074 * kDegree, 0, 0}, 0, 0},
                          Case{{45 * kDegree, 90 * kDegree, 0}, 0.938684516288, 0.616949472874},
                          Case{{60 * kDegree, -150 * kDegree, 0}, -0.670916301178, 1.136571277585}}) {
        const Vector2 got = half->Forward(c.p);
        EXPECT_NEAR(got.x, c.x, 1e-12);
        EXPECT_NEAR(got.y, c.y, 1e-12);
    }
    // The default Bonne parallel, whose sine is the mean of the Albers parallels' sines.
    const double phi3 = dynamic_cast<const ScalarParameterValue&>(*FactoryOf("equal-area pseudoconic")->GetDefaultValues()->Value(3)).GetValue();
    // Each end is needed with two origins: 0 for the equal-area pseudoconic, by its default, and
    // phi3 for the homotopy. Taking phi3 from the factory instead of computing it again gives the
    // same double, on which the exact comparisons below depend.
    const auto albers = Make("Albers equal-area conic", {{"Latitude of origin", 0}, {"Standard parallel 1", 29.5}, {"Standard parallel 2", 45.5}});
    const auto albersAtMean = Make("Albers equal-area conic", {{"Latitude of origin", phi3}, {"Standard parallel 1", 29.5}, {"Standard parallel 2", 45.5}});
    const auto bonne = Make("Bonne", {{"Latitude of origin", 0}, {"Standard parallel", phi3}});
    const auto bonneAtMean = Make("Bonne", {{"Latitude of origin", phi3}, {"Standard parallel", phi3}});
    const auto eaZero = Make("equal-area pseudoconic", {{"Weight of Bonne", 0}});
    // A weight below 1e-8 must be treated as 0 and give the Albers map bit for bit, not merely a
    // close one.
    const auto eaTiny = Make("equal-area pseudoconic", {{"Weight of Bonne", 0.9e-8}});
    const auto eaOne = Make("equal-area pseudoconic", {{"Weight of Bonne", 1}});
    const auto fromBonneZero = Make("Albers-Bonne homotopy", {{"Weight of terminal projection", 0}});
    const auto fromBonneOne = Make("Albers-Bonne homotopy", {{"Weight of terminal projection", 1}});
    const auto fromAlbersZero = InitialAlbers(0), fromAlbersOne = InitialAlbers(1);
    for (double lat = -90; lat <= 90; lat += 11.25)
        for (double lon = -180; lon <= 180; lon += 22.5) {
            const Spherical p{lat * kDegree, lon * kDegree, 0};
            // Exact equality holds because an end weight hands the point to the registered
            // projection. NaN does not equal NaN, so this also requires a finite result at every
            // grid point, the poles and the seam included.
            const auto same = [&](const IProjection& a, const IProjection& b, const char* what) {
                const Vector2 u = a.Forward(p), v = b.Forward(p);
                EXPECT_EQ(u.x, v.x) << what << " " << lat << " " << lon;
                EXPECT_EQ(u.y, v.y) << what << " " << lat << " " << lon;
            };
            same(*eaZero, *albers, "pseudoconic weight 0");
            same(*eaTiny, *albers, "pseudoconic weight below 1e-8");
            same(*eaOne, *bonne, "pseudoconic weight 1");
            // The weight is that of the terminal projection, so its meaning turns with the
            // direction: 0 is Bonne when starting from Bonne, but Albers when starting from
            // Albers.
            same(*fromBonneZero, *bonneAtMean, "from Bonne, weight 0");
            same(*fromBonneOne, *albersAtMean, "from Bonne, weight 1");
            same(*fromAlbersZero, *albersAtMean, "from Albers, weight 0");
            same(*fromAlbersOne, *bonneAtMean, "from Albers, weight 1");
        }
    // Weights next to the ends move the map little.
    const Spherical p{45 * kDegree, 90 * kDegree, 0};
    const Vector2 a = InitialAlbers(1e-10)->Forward(p), b = albersAtMean->Forward(p);
    // The bound is 4000 times the weight: it looks for a jump next to the end, not for the rate at
    // which the map approaches it.
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 4e-7);
}

// The blends are equal-area at every weight.
TEST(PseudoconicBehaviour, BlendsKeepTheAreaScale) {
    for (const auto& map : {Make("equal-area pseudoconic"), Make("equal-area pseudoconic", {{"Weight of Bonne", 0.2}}),
                            Make("Albers-Bonne homotopy"), InitialAlbers(0.3)}) {
        double worst = 0;
        // The grid stays well inside the poles and the seam, so the difference stencil does not
        // reach points that Forward refuses.
        for (double lat = -77.3; lat <= 78; lat += 9.1)
            for (double lon = -157.7; lon <= 158; lon += 12.9) {
                const double phi = lat * kDegree;
                const MapPartials d = FivePointPartials(*map, phi, lon * kDegree, 1e-4);
                // On the unit sphere a small cell has area cos phi dphi dlambda, so the Jacobian
                // divided by cos phi is the area scale. For x = lambda cos phi, y = phi the
                // partials give |(-lambda sin phi) * 0 - cos phi * 1| / cos phi = 1.
                const double area = std::fabs(d.phi.x * d.lambda.y - d.lambda.x * d.phi.y) / std::cos(phi);
                // NaN differs from itself, so samples without a value are left out of the maximum.
                if (area == area) worst = std::fmax(worst, std::fabs(area - 1));
            }
        EXPECT_LT(worst, 1e-9);
    }
}

// The equal-area members keep the area scale h k sin(theta') = |x_phi y_lambda - x_lambda y_phi| /
// cos phi at 1, within 1e-9 relative, by five-point differences over the world.
TEST(PseudoconicBehaviour, EqualAreaMembersKeepTheAreaScale) {
    struct Case {
        const char* name;
        Settings settings;
    };
    // The tables cover more than the defaults: Bonne at 0.2 degree is 0.0035 rad and so runs
    // through the series, and the negative parallels test the southern forms.
    const Case cases[] = {{"Bonne", {}},
                          {"Bonne", {{"Latitude of origin", 0}, {"Standard parallel", -25}}},
                          {"Bonne", {{"Latitude of origin", 0}, {"Standard parallel", 0.2}}},
                          {"Werner", {}},
                          {"Bottomley", {}},
                          {"Bottomley", {{"Standard parallel", -60}}},
                          {"amulet", {}},
                          {"heart", {}},
                          {"shield", {}},
                          {"shield", {{"Standard parallel", -40}}}};
    for (const Case& c : cases) {
        const auto map = Make(c.name, c.settings);
        double worst = 0;
        for (double lat = -87.3; lat <= 88; lat += 6.1)
            for (double lon = -177.7; lon <= 178; lon += 8.9) {
                const double phi = lat * kDegree, lambda = lon * kDegree;
                // Keep the stencil on one side of the joins at the equator and at the amulet's parallel.
                if (std::fabs(phi) < 3e-4 || std::fabs(lat - 45) < 0.1) continue;
                // The stencil reaches 2e-4 rad each way, which is why the skipped band at the
                // equator is 3e-4 wide on each side. Across a join the map is continuous but its
                // derivatives may not be, and the differences would mix two formulas. A larger
                // step here needs a wider band.
                const MapPartials d = FivePointPartials(*map, phi, lambda, 1e-4);
                const double area = std::fabs(d.phi.x * d.lambda.y - d.lambda.x * d.phi.y) / std::cos(phi);
                worst = std::fmax(worst, std::fabs(area - 1));
            }
        EXPECT_LT(worst, 1e-9) << c.name << " " << (c.settings.empty() ? 0 : c.settings.back().second);
        // The flag is what the projection declares, and the measured scale above is what it does;
        // the two must agree.
        EXPECT_TRUE(map->IsEqualArea()) << c.name;
    }
}

}  // namespace

}  // namespace PseudoconicExamplesTestFile
