// The miscellaneous family's worked examples to the digits given, the domains of the armadillo
// and the Gilbert two-world against their forwards, the closed-form inverses and the outlines.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/miscellaneous/WorldMaps.h"

#include <gtest/gtest.h>

namespace MiscellaneousExamplesTestFile {
namespace {

using namespace AzimuthalTest;

// Natural Earth in its table (spline) style.
std::shared_ptr<IProjection> NaturalEarthSpline() {
    auto parameters = Parameters("Natural Earth", {});
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(0);
    const auto factory = FactoryOf("Natural Earth");
    return factory->Create(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), parameters);
}

std::shared_ptr<IProjection> Named(const std::string& name) { return name == "Natural Earth spline" ? NaturalEarthSpline() : Make(name); }

struct Example {
    const char* name;
    double latitude, longitude;  // radians
    double x, y;
    double tolerance = 5e-14;
};

void PrintTo(const Example& e, std::ostream* out) { *out << e.name << " at " << e.latitude << ", " << e.longitude; }

class MiscellaneousExample : public testing::TestWithParam<Example> {};

TEST_P(MiscellaneousExample, MapsToTheGivenPoint) {
    const Example& e = GetParam();
    const Vector2 got = Named(e.name)->Forward({e.latitude, e.longitude, 0});
    if (std::isnan(e.x)) {
        EXPECT_TRUE(std::isnan(got.x) && std::isnan(got.y)) << got.x << ", " << got.y;
        return;
    }
    EXPECT_NEAR(got.x, e.x, e.tolerance);
    EXPECT_NEAR(got.y, e.y, e.tolerance);
}

const double d = kDegree;
const double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Given, MiscellaneousExample, testing::Values(
    Example{"armadillo", 0, 0, 0, -0.4828765253814573},
    Example{"armadillo", kHalfPi, 0, 0, 0.79883623873012},
    Example{"armadillo", kHalfPi, kPi, 1, 1.1408563820557887},
    Example{"armadillo", kHalfPi, -kPi, -1, 1.1408563820557887},
    Example{"armadillo", 0, kPi, 2, 0.20116376126988006},
    Example{"armadillo", 0, -kPi, -2, 0.20116376126988006},
    Example{"armadillo", -69.9999 * d, 0, 0, -1.1408563820542654},
    Example{"armadillo", -70.0001 * d, 0, nan, nan},
    Example{"armadillo", -62.5 * d, 90 * d, 1.0336123568085243, -0.9858700196436891},
    Example{"armadillo", -63 * d, 90 * d, nan, nan},
    Example{"armadillo", -0.573 * d, kPi, nan, nan},
    Example{"Gilbert two-world perspective", 5 * d, 0, 0, 0},
    Example{"Gilbert two-world perspective", 0, 0, 0, -0.0870726315858376},
    // The double nearest pi/2 lies 6e-17 short of the pole, where the Gilbert latitude's cosine is
    // still 1.1e-8.
    Example{"Gilbert two-world perspective", kHalfPi, 2.2, 0, 1.9923893952199123, 1e-9},
    Example{"Gilbert two-world perspective", 0, kPi, 1.9942911395269496, 0},
    Example{"Gilbert two-world perspective", 0, -kPi, -1.9942911395269496, 0},
    Example{"Gilbert two-world perspective", -kHalfPi, 0, nan, nan},
    Example{"Gilbert two-world perspective", -45 * d, kPi, nan, nan},
    Example{"Gilbert two-world perspective", -45 * d, 120 * d, 1.5719775759032641, -0.8649005811947286},
    Example{"Gilbert two-world perspective", 45 * d, kPi, 1.8151633532156102, 0.8252747094275436},
    Example{"Denoyer semi-elliptical", 0, kPi, kPi, 0},
    Example{"Denoyer semi-elliptical", kHalfPi, kPi, 0.9660042208415395, kHalfPi},
    Example{"Denoyer semi-elliptical", 45 * d, kPi, 2.7111883792710847, 45 * d},
    Example{"Larrivée", 0, kPi, kPi, 0},
    Example{"Larrivée", kHalfPi, 0, 0, 2.221441469079183},
    Example{"Larrivée", kHalfPi, kPi, kHalfPi, 2.5650996603237277, 1e-7},
    Example{"lateral equidistant", 0, kPi, kPi, 0},
    Example{"lateral equidistant", 45 * d, kPi, 1.5707963267948968, 45 * d},
    Example{"lateral equidistant", kHalfPi, 1.3, 0, kHalfPi, 1e-7},
    Example{"TsNIIGAiK", 0, kPi, 2.4417245043218134, 0},
    Example{"TsNIIGAiK", kHalfPi, 0, 0, 1.8937783755480195},
    Example{"TsNIIGAiK", kHalfPi, kPi, 1.4633832913740024, 1.8937783755480195},
    Example{"pseudorthographic", 0, kPi, 2, 0},
    Example{"pseudorthographic", 0, -kPi, -2, 0},
    Example{"pseudorthographic", kHalfPi, 1.1, 0, 1, 1e-15},
    Example{"pseudorthographic", 0, 270 * d, -1.414213562373095, 0},
    Example{"A4", 0, kPi, 2.4457298808196537, 0},
    Example{"A4", kHalfPi, 0, 0, 1.6019530719368733},
    Example{"A4", kHalfPi, kPi, 0.8144280503129447, 1.6019530719368733},
    Example{"A4", kPi / 4, kHalfPi, 1.0125321706593366, 0.885363322194489},
    Example{"A4", 45 * d, kPi, 0.828 * kPi * 0.7785, 0.629 * kPi * 0.7785 * 0.655},
    Example{"Natural Earth spline", 0, kPi, 2.735384723480633, 0},
    Example{"Natural Earth spline", kHalfPi, 0, 0, 1.4224000562099293},
    Example{"Natural Earth spline", kHalfPi, kPi, 1.5400215993195963, 1.4224000562099293},
    Example{"Natural Earth spline", kPi / 4, kHalfPi, 1.231743740983329, 0.7924190713145516},
    Example{"Natural Earth spline", 0.2, kPi + 1e-9, nan, nan},
    Example{"Natural Earth", 0, kPi, 2.735384723480633, 0},
    Example{"Natural Earth", kHalfPi, 0, 0, 1.422390506730596},
    Example{"Natural Earth", kPi / 4, kHalfPi, 1.2319937779929162, 0.7930513944125289},
    Example{"van der Grinten I", 0, 2.5, 2.5, 0},
    Example{"van der Grinten I", 0, kPi, kPi, 0},
    Example{"van der Grinten I", kHalfPi, 1, 0, kPi, 1e-7},
    Example{"van der Grinten I", -kHalfPi, -3, 0, -kPi, 1e-7},
    Example{"van der Grinten I", 3e-6, -4e-7, -4e-7, 3e-6, 1e-16},
    Example{"van der Grinten II", 0, 2.5, 2.5, 0},
    Example{"van der Grinten II", 0.2, kPi + 1e-9, nan, nan},
    Example{"van der Grinten III", 0, 2.5, 2.5, 0},
    Example{"van der Grinten IV", 0, 2.5, 2.5, 0},
    Example{"van der Grinten IV", kHalfPi, 2.5, 0, kHalfPi},
    Example{"van der Grinten IV", 0.7, 0, 0, 0.7}));

