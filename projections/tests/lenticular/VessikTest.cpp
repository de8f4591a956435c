// Vessik's composites: Vessik 1995, the six bent maps and the asymmetric map. Their worked
// examples, their areas (the determinant of a numeric Jacobian over cos phi), their inverses, the
// curvature filters and the interrupted outlines; and the two blends made directly, outside the
// catalogue: Smyth-Hammer and the smooth Vessik-Snyder.

#include "LenticularTestSupport.h"

#include "projectionbase/ProjectionFactoryError.h"
#include "projections/lenticular/LenticularFilters.h"
#include "projections/lenticular/SmythHammer.h"
#include "projections/lenticular/Vessik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace LenticularTest;
using lum::kQuarterPi;

const char* kVessikFittingLabel = "Fitting factor 0.963 \u2264 \u03b3 \u2264 2.0";
const char* kVessikSinusoidalLabel = "Curvature, 26\u00b0S <= \u00b5 <= 36\u00b0N";
const char* kVessikInterruptLabel = "Interrupt?";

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
constexpr double kVessikTenDigits = 2e-10;
constexpr double kVessikLastPlace = 4e-15;

INSTANTIATE_TEST_SUITE_P(Vessik, VessikExamples, testing::ValuesIn(std::vector<VessikExample>{
    {"Vessik 1995", {}, 0, 0, 0, 0, 0},
    {"Vessik 1995", {}, 0, kPi, 2.484446397593, 0, kVessikTenDigits},
    {"Vessik", {}, 0, -kPi, -2.484446397593, 0, kVessikTenDigits},
    {"Vessik 1995", {}, kHalfPi, 0, 0, 1.221925470297, kVessikTenDigits},
    {"Vessik 1995", {}, kHalfPi, kPi, 1.153163251907, 1.462407118945, kVessikTenDigits},
    {"Vessik 1995", {}, kQuarterPi, kQuarterPi, 0.6210410407400, 0.8127478907732, kVessikTenDigits},
    {"Vessik 1995", {}, 0.5, -2, -1.632179533499, 0.6391799375170, kVessikTenDigits},
    {"Vessik 1995", {}, -1, 3, 1.672988700701, -1.418107657361, kVessikTenDigits},
    {"Vessik 1995", {{kVessikFittingLabel, 0.963}}, 0, kPi, 2.705712060611, 0, kVessikTenDigits},
    {"Vessik 1995", {{kVessikFittingLabel, 2.0}}, 0, kPi, 1.990515914110, 0, kVessikTenDigits},
    // Outside [0.963, 2] the filter puts 1.35 in its place.
    {"Vessik 1995", {{kVessikFittingLabel, 0.962}}, 0, kPi, 2.484446397593, 0, kVessikTenDigits},
    {"Vessik-sinusoidal", {}, 0, 0, 0, 0, 0},
    {"Vessik-sinusoidal", {}, 0, kPi, 2.3907323381236507, 0, 1e-14},
    {"Vessik-sinusoidal", {}, kHalfPi, 0, 0, kHalfPi, kVessikLastPlace},
    {"Vessik-sinusoidal", {}, kQuarterPi, kQuarterPi, 0.5459592872356882, 0.8136022244111465, kVessikLastPlace},
    {"Vessik-sinusoidal", {}, kPi / 3, -2, -0.9252696540097799, 1.1973705585406116, kVessikLastPlace},
    {"cartouche", {}, 0, 1, 0.9740335659543143, 0, kVessikLastPlace},
    {"Vessik-sinusoidal", {{kVessikInterruptLabel, 1}}, 0, kPi, 2.3907323381236507, 1.7156358890511987, kVessikLastPlace},
    {"Vessik-sinusoidal", {{kVessikInterruptLabel, 1}}, 0, 1, 0.9740335659543143, 0.19555393241421548, kVessikLastPlace},
    // -0 takes the southern, mirrored arc.
    {"Vessik-sinusoidal", {{kVessikInterruptLabel, 1}}, -0.0, 1, 0.9740335659543143, -0.19555393241421548, kVessikLastPlace},
    {"Vessik-sinusoidal", {{kVessikInterruptLabel, 1}}, kQuarterPi, kQuarterPi, 0.5459592872356882, 0.8733677744562023, kVessikLastPlace},
    {"Vessik-Hammer", {}, 0, kPi, 2.597857053213772, 0, 1e-14},
    {"Vessik-Hammer", {}, kHalfPi, 0, 0, 1.4142135623730954, kVessikLastPlace},
    {"Vessik-Hammer", {}, kQuarterPi, kQuarterPi, 0.5918531208517633, 0.7885563065391357, kVessikLastPlace},
}));