// The central meridian of van der Grinten I is y = pi tan(theta / 2), sin theta = |2 phi / pi|;
// III puts the parallels at the same heights, and IV's Dt is 0 on the meridians at 90 degrees.
TEST(MiscellaneousBehaviour, VanDerGrintenCentralMeridians) {
    const auto one = Make("van der Grinten I"), three = Make("van der Grinten III");
    for (double lat = -89; lat <= 89; lat += 8) {
        const double theta = std::asin(std::fabs(2 * lat * kDegree / kPi));
        const double y = std::copysign(kPi * std::tan(theta / 2), lat);
        EXPECT_NEAR(one->Forward({lat * kDegree, 0, 0}).y, y, 1e-14) << lat;
        EXPECT_NEAR(three->Forward({lat * kDegree, 0, 0}).y, y, 1e-14) << lat;
        EXPECT_NEAR(one->Forward({lat * kDegree, 0, 0}).x, 0, 1e-15);
    }
}

TEST(MiscellaneousBehaviour, VanDerGrintenIIIInvertsAcrossTheDisc) {
    const auto three = Make("van der Grinten III");
    double worst = 0;
    for (double lat = -89.75; lat <= 90; lat += 2.5)
        for (double lon = -180; lon <= 180; lon += 1.7) {
            for (const double l : {lon * kDegree, 0.9999e-4, 1.0001e-4, -1e-4}) {
                const Spherical p{lat * kDegree, l, 0};
                const double error = AngularError(three->Inverse(three->Forward(p)), p);
                EXPECT_LT(error, 1e-10) << lat << " " << l;
                worst = std::fmax(worst, error);
            }
        }
    EXPECT_LT(worst, 1e-10);
    const Spherical top = three->Inverse({0, kPi});
    EXPECT_NEAR(top.latitude, kHalfPi, 1e-15);
    EXPECT_EQ(top.longitude, 0);
    EXPECT_TRUE(three->IsInverseDefined({kPi, 0}));
    EXPECT_FALSE(three->IsInverseDefined({kPi * (1 + 2e-15), 0}));
    EXPECT_TRUE(std::isnan(three->Inverse({kPi * (1 + 2e-15), 0}).latitude));
    EXPECT_TRUE(three->HasInverse());
}