const std::vector<std::string>& VessikMaps() {
    static const std::vector<std::string> names = {"Vessik 1995", "Vessik-Snyder flat-pole", "Vessik-Snyder pointed-pole", "Vessik-sinusoidal",
                                                   "Vessik-Kavrayskiy V", "Vessik-Hammer", "Vessik-Mollweide", "Vessik asymmetric"};
    return names;
}

// |det J| / cos phi by five-point differences.
double VessikAreaScale(const IProjection& map, double phi, double lambda) {
    const MapPartials d = FivePointPartials(map, phi, lambda, 2e-4);
    return std::fabs(d.phi.x * d.lambda.y - d.phi.y * d.lambda.x) / std::cos(phi);
}

// Every one keeps areas, interrupted or not, at its own and at other curvatures; Vessik 1995 at
// both ends of its fitting factor. A 5-degree grid kept half a degree off the equator, the
// central meridian and the components' seams. McBryde-Thomas II's six-digit constants give it a
// constant area scale of 1 + 3.76e-7: the asymmetric map's south takes that scale, and nothing
// more, from it.
TEST(Vessik, KeepAreasOverTheGrid) {
    struct Case {
        std::string name;
        std::vector<Setting> settings;
    };
    std::vector<Case> cases;
    for (const std::string& name : VessikMaps()) cases.push_back({name, {}});
    for (const char* name : {"Vessik-Snyder pointed-pole", "Vessik-Mollweide", "Vessik-Hammer"}) cases.push_back({name, {{kVessikInterruptLabel, 1}}});
    cases.push_back({"Vessik-sinusoidal", {{kVessikSinusoidalLabel, -20}}});
    cases.push_back({"Vessik-Hammer", {{"Parallel curvature 0 << W \u2264 0.5", 0.25}}});
    cases.push_back({"Vessik 1995", {{kVessikFittingLabel, 0.963}}});
    cases.push_back({"Vessik 1995", {{kVessikFittingLabel, 2.0}}});
    cases.push_back({"Vessik asymmetric", {{"Fitting factor 1.1 \u2264 \u03b3 \u2264 25.0", 20}}});
    const double southScale = VessikAreaScale(*Map("McBryde-Thomas II"), -0.5, 1.3);
    EXPECT_NEAR(southScale, 1, 4e-7);
    for (const Case& c : cases) {
        const auto map = Map(c.name, c.settings);
        const auto vessik = Map("Vessik 1995");
        const bool asymmetric = c.name == "Vessik asymmetric";
        EXPECT_TRUE(map->IsEqualArea()) << c.name;
        double worst = 0, wPhi = 0, wLambda = 0;
        for (int i = -17; i <= 17; ++i)
            for (int j = -35; j <= 35; ++j) {
                const double phi = (i * 5 + 0.5) * kDegree, lambda = (j * 5 + 0.5) * kDegree;
                const double expected = asymmetric && vessik->Forward({phi, lambda, 0}).y < 0 ? southScale : 1;
                const double error = std::fabs(VessikAreaScale(*map, phi, lambda) / expected - 1);
                if (!(error <= worst)) worst = error, wPhi = phi, wLambda = lambda;
            }
        EXPECT_LE(worst, 1e-9) << c.name << " at (" << wPhi / kDegree << ", " << wLambda / kDegree << ")";
    }
}

// Vessik 1995 and the asymmetric map invert through their components' inverses, the bent maps
// through the generic inverse polished by Newton's method (their round trips are swept with the
// family's in LenticularReferenceTest).
TEST(Vessik, OnlyTheCompositionsDeclareAClosedInverse) {
    for (const std::string& name : VessikMaps()) EXPECT_EQ(Map(name)->HasInverse(), name == "Vessik 1995" || name == "Vessik asymmetric") << name;
}

TEST(Vessik, PointsOffTheGlobeOrNotFiniteHaveNoImageNorPreimage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::string& name : VessikMaps()) {
        const auto map = Map(name);
        for (const Spherical& p : std::vector<Spherical>{{2, 0, 0}, {0, 4, 0}, {nan, 0, 0}, {0, nan, 0}, {0.1, 0.1, nan}}) {
            const Vector2 v = map->Forward(p);
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << name << " " << p.latitude << " " << p.longitude;
        }
        EXPECT_FALSE(map->IsForwardDefined({0, 3.2, 0})) << name;
        const Spherical back = map->Inverse({nan, 0.2});
        EXPECT_TRUE(std::isnan(back.latitude) && std::isnan(back.longitude)) << name;
        // No NaN inside the domain, the outline included.
        for (double phi : {-kHalfPi, -1.0, 0.0, -0.0, 1.0, kHalfPi})
            for (double lambda : {-kPi, -2.0, 0.0, 2.0, kPi}) {
                const Vector2 v = map->Forward({phi, lambda, 0});
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << name << " (" << phi << ", " << lambda << ")";
            }
    }
}

TEST(Vessik, CurvaturesOutsideTheirRangesTakeTheDefault) {
    struct Case {
        const char* name;
        const char* label;
        double given, used;
    };
    const Case cases[] = {
        {"Vessik-Snyder flat-pole", "Curvature, 33\u00b0S <= \u00b5 <= 39\u00b0N", 45, 20},
        {"Vessik-Snyder flat-pole", "Curvature, 33\u00b0S <= \u00b5 <= 39\u00b0N", -33, -33},
        {"Vessik-Snyder flat-pole", "Curvature, 33\u00b0S <= \u00b5 <= 39\u00b0N", 39, 39},
        {"Vessik-Snyder pointed-pole", "Curvature, 35\u00b0S <= \u00b5 <= 90\u00b0N", 90, 90},
        {"Vessik-Snyder pointed-pole", "Curvature, 35\u00b0S <= \u00b5 <= 90\u00b0N", 90.5, 22},
        {"Vessik-Snyder pointed-pole", "Curvature, 35\u00b0S <= \u00b5 <= 90\u00b0N", -36, 22},
        {"Vessik-sinusoidal", kVessikSinusoidalLabel, 36.01, 25.73775},
        {"Vessik-sinusoidal", kVessikSinusoidalLabel, -26.5, 25.73775},
        {"Vessik-sinusoidal", kVessikSinusoidalLabel, std::numeric_limits<double>::quiet_NaN(), 25.73775},
    };
    for (const Case& c : cases) {
        const Spherical p{0.6, 2.5, 0};
        const Vector2 given = Map(c.name, {{c.label, c.given}})->Forward(p);
        const Vector2 used = Map(c.name, {{c.label, c.used}})->Forward(p);
        EXPECT_EQ(given.x, used.x) << c.name << " " << c.given;
        EXPECT_EQ(given.y, used.y) << c.name << " " << c.given;
        if (c.given == c.used) {
            const Vector2 other = Map(c.name)->Forward(p);
            EXPECT_NE(given.x, other.x) << c.name << " " << c.given;
        }
    }
}