// Natural Earth's inverse (Newton's method on the polynomial, the search on the table style's
// spline) gives back every point, next to the equator and the central meridian too.
TEST(MiscellaneousBehaviour, NaturalEarthRoundTrip) {
    for (const auto& map : {Make("Natural Earth"), NaturalEarthSpline()}) {
        double worst = 0;
        for (double lat = -89.75; lat <= 90; lat += 2.5)
            for (double lon = -179.9; lon <= 180; lon += 3.7)
                for (const double scale : {1.0, 1e-3, 1e-7}) {
                    const Spherical p{lat * kDegree * scale, lon * kDegree * (scale == 1 ? 1 : 1e-4), 0};
                    const Spherical back = map->Inverse(map->Forward(p));
                    const double e = AngularError(back, p);
                    EXPECT_LT(e, 1e-12) << lat * scale << " " << lon;
                    worst = std::fmax(worst, e);
                }
        EXPECT_LT(worst, 1e-12);
    }
}

TEST(MiscellaneousBehaviour, PseudorthographicInverse) {
    const auto map = Make("pseudorthographic");
    struct Case {
        Vector2 plane;
        double latitude, longitude;
    };
    // The poles are points of the map (their images invert to them).
    const Case cases[] = {{{2, 0}, 0, kPi},
                          {{2.0000001, 0}, 0, nan},
                          {{0, 1.5}, nan, nan},
                          {{0, 1}, kHalfPi, 0},
                          {{0, -1}, -kHalfPi, 0},
                          {{1, 0.5}, 0.5235987755982989, 1.230959417340775}};
    for (const Case& c : cases) {
        const Spherical got = map->Inverse(c.plane);
        if (std::isnan(c.latitude)) EXPECT_TRUE(std::isnan(got.latitude)); else EXPECT_NEAR(got.latitude, c.latitude, 1e-15);
        if (std::isnan(c.longitude)) EXPECT_TRUE(std::isnan(got.longitude)); else EXPECT_NEAR(got.longitude, c.longitude, 1e-15);
        EXPECT_EQ(map->IsInverseDefined(c.plane), !std::isnan(c.latitude) && !std::isnan(c.longitude));
    }
    // At y = +-1, where sin phi rounds to +-1 within 1.05e-8 rad of a pole, a point a little beside
    // the pole lies on one of the parallels next to it (and comes back to itself); further out it
    // lies off the map (it came back as the pole, 1e-6 away).
    for (const double y : {1.0, -1.0})
        for (const double x : {1e-8, -2e-8, 1e-6, -1e-3}) {
            const Vector2 plane(x, y);
            const Spherical got = map->Inverse(plane);
            EXPECT_EQ(map->IsInverseDefined(plane), std::fabs(x) < 1e-7) << plane;
            if (std::fabs(x) >= 1e-7) {
                EXPECT_TRUE(std::isnan(got.latitude) && std::isnan(got.longitude)) << plane;
                continue;
            }
            EXPECT_LT(kHalfPi - std::fabs(got.latitude), 1e-7) << plane;
            const Vector2 back = map->Forward(got);
            EXPECT_NEAR(back.x, x, 1e-22) << plane;
            EXPECT_NEAR(back.y, y, 1e-15) << plane;
        }
    // Away from the rim and the poles, where the latitude and longitude come from sines near 1.
    double worst = 0;
    for (double lat = -85.5; lat <= 86; lat += 3.5)
        for (double lon = -175.5; lon <= 176; lon += 3.1) {
            const Spherical p{lat * kDegree, lon * kDegree, 0};
            worst = std::fmax(worst, AngularError(map->Inverse(map->Forward(p)), p));
        }
    EXPECT_LT(worst, 1e-12);
}