// North of its x axis the asymmetric map is Vessik 1995, both ways; south of it another map,
// which still takes the equator's ends and the south pole line to the same side of the axis.
TEST(Vessik, AsymmetricIsVessik1995NorthOfItsAxis) {
    const auto vessik = Map("Vessik 1995");
    const auto asymmetric = Map("Vessik asymmetric");
    for (const Spherical& p : std::vector<Spherical>{{0.3, 1, 0}, {1.2, -3, 0}, {kHalfPi, kPi, 0}, {0, kPi, 0}, {0, -2, 0}}) {
        const Vector2 a = asymmetric->Forward(p), v = vessik->Forward(p);
        EXPECT_EQ(a.x, v.x);
        EXPECT_EQ(a.y, v.y);
        const Spherical back = asymmetric->Inverse(v), direct = vessik->Inverse(v);
        // (Points on the outline may have no preimage in either; then in neither.)
        EXPECT_TRUE(back.latitude == direct.latitude || (std::isnan(back.latitude) && std::isnan(direct.latitude)));
        EXPECT_TRUE(back.longitude == direct.longitude || (std::isnan(back.longitude) && std::isnan(direct.longitude)));
    }
    const Vector2 south = asymmetric->Forward({-0.8, 2, 0}), v = vessik->Forward({-0.8, 2, 0});
    EXPECT_GT(std::fabs(south.x - v.x) + std::fabs(south.y - v.y), 1e-3);
    EXPECT_LT(south.y, 0);
    // The scale d keeps the equator's length: just south of it the map meets Vessik 1995's equator.
    for (double lambda : {-kPi, -1.0, 2.5}) {
        const Vector2 below = asymmetric->Forward({-1e-12, lambda, 0}), on = vessik->Forward({0, lambda, 0});
        EXPECT_NEAR(below.x, on.x, 1e-11) << lambda;
        EXPECT_NEAR(below.y, on.y, 1e-11) << lambda;
    }
    EXPECT_NEAR(asymmetric->Forward({-0.5, 0, 0}).x, 0, 1e-15);
}

// Interrupted maps trace both sides of the equator's gap: twelve edges with pole lines, ten
// without; every edge starts where the one before ends and the last ends where the first starts.
TEST(Vessik, OutlinesAreClosedAndTraceTheGapWhenInterrupted) {
    struct Case {
        const char* name;
        double interrupted;
        std::size_t edges;
    };
    const Case cases[] = {{"Vessik-Snyder flat-pole", 0, 4}, {"Vessik-Snyder flat-pole", 1, 12}, {"Vessik-Mollweide", 1, 12},
                          {"Vessik-Kavrayskiy V", 1, 12},    {"Vessik-sinusoidal", 0, 2},        {"Vessik-sinusoidal", 1, 10},
                          {"Vessik-Hammer", 1, 10},          {"Vessik-Snyder pointed-pole", 1, 10}};
    for (const Case& c : cases) {
        const auto map = Map(c.name, {{kVessikInterruptLabel, c.interrupted}});
        const auto outline = map->GetBoundary();
        ASSERT_EQ(outline->size(), 1u) << c.name;
        const auto pieces = PiecesOf(*(*outline)[0]);
        ASSERT_EQ(pieces.size(), c.edges) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Vector2 end = pieces[i]->Evaluate(UnitInterval(1)), next = pieces[(i + 1) % pieces.size()]->Evaluate(UnitInterval(0));
            EXPECT_NEAR(end.x, next.x, 1e-12) << c.name << " edge " << i;
            EXPECT_NEAR(end.y, next.y, 1e-12) << c.name << " edge " << i;
        }
    }
    for (const char* name : {"Vessik 1995", "Vessik asymmetric"}) EXPECT_EQ(PiecesOf(*(*Map(name)->GetBoundary())[0]).size(), 4u) << name;
}

// The bent maps' defaults: leading values (the Hammer's W), then "Interrupt?" at "No" and the
// curvature latitude at its filter's default; the filter's range is the label's.
TEST(Vessik, BentMapsOfferInterruptAndTheirCurvature) {
    struct Case {
        const char* name;
        const char* label;
        double minimum, maximum, value;
    };
    const Case cases[] = {
        {"Vessik-Snyder flat-pole", "Curvature, 33\u00b0S <= \u00b5 <= 39\u00b0N", -33, 39, 20},
        {"Vessik-Snyder pointed-pole", "Curvature, 35\u00b0S <= \u00b5 <= 90\u00b0N", -35, 90, 22},
        {"Vessik-sinusoidal", kVessikSinusoidalLabel, -26, 36, 25.73775},
        {"Vessik-Kavrayskiy V", "Curvature, 29\u00b0S <= \u00b5 <= 44\u00b0N", -29, 44, 16.45},
        {"Vessik-Hammer", "Curvature, 29\u00b0S <= \u00b5 <= 42\u00b0N", -29, 42, 15},
        {"Vessik-Mollweide", "Curvature, 29\u00b0S <= \u00b5 <= 43\u00b0N", -29, 43, 16},
    };
    for (const Case& c : cases) {
        const auto defaults = FactoryOf(c.name)->GetDefaultValues();
        const std::uint64_t n = defaults->Count();
        ASSERT_EQ(n, std::string(c.name) == "Vessik-Hammer" ? 3u : 2u) << c.name;
        const auto* interrupt = dynamic_cast<const EnumerationParameterValue*>(defaults->Value(n - 2).get());
        ASSERT_TRUE(interrupt) << c.name;
        EXPECT_EQ(interrupt->GetLabel().s, kVessikInterruptLabel);
        ASSERT_EQ(interrupt->ChoiceCount(), 2u);
        EXPECT_EQ(interrupt->GetSelection(), 0u);
        const auto* curvature = dynamic_cast<const LatitudeParameterValue*>(defaults->Value(n - 1).get());
        ASSERT_TRUE(curvature) << c.name;
        EXPECT_EQ(curvature->GetLabel().s, c.label);
        EXPECT_EQ(curvature->GetValue(), c.value);
        const auto* filter = dynamic_cast<const VessikCurvatureFilter*>(curvature->GetFilter().get());
        ASSERT_TRUE(filter) << c.name;
        EXPECT_EQ(filter->Minimum(), c.minimum);
        EXPECT_EQ(filter->Maximum(), c.maximum);
        EXPECT_EQ(filter->Default(), c.value);
        for (std::uint16_t i = 0; i < n; ++i) EXPECT_TRUE(defaults->IsVisible(i) && defaults->IsActive(i));
    }
    const auto hammer = FactoryOf("Vessik-Hammer")->GetDefaultValues();
    const auto* w = dynamic_cast<const RealParameterValue*>(hammer->Value(0).get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetLabel().s, "Parallel curvature 0 << W \u2264 0.5");
    EXPECT_EQ(w->GetValue(), 0.5);
    EXPECT_TRUE(dynamic_cast<const EckertFittingFilter*>(w->GetFilter().get()));
    // The W goes to the Hammer: W = 0.25 is another map than the default's.
    const Vector2 a = Map("Vessik-Hammer")->Forward({0.5, 2.5, 0}), b = Map("Vessik-Hammer", {{w->GetLabel().s, 0.25}})->Forward({0.5, 2.5, 0});
    EXPECT_GT(std::fabs(a.x - b.x), 1e-3);
}

// The two maps outside the catalogue, made directly.
template <class T>
std::shared_ptr<IProjection> MadeDirectly(std::shared_ptr<ProjectionParameterArray> parameters = std::make_shared<ProjectionParameterArray>()) {
    const ProjectionCenter zero(0, 0, 0);
    return std::make_shared<T>(Sphere(), zero, zero, std::move(parameters), Projection::kEqualArea);
}

std::shared_ptr<IProjection> SmythHammerOf(double t) {
    return MadeDirectly<SmythHammer>(LenticularFamily::RealParameter("blend", t, std::make_shared<RealFilter>()));
}