// Where the forward has an image the domain test says so, and nowhere else: over a dense grid,
// and along the armadillo's southern limit and the Gilbert horizon, where the two meet.
TEST(MiscellaneousBehaviour, ArmadilloAndGilbertDomainsAgreeWithTheirForwards) {
    for (const char* name : {"armadillo", "Gilbert two-world perspective"}) {
        const auto map = Make(name);
        int disagreements = 0, inside = 0;
        for (double lat = -90; lat <= 90; lat += 0.37)
            for (double lon = -180; lon <= 180; lon += 0.41) {
                const Spherical p{lat * kDegree, lon * kDegree, 0};
                const Vector2 image = map->Forward(p);
                const bool mapped = !std::isnan(image.x) && !std::isnan(image.y);
                inside += mapped;
                if (map->IsForwardDefined(p) != mapped) ++disagreements;
            }
        EXPECT_EQ(disagreements, 0) << name;
        EXPECT_GT(inside, 100000) << name;
    }
    const auto armadillo = Make("armadillo");
    for (double lon = -180; lon <= 180; lon += 0.5) {
        const double limit = -std::atan(std::cos(lon * kDegree / 2) / std::tan(20 * kDegree));
        for (const double lat : {std::nextafter(limit, 0.0), limit, std::nextafter(limit, -1.0)}) {
            const Spherical p{lat, lon * kDegree, 0};
            EXPECT_EQ(armadillo->IsForwardDefined(p), !std::isnan(armadillo->Forward(p).x)) << lat << " " << lon;
        }
    }
}

// The outlines close (a gap would have failed the projection's construction) and hold no NaN.
TEST(MiscellaneousBehaviour, OutlinesAreClosedPathsOfFinitePoints) {
    for (const char* name : {"armadillo", "Gilbert two-world perspective", "van der Grinten I", "van der Grinten III", "A4", "Natural Earth",
                             "Denoyer semi-elliptical", "Larrivée", "lateral equidistant", "TsNIIGAiK", "pseudorthographic"}) {
        const auto map = Make(name);
        const auto outline = map->GetBoundary();
        ASSERT_TRUE(outline) << name;
        ASSERT_EQ(outline->size(), 1u) << name;
        const auto pieces = PiecesOf(*outline->front());
        ASSERT_FALSE(pieces.empty());
        for (const auto& piece : pieces)
            for (double t = 0; t <= 1; t += 1.0 / 64) {
                const Vector2 q = piece->Evaluate(t);
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << name << " at " << t;
            }
        const Vector2 first = pieces.front()->Evaluate(0), last = pieces.back()->Evaluate(1);
        EXPECT_LT(std::hypot(first.x - last.x, first.y - last.y), 1e-9) << name;
    }
    const auto armadillo = Make("armadillo");
    const Vector2 first = PiecesOf(*armadillo->GetBoundary()->front()).front()->Evaluate(0);
    EXPECT_NEAR(first.x, -2, 1e-15);
    EXPECT_NEAR(first.y, 0.20116376126988006, 1e-15);
}

}  // namespace

namespace {

// Van der Grinten IV through the generic inverse gives back every point within 1e-12 rad, or
// within the inverse's own spread where the map squeezes: about the image of (0.98488, 0.001)
// degrees, which the inverse refused while the forward kept 7 digits of x and 5 of y there, and
// along the central meridian and the equator from 1e-12 degrees off them.
TEST(MiscellaneousBehaviour, VanDerGrintenIVRoundTrip) {
    const char* name = "van der Grinten IV";
    const auto full = Full(name, ProjectionCenter(0, 0, 0), Parameters(name, {}));
    ASSERT_TRUE(full);
    std::vector<Spherical> points;
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) points.push_back({(0.9 + 0.2 * i / 24) * kDegree, std::pow(10.0, -4 + 2.0 * j / 24) * kDegree, 0});
    const double offsets[] = {1e-12, 1e-9, 1e-6, 1e-4, 1e-3, 1e-2, 0.1, 1};
    for (int i = -44; i <= 44; ++i)
        for (const double off : offsets)
            for (const double sign : {1.0, -1.0}) {
                points.push_back({i * 2.0 * kDegree, sign * off * kDegree, 0});                    // the central meridian
                points.push_back({sign * off * kDegree, (i * 4.0 + 0.5 * sign) * kDegree, 0});  // the equator
            }
    double worst = 0;
    int refused = 0;
    for (const Spherical& p : points) {
        const Vector2 image = full->Forward(p);
        const Spherical back = full->Inverse(image);
        if (!Spherical::IsValid(back)) {
            ++refused;
            ADD_FAILURE() << "refused the image of " << p.latitude / kDegree << ", " << p.longitude / kDegree;
            continue;
        }
        const double e = AngularError(back, p);
        if (e > 1e-12) { EXPECT_LE(e, 4 * Resolution(*full, image, p)) << p.latitude / kDegree << ", " << p.longitude / kDegree; }
        worst = std::fmax(worst, e);
    }
    std::printf("van der Grinten IV: %zu points, %d refused, worst round trip %.2e rad\n", points.size(), refused, worst);
}

// Van der Grinten I's closed inverse gives back every point within 1e-12 rad: over the world, next
// to the centre (down to 1e-12 rad), the equator, the central meridian, the poles and the rim
// (the edge meridians and the points next to them).
TEST(MiscellaneousBehaviour, VanDerGrintenIRoundTrip) {
    const auto map = Make("van der Grinten I");
    ASSERT_TRUE(map->HasInverse());
    std::vector<Spherical> points;
    for (double lat = -90; lat <= 90; lat += 1.25)
        for (double lon = -180; lon <= 180; lon += 2.5) points.push_back({lat * kDegree, lon * kDegree, 0});
    for (const double scale : {1e-2, 1e-4, 1e-6, 1e-8, 1e-10, 1e-12})
        for (double a = 0; a < 2 * kPi; a += 0.1) points.push_back({scale * std::sin(a), scale * 1.7 * std::cos(a), 0});
    for (const double lat : {0.0, 1e-9, 1e-5, 0.3, 1.2, 1.5707, kHalfPi - 1e-9})
        for (const double lon : {0.0, 1e-12, 1e-7, 1e-3, 1.0, 3.0, kPi - 1e-9, kPi})
            for (const double sy : {1.0, -1.0})
                for (const double sx : {1.0, -1.0}) points.push_back({sy * lat, sx * lon, 0});
    // Within 1e-7 rad of a pole, where the image moves as the square root of the distance to it
    // and the meridians near +-180 reach it level: the polish once lost the longitude there.
    for (const double gap : {1e-7, 1e-9, 1e-10, 1e-11})
        for (double lon = -kPi; lon <= kPi; lon += 0.125)
            for (const double sy : {1.0, -1.0}) points.push_back({sy * (kHalfPi - gap), lon, 0});
    double worst = 0;
    for (const Spherical& p : points) {
        const Spherical back = map->Inverse(map->Forward(p));
        const double e = std::fabs(p.latitude) == kHalfPi ? std::fabs(back.latitude - p.latitude) : AngularError(back, p);
        EXPECT_LT(e, 1e-12) << p.latitude << " " << p.longitude << " -> " << back.latitude << " " << back.longitude;
        worst = std::fmax(worst, e);
    }
    std::printf("van der Grinten I: %zu points, worst round trip %.2e rad\n", points.size(), worst);
    EXPECT_FALSE(map->IsInverseDefined({kPi * (1 + 2e-15), 0}));
    EXPECT_TRUE(map->IsInverseDefined({kPi, 0}));
    const Spherical top = map->Inverse({0, kPi});
    EXPECT_NEAR(top.latitude, kHalfPi, 1e-15);
    // Next to the central meridian the forward keeps y's digits (it once lost them all to 1 - S).
    EXPECT_NEAR(map->Forward({1e-5, 1e-12, 0}).y, map->Forward({1e-5, 0, 0}).y, 1e-18);
}

}  // namespace

}  // namespace MiscellaneousExamplesTestFile