TEST(Vessik, SmythHammerBlendsTheHammerTowardsTheSmythEqualSurfaceMap) {
    const struct {
        double t, phi, lambda, x, y, tolerance;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0.3, 0, 0, 0, 0, 0},
        // t = 0 (and below 1e-8) is the Hammer, up to the cylindric forward and inverse.
        {0, kQuarterPi, kQuarterPi, 0.5952456845550285, 0.7777259664420862, 1e-15},
        {5e-9, kQuarterPi, kQuarterPi, 0.5952456845550285, 0.7777259664420862, 1e-15},
        {0, kHalfPi, 0, 0, 1.4142135623730951, 1e-7},
        {0.5, 0, kPi, 2.7323012787725625, 0, 1e-15},
        {0.5, kQuarterPi, kQuarterPi, 0.6521340276078066, 0.8166440564279165, 1e-15},
        {0.5, kHalfPi, 0, 0, 1.1790403036646908, 1e-15},
        {0.5, kHalfPi, kPi, 2.3477757835034483, 1.2466666445061287, 1e-15},
        {0.999, kQuarterPi, kQuarterPi, 0.6267835644112514, 0.8860479028930813, 1e-13},
    };
    for (const auto& c : cases) {
        const Vector2 v = SmythHammerOf(c.t)->Forward({c.phi, c.lambda, 0});
        EXPECT_NEAR(v.x, c.x, c.tolerance) << c.t << " (" << c.phi << ", " << c.lambda << ")";
        EXPECT_NEAR(v.y, c.y, c.tolerance) << c.t << " (" << c.phi << ", " << c.lambda << ")";
    }
    // Equal-area for every weight; round trips through the polished generic inverse.
    for (double t : {0.0, 0.5, 0.9}) {
        const auto map = SmythHammerOf(t);
        double worst = 0, trip = 0;
        for (int i = -17; i <= 17; i += 2)
            for (int j = -35; j <= 35; j += 2) {
                const double phi = (i * 5 + 0.5) * kDegree, lambda = (j * 5 + 0.5) * kDegree;
                worst = std::fmax(worst, std::fabs(VessikAreaScale(*map, phi, lambda) - 1));
                const Spherical back = map->Inverse(map->Forward({phi, lambda, 0}));
                trip = std::fmax(trip, AngularError({phi, lambda, 0}, back));
            }
        EXPECT_LE(worst, 1e-9) << t;
        EXPECT_LE(trip, 1e-9) << t;
    }
    // No weight of 1 or more (the enlargement 1/(1 - t) would be infinite), none missing.
    for (double t : {1.0, 1.5, -0.1, std::numeric_limits<double>::quiet_NaN()}) EXPECT_THROW(SmythHammerOf(t), ProjectionFactoryError) << t;
    EXPECT_THROW(MadeDirectly<SmythHammer>(), ProjectionFactoryError);
    EXPECT_TRUE(std::isnan(SmythHammerOf(0.5)->Forward({0, 3.2, 0}).x));
}

TEST(Vessik, SmoothVessikSnyderFollowsThePointedPoleEquatorAndKeepsAreas) {
    const auto smooth = MadeDirectly<SmoothVessikSnyder>();
    const auto pointed = Map("Vessik-Snyder pointed-pole");
    // Through the pointed-pole map's equator at the seven samples.
    for (int i = 0; i <= 6; ++i) {
        const double lambda = i * (kPi / 6);
        const Vector2 v = smooth->Forward({0, lambda, 0});
        // Within the rounding of the Vandermonde solve.
        EXPECT_NEAR(v.x, -pointed->Forward({0, -lambda, 0}).x, 1e-11) << i;
        EXPECT_EQ(v.y, 0.0) << i;
    }
    // Symmetric about the central meridian.
    for (const Spherical& p : std::vector<Spherical>{{0.4, 1.1, 0}, {-1.2, 2.9, 0}, {kHalfPi, kPi, 0}}) {
        const Vector2 a = smooth->Forward(p), b = smooth->Forward({p.latitude, -p.longitude, 0});
        EXPECT_EQ(a.x, -b.x);
        EXPECT_EQ(a.y, b.y);
    }
    for (const Spherical& p : std::vector<Spherical>{{2, 4, 0}, {0.1, 0.1, std::numeric_limits<double>::quiet_NaN()}, {0, 3.2, 0}})
        EXPECT_TRUE(std::isnan(smooth->Forward(p).x));
    // A copy gives the same map.
    const auto copy = smooth->Clone();
    double worst = 0, trip = 0;
    for (int i = -17; i <= 17; i += 2)
        for (int j = -35; j <= 35; j += 2) {
            const Spherical p{(i * 5 + 0.5) * kDegree, (j * 5 + 0.5) * kDegree, 0};
            EXPECT_EQ(copy->Forward(p).x, smooth->Forward(p).x);
            worst = std::fmax(worst, std::fabs(VessikAreaScale(*smooth, p.latitude, p.longitude) - 1));
            trip = std::fmax(trip, AngularError(p, smooth->Inverse(smooth->Forward(p))));
        }
    EXPECT_LE(worst, 1e-9);
    EXPECT_LE(trip, 1e-9);
    EXPECT_EQ(PiecesOf(*(*smooth->GetBoundary())[0]).size(), 4u);
}

}  // namespace
