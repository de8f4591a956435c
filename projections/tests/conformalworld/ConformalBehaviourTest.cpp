// The conformal world maps as the catalogue offers them: names, properties and aspects; the
// worked examples of each map; outlines; NaN and infinite input; the August inverse; the numeric
// inverse of the others through the full projection; the Lagrange pair's filter and the oblated
// Lagrange polynomial; the GS50 quadrangle.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "catalogue/factories/Aspect.h"
#include "numerics/planepath/PlanePath.h"
#include "projections/conformalworld/Adams.h"
#include "projections/conformalworld/August.h"
#include "projections/conformalworld/Eisenlohr.h"
#include "projections/conformalworld/ConformalWorldFilters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace AzimuthalTest;

const double K = 1.8540746773013719;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const char* const kAll[] = {"Adams hemisphere in a square", "Adams world in a square I", "Adams world in a square II",
                            "August epicycloidal", "Eisenlohr", "conformal world in an ellipse", "masque", "Peirce quincuncial", "Guyou", "Lagrange", "oblated Lagrange", "GS50"};

TEST(ConformalCatalogue, NamesPropertiesAndAspects) {
    struct Row {
        const char* name;
        const char* shortName;
        const char* group;
        // Each registered name with the label menus show for it (the factory's MenuName and
        // FullName lists, in this program's order).
        std::vector<std::pair<const char*, const char*>> names;
        int properties;
        int aspectKind;
        double centerLatitude, centerLongitude;  // degrees
        int aspects;
    };
    const Row rows[] = {
        {"Adams hemisphere in a square", "hemisphere in a square", "Adams", {{"Adams hemisphere in a square", "hemisphere in a square"}}, 4, 1, 0, 0, 1},
        {"Adams world in a square I", "world in a square I", "Adams", {{"Adams world in a square I", "world in a square I"}}, 4, 1, 0, 0, 1},
        {"Adams world in a square II", "world in a square II", "Adams", {{"Adams world in a square II", "world in a square II"}}, 4, 1, 0, 0, 1},
        {"August epicycloidal", "August epicycloidal", "", {{"August epicycloidal", "August epicycloidal"}, {"August", "August"}}, 7, 1, 0, 0, 1},
        {"Peirce quincuncial", "Peirce quincuncial", "", {{"Peirce quincuncial", "Peirce quincuncial"}, {"quincuncial", "quincuncial"}}, 4, 0, 90, 0, 1},
        {"Guyou", "Guyou", "", {{"Guyou", "Guyou"}}, 4, 1, 0, 0, 1},
        {"Eisenlohr", "Eisenlohr", "", {{"Eisenlohr", "Eisenlohr"}}, 7, 1, 0, 0, 1},
        {"masque", "masque", "", {{"masque", "masque"}}, 4, 1, 0, 0, 1},
        {"conformal world in an ellipse", "elliptic conformal", "", {{"conformal world in an ellipse", "elliptic conformal"}}, 4, 1, 0, 0, 1},
        {"Lagrange", "Lagrange", "", {{"Lagrange", "Lagrange"}}, 4, 1, 0, 0, 1},
        {"oblated Lagrange", "oblated Lagrange", "", {{"oblated Lagrange", "obated Lagrange"}}, 4, 1, 0, 0, 1},
        {"GS50", "GS50", "", {{"GS50", "GS50"}}, 4, 5, 45, -120, 4},
    };
    for (const Row& row : rows) {
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(row.name));
        EXPECT_EQ(descriptor->GetName().s, row.name);
        EXPECT_EQ(descriptor->GetShortName().s, row.shortName);
        EXPECT_EQ(descriptor->GetGroupName().s, row.group);
        ASSERT_EQ(descriptor->GetAspectList()->Count(), static_cast<std::uint64_t>(row.aspects)) << row.name;
        for (int a = 0; a < row.aspects; ++a) {
            const auto factory = descriptor->GetAspectList()->At(a);
            EXPECT_EQ(factory->GetProperties(), row.properties) << row.name;
            EXPECT_EQ(factory->GetAspect()->GetKind(), row.aspectKind) << row.name;
            EXPECT_NEAR(factory->GetDefaultCenter().GetLatitude(), row.centerLatitude * kDegree, 1e-15) << row.name;
            EXPECT_NEAR(factory->GetDefaultCenter().GetLongitude(), row.centerLongitude * kDegree, 1e-15) << row.name;
            ASSERT_EQ(factory->MenuNameCount(), row.names.size()) << row.name;
            for (std::size_t i = 0; i < row.names.size(); ++i) {
                EXPECT_EQ(factory->MenuName(i).s, row.names[i].first);
                EXPECT_EQ(factory->FullName(i).s, row.names[i].second);
            }
        }
        for (const auto& [full, menu] : row.names) EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String(full)), descriptor) << full;
    }
    // The masque's factory carries the integer option 1; every other 0.
    for (const Row& row : rows)
        EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String(row.name))->GetAspectList()->At(0)->GetAspectCode(),
                  std::string(row.name) == "masque" ? 1 : 0)
            << row.name;
    // GS50's datums: the sphere, then Clarke 1866, GRS 1980 and WGS 84 held by the aspects.
    const auto gs50 = ProjectionManager::FindDescriptor(UTF8String("GS50"))->GetAspectList();
    EXPECT_EQ(gs50->At(0)->GetAspect()->GetAspectDatum()->GetKind(), AspectDatum::kSphere);
    for (int a = 1; a < 4; ++a) EXPECT_EQ(gs50->At(a)->GetAspect()->GetAspectDatum()->GetKind(), AspectDatum::kCustom);
}

struct Example {
    const char* name;
    Settings settings;
    double latitude, longitude;  // degrees
    double x, y;
    double tolerance;
};

TEST(ConformalWorld, WorkedExamples) {
    const double A = std::sqrt(2.0) * K;  // Adams hemisphere, Peirce
    const double A2 = 2 * A;              // Adams world II
    const Example examples[] = {
        {"Adams hemisphere in a square", {}, 0, 0, 0, 0, 1e-15},
        {"Adams hemisphere in a square", {}, 90, 0, 0, A, 1e-7},
        {"Adams hemisphere in a square", {}, -90, 0, 0, -A, 1e-7},
        {"Adams hemisphere in a square", {}, 0, 90, A, 0, 1e-7},
        {"Adams hemisphere in a square", {}, 0, -90, -A, 0, 1e-7},
        {"Adams hemisphere in a square", {}, 30, 40, 0.66617, 0.59937, 1e-5},
        {"Adams world in a square I", {}, 90, 123, 0, 2 * K, 0},
        {"Adams world in a square I", {}, -90, 123, 0, -2 * K, 0},
        {"Adams world in a square I", {}, 0, 180, 2 * K, 0, 1e-7},
        {"Adams world in a square I", {}, 0, -180, -2 * K, 0, 1e-7},
        {"Adams world in a square I", {}, 0, 90, 1.65204, 0, 1e-5},
        {"Adams world in a square I", {}, 30, 40, 0.69198, 0.56258, 1e-5},
        {"Adams world in a square II", {}, 90, 0, 0, A2, 1e-7},
        {"Adams world in a square II", {}, 0, 180, A2, 0, 1e-7},
        {"Adams world in a square II", {}, 0, -180, -A2, 0, 1e-7},
        {"Adams world in a square II", {}, 0, 90, 1.66179, 0, 1e-5},
        {"Adams world in a square II", {}, 30, 40, 0.69156, 0.56247, 1e-5},
        {"August epicycloidal", {}, 0, 0, 0, 0, 0},
        {"August epicycloidal", {}, 0, 90, 1.75161, 0, 1e-5},
        {"August epicycloidal", {}, 0, 180, 16.0 / 3, 0, 1e-15},
        {"August epicycloidal", {}, 90, 77, 0, 8.0 / 3, 1e-15},
        {"August epicycloidal", {}, 45, 45, 0.72754, 0.91706, 1e-5},
        {"Peirce quincuncial", {}, 90, 0, 0, 0, 1e-15},
        {"Peirce quincuncial", {}, 0, 0, 0, -A, 1e-7},
        {"Peirce quincuncial", {}, 0, 90, A, 0, 1e-7},
        {"Peirce quincuncial", {}, 0, 180, 0, A, 1e-7},
        {"Peirce quincuncial", {}, 0, -90, -A, 0, 1e-7},
        {"Peirce quincuncial", {}, 89.99, 0, 0, -0.000174533, 1e-9},
        {"Peirce quincuncial", {}, 30, 0, 0, -1.16817, 1e-5},
        {"Peirce quincuncial", {}, 30, 90, 1.16817, 0, 1e-5},
        {"Peirce quincuncial", {}, 30, 45, 0.80782, -0.80782, 1e-5},
        {"Peirce quincuncial", {}, -89.9999, 45, A, -A, 1e-5},
        {"Peirce quincuncial", {}, -89.9999, 135, A, A, 1e-5},
        {"Peirce quincuncial", {}, -89.9999, -45, -A, -A, 1e-5},
        {"Peirce quincuncial", {}, -89.9999, -135, -A, A, 1e-5},
        {"Guyou", {}, 0, 0, 0, 0, 1e-15},
        {"Guyou", {}, 0, 90, K, 0, 1e-7},
        {"Guyou", {}, 0, -90, -K, 0, 1e-7},
        {"Guyou", {}, 0, 180, 2 * K, 0, 1e-7},
        {"Guyou", {}, 0, -180, -2 * K, 0, 1e-7},
        {"Guyou", {}, 90, 10, K, K, 0},
        {"Guyou", {}, 90, -10, -K, K, 0},
        {"Guyou", {}, -90, 10, K, -K, 0},
        {"Guyou", {}, 30, 40, 0.99283, 0.64301, 1e-5},
        {"Guyou", {}, 30, -40, -0.99283, 0.64301, 1e-5},
        {"Guyou", {}, 60, 120, 2.18435, 1.20448, 1e-5},
        {"Eisenlohr", {}, 0, 0, 0, 0, 1e-15},
        {"Eisenlohr", {}, 0, 90, 1.78847, 0, 1e-5},
        {"Eisenlohr", {}, 0, 180, 6.21124, 0, 1e-5},
        {"Eisenlohr", {}, 90, 20, 0, 2.50158, 1e-5},
        {"Eisenlohr", {}, -90, 20, 0, -2.50158, 1e-5},
        {"Eisenlohr", {}, 45, 45, 0.71724, 0.92219, 1e-5},
        {"Eisenlohr", {}, 60, 180, 2.41934, 3.99162, 1e-5},
        {"Lagrange", {{"Parallel shown straight", 0}, {"Circular longitude pair", 180}}, 0, 0, 0, 0, 1e-15},
        {"Lagrange", {{"Parallel shown straight", 0}, {"Circular longitude pair", 180}}, 90, 0, 0, 4, 0},
        {"Lagrange", {{"Parallel shown straight", 0}, {"Circular longitude pair", 180}}, 0, 180, 4, 0, 1e-14},
        {"Lagrange", {{"Parallel shown straight", 0}, {"Circular longitude pair", 180}}, 0, -180, -4, 0, 1e-14},
        {"Lagrange", {}, 30, 60, 1.10457, 0, 1e-5},
        {"Lagrange", {}, 0, 0, 0, -0.541666, 1e-6},
        {"Lagrange", {}, 90, 0, 0, 8.0 / 3, 1e-15},
        {"Lagrange", {}, -90, 33, 0, -8.0 / 3, 1e-15},
        {"oblated Lagrange", {}, 0, 180, 4.473344, 0, 1e-6},
        {"oblated Lagrange", {}, 90, 0, 0, 3.526656, 1e-6},
        {"GS50", {}, 45, -120, 0, 0, 1e-15},
        {"GS50", {}, 45, -100, 0.241664, 0.029262, 1e-6},
        {"GS50", {}, 60, -150, -0.258775, 0.304453, 1e-6},
        {"GS50", {}, 30, -90, 0.446454, -0.179606, 1e-6},
    };
    for (Example e : examples) {
        e.tolerance = std::fmax(e.tolerance, 1e-15);
        const auto map = Make(e.name, e.settings);
        const Vector2 got = map->Forward({e.latitude * kDegree, e.longitude * kDegree, 0});
        EXPECT_NEAR(got.x, e.x, e.tolerance) << e.name << " at " << e.latitude << ", " << e.longitude;
        EXPECT_NEAR(got.y, e.y, e.tolerance) << e.name << " at " << e.latitude << ", " << e.longitude;
    }
}

TEST(ConformalWorld, NaNAndInfiniteInputHaveNoImage) {
    for (const char* name : kAll) {
        const auto map = Make(name);
        for (const Spherical p : {Spherical{kNaN, 0.1, 0}, Spherical{0.8, kNaN, 0}, Spherical{kInf, 0.1, 0}, Spherical{0.8, -kInf, 0}}) {
            const Vector2 v = map->Forward(p);
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << name;
            EXPECT_FALSE(map->IsForwardDefined(p)) << name;
        }
    }
}

// Every map's outline is one closed path, and its first curve starts where the map's corner or
// seam lies.
TEST(ConformalWorld, OutlinesAreClosedAndStartWhereListed) {
    struct Row {
        const char* name;
        double x, y;  // the first curve's start; NaN: the start is not fixed here
    };
    const double A = std::sqrt(2.0) * K;
    const Row rows[] = {
        {"Adams hemisphere in a square", -A, 0}, {"Adams world in a square I", -2 * K, -2 * K}, {"Adams world in a square II", -2 * A, 0},
        {"Peirce quincuncial", -A, -A},          {"Guyou", -2 * K, -K},                         {"August epicycloidal", 0, -8.0 / 3},
        {"Lagrange", 0, -8.0 / 3},               {"oblated Lagrange", kNaN, kNaN},              {"GS50", kNaN, kNaN},
        {"Eisenlohr", 0, -2.5015823309493244},
    };
    for (const Row& row : rows) {
        // The curves traced through the map hold it by reference: it must outlive them.
        const auto map = Make(row.name);
        const auto boundary = map->GetBoundary();
        ASSERT_TRUE(boundary) << row.name;
        ASSERT_EQ(boundary->size(), 1u) << row.name;
        const auto& path = *boundary->front();
        EXPECT_TRUE(path.IsClosed()) << row.name;
        if (row.x == row.x) {
            const Vector2 start = path.Begin()->Current()->Evaluate(0);
            EXPECT_NEAR(start.x, row.x, 1e-7) << row.name;
            EXPECT_NEAR(start.y, row.y, 1e-7) << row.name;
        }
    }
}

TEST(ConformalWorld, AugustInverseGivesBackTheGlobe) {
    const auto map = Make("August epicycloidal");
    std::mt19937_64 random(47);
    std::uniform_real_distribution<double> unit(-1, 1);
    double worst = 0;
    for (int i = 0; i < 20000; ++i) {
        const Spherical p{std::asin(unit(random)), kPi * unit(random), 0};
        const Spherical back = map->Inverse(map->Forward(p));
        worst = std::fmax(worst, AngularError(back, p));
    }
    EXPECT_LE(worst, 1e-12);
    // The rim (the meridians +-180), the equator's ends and the poles come back too: rounding can
    // put the rim's root a few units of roundoff outside the disc.
    for (double phi : {-89.0, -45.0, -1e-9, 0.0, 30.0, 89.999}) {
        for (double lambda : {-180.0, 180.0, 179.9999999}) {
            const Spherical p{phi * kDegree, lambda * kDegree, 0};
            const Spherical back = map->Inverse(map->Forward(p));
            EXPECT_LE(AngularError(back, p), 1e-9) << phi << ", " << lambda;
        }
    }
    EXPECT_NEAR(map->Inverse({0, 8.0 / 3}).latitude, kHalfPi, 1e-12);
    EXPECT_NEAR(map->Inverse({0, -8.0 / 3}).latitude, -kHalfPi, 1e-12);
    // Outside the epicycloid: no point.
    for (const Vector2 v : {Vector2(6, 0), Vector2(0, 3), Vector2(4, 3), Vector2(kNaN, 0), Vector2(kInf, 1)})
        EXPECT_TRUE(std::isnan(map->Inverse(v).latitude)) << v;
}

// The maps without a closed inverse invert numerically through the full projection a map builds.
TEST(ConformalWorld, NumericInversesGiveBackTheGlobe) {
    const char* const names[] = {"Adams world in a square I", "Adams world in a square II", "Peirce quincuncial", "Guyou",
                                 "Lagrange", "oblated Lagrange"};
    for (const char* name : names) {
        const auto factory = FactoryOf(name);
        const auto full = Full(name, factory->GetDefaultCenter(), factory->GetDefaultValues());
        ASSERT_TRUE(full) << name;
        std::mt19937_64 random(45);
        std::uniform_real_distribution<double> unit(-1, 1);
        double worst = 0;
        for (int i = 0; i < 300; ++i) {
            // Away from the poles and the seams, where several points share an image.
            const Spherical p{std::asin(0.98 * unit(random)), 0.98 * kPi * unit(random), 0};
            const Spherical back = full->Inverse(full->Forward(p));
            worst = std::fmax(worst, back.latitude == back.latitude ? AngularError(back, p) : 1.0);
        }
        EXPECT_LE(worst, 1e-9) << name;
    }
}

TEST(ConformalWorld, LagrangePairFilter) {
    const LagrangeMeridianFilter filter;
    struct Case {
        double value;
        bool valid;
        double stored;
    };
    for (const Case c : {Case{180, true, 180}, Case{0.5, true, 0.5}, Case{90, true, 90}, Case{0, false, 180}, Case{-10, false, 180},
                         Case{180.0001, false, 180}, Case{kNaN, false, 180}}) {
        lum::Degrees stored(-1);
        EXPECT_EQ(filter.Filter(lum::Degrees(c.value), stored), c.valid) << c.value;
        EXPECT_EQ(filter.IsValid(lum::Degrees(c.value)), c.valid) << c.value;
        EXPECT_EQ(stored.ToScalar(), c.stored) << c.value;
    }
}

TEST(ConformalWorld, OblatedLagrangeBendsItsInnerMap) {
    // With a = 1 and no higher terms it is its inner Lagrange map, whatever the scaling.
    const Settings inner = {{"Parallel shown straight", 10}, {"Circular longitude pair", 150}};
    const auto lagrange = Make("Lagrange", inner);
    for (double t : {0.5, 0.86, 2.0}) {
        Settings plain = inner;
        plain.insert(plain.end(), {{"Scaling", t}, {"a", 1}, {"b", 0}, {"c", 0}, {"d", 0}});
        const auto oblated = Make("oblated Lagrange", plain);
        for (const Spherical p : {Spherical{0.3, 1.1, 0}, Spherical{-1.2, -2.9, 0}, Spherical{0, 3.14, 0}}) {
            const Vector2 a = oblated->Forward(p), b = lagrange->Forward(p);
            EXPECT_NEAR(a.x, b.x, 1e-14);
            EXPECT_NEAR(a.y, b.y, 1e-14);
        }
    }
    // A scaling of 0 (which the plain real filter lets pass) leaves no image.
    const Vector2 none = Make("oblated Lagrange", {{"Scaling", 0}})->Forward({0.3, 0.4, 0});
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y));
}

TEST(ConformalWorld, GS50CoversItsQuadrangleOnly) {
    for (int aspect = 0; aspect < 4; ++aspect) {
        const auto factory = FactoryOf("GS50", aspect);
        const auto datum = factory->GetAspect()->GetAspectDatum()->GetKind() == AspectDatum::kCustom
                               ? std::dynamic_pointer_cast<const CustomAspectDatum>(factory->GetAspect()->GetAspectDatum())->GetDatum()
                               : Sphere();
        const auto map = Make("GS50", {}, aspect, datum);
        const Vector2 centre = map->Forward({45 * kDegree, -120 * kDegree, 0});
        EXPECT_NEAR(centre.x, 0, 1e-15);
        EXPECT_NEAR(centre.y, 0, 1e-15);
        for (const auto& [lat, lon] : {std::pair{16.0, -100.0}, {45.0, -63.0}, {45.0, 0.0}, {77.0, -150.0}, {45.0, 178.0}}) {
            EXPECT_TRUE(std::isnan(map->Forward({lat * kDegree, lon * kDegree, 0}).x)) << lat << ", " << lon;
            EXPECT_FALSE(map->IsForwardDefined({lat * kDegree, lon * kDegree, 0}));
        }
        for (const auto& [lat, lon] : {std::pair{17.0, -64.0}, {76.0, 179.0}, {40.0, 179.5}})
            EXPECT_TRUE(map->IsForwardDefined({lat * kDegree, lon * kDegree, 0})) << lat << ", " << lon;
        EXPECT_TRUE(map->GetBoundary()->front()->IsClosed());
    }
}

TEST(ConformalWorld, GuyouInverseDomainIsItsRectangle) {
    const auto guyou = Make("Guyou");
    const double K = ConformalWorldFamily::SquareModulus().K;  // the map's own, to the last bit
    EXPECT_TRUE(guyou->IsInverseDefined({2 * K, K}));
    EXPECT_TRUE(guyou->IsInverseDefined({-2 * K, -K}));
    EXPECT_FALSE(guyou->IsInverseDefined({2 * K + 1e-9, 0}));
    EXPECT_FALSE(guyou->IsInverseDefined({0, K + 1e-9}));
    EXPECT_FALSE(guyou->IsInverseDefined({kNaN, 0}));
}

TEST(ConformalWorld, AdamsHemisphereShowsOneHemisphere) {
    const auto map = Make("Adams hemisphere in a square");
    EXPECT_FALSE(map->IsForwardDefined({0.2, 179.9 * kDegree, 0}));
    EXPECT_TRUE(std::isnan(map->Forward({0.2, 179.9 * kDegree, 0}).x));
    EXPECT_TRUE(map->IsForwardDefined({0.2, 270 * kDegree, 0}));
    const Vector2 wrapped = map->Forward({0.2, 270 * kDegree, 0}), west = map->Forward({0.2, -90 * kDegree, 0});
    EXPECT_NEAR(wrapped.x, west.x, 1e-13);
    EXPECT_NEAR(wrapped.y, west.y, 1e-13);
    EXPECT_FALSE(map->IsForwardDefined({0.2, kNaN, 0}));
}

}  // namespace

namespace {

using namespace AzimuthalTest;

// The Lagrange map's own inverse, over several straight parallels and circular pairs of 90
// degrees or more (with less the map overlaps itself, n > 1, and no inverse is one-to-one): random
// points come back within 1e-12 rad, the poles too; points off the map have none.
TEST(ConformalWorld, LagrangeInverseGivesBackTheGlobe) {
    for (const auto& [phi1, pair] : {std::pair{30.0, 120.0}, {0.0, 180.0}, {-20.0, 150.0}, {60.0, 90.0}, {10.0, 100.0}}) {
        const auto map = Make("Lagrange", {{"Parallel shown straight", phi1}, {"Circular longitude pair", pair}});
        EXPECT_TRUE(map->InvertsDirectly());
        std::mt19937_64 random(43);
        std::uniform_real_distribution<double> unit(-1, 1);
        double worst = 0;
        for (int i = 0; i < 5000; ++i) {
            const Spherical p{std::asin(unit(random)), kPi * unit(random), 0};
            const Spherical back = map->Inverse(map->Forward(p));
            worst = std::fmax(worst, back.latitude == back.latitude ? AngularError(back, p) : 1.0);
        }
        EXPECT_LE(worst, 1e-12) << phi1 << ", " << pair;
        for (double pole : {kHalfPi, -kHalfPi}) EXPECT_NEAR(map->Inverse(map->Forward({pole, 0.3, 0})).latitude, pole, 1e-12);
    }
    // Within 1e-8 of a pole sin phi rounds to +-1: a forward through it put such points on the
    // pole itself, 1e-8 rad from where they came from.
    for (const auto& [phi1, pair] : {std::pair{0.0, 180.0}, {30.0, 120.0}, {-20.0, 150.0}}) {
        const auto near = Make("Lagrange", {{"Parallel shown straight", phi1}, {"Circular longitude pair", pair}});
        for (double gap : {1e-8, 3e-9, 1e-10}) {
            for (double pole : {kHalfPi - gap, -kHalfPi + gap}) {
                const Spherical p{pole, 0.4, 0};
                const Spherical back = near->Inverse(near->Forward(p));
                EXPECT_LE(AngularError(back, p), 1e-15 + 1e-7 * gap) << pole << " " << phi1;
            }
        }
    }
    const auto map = Make("Lagrange", {{"Parallel shown straight", 0}, {"Circular longitude pair", 90}});
    // With the pair at 90 degrees the meridians +-180 lie on the circle's other side, past
    // which no point of the globe is drawn.
    const Vector2 rim = map->Forward({0, kPi, 0});
    EXPECT_TRUE(std::isnan(map->Inverse({rim.x * 1.5, rim.y - 1}).latitude));
    EXPECT_TRUE(std::isnan(map->Inverse({kNaN, 0}).latitude));
    EXPECT_TRUE(std::isnan(map->Inverse({kInf, 0}).latitude));
}

}  // namespace

namespace {

using namespace AzimuthalTest;

TEST(ConformalWorld, AugustAnalyzerInClosedForm) {
    const auto map = Make("August epicycloidal");
    const auto analyzer = map->GetAnalyzer();
    ASSERT_TRUE(dynamic_cast<const AugustAnalyzer*>(analyzer.get()));
    const Spherical p{10 * kDegree, 20 * kDegree, 0};
    EXPECT_NEAR(analyzer->XPhiImpl(p), -0.0157520, 1e-7);
    EXPECT_NEAR(analyzer->XLambdaImpl(p), 1.0113213, 1e-7);
    EXPECT_NEAR(analyzer->YPhiImpl(p), 1.0269225, 1e-7);
    EXPECT_NEAR(analyzer->YLambdaImpl(p), 0.0155127, 1e-7);
    EXPECT_NEAR(analyzer->ScaleHSquared(p), 1.0548180, 1e-7);
    EXPECT_EQ(analyzer->ScaleKSquared(p), analyzer->ScaleHSquared(p));
    EXPECT_EQ(analyzer->ArealScale(p), analyzer->ScaleHSquared(p));
    EXPECT_NEAR(analyzer->ArealIsocol(p), 2.16410, 1e-5);
    ProjectionAnalyzer generic(*map, 0);
    for (const Spherical q : {Spherical{0.5, -1.2, 0}, Spherical{-1.1, 2.8, 0}, Spherical{0.2, 0.3, 0}})
        EXPECT_NEAR(analyzer->ArealIsocol(q), generic.ArealIsocol(q), 1e-6);
    // On the equator x_phi and y_lambda are exactly 0.
    const Spherical equator{0, 1.1, 0};
    EXPECT_EQ(analyzer->XPhiImpl(equator), 0);
    EXPECT_EQ(analyzer->YLambdaImpl(equator), 0);
    // The closed forms against the map's own central differences over the globe.
    const auto clone = analyzer->Clone();
    for (double phi = -80; phi <= 80; phi += 20)
        for (double lambda = -170; lambda <= 170; lambda += 34) {
            const Spherical q{phi * kDegree, lambda * kDegree, 0};
            const double d = 1e-6;
            const Vector2 a = map->Forward({q.latitude + d, q.longitude, 0}), b = map->Forward({q.latitude - d, q.longitude, 0});
            const Vector2 c = map->Forward({q.latitude, q.longitude + d, 0}), e = map->Forward({q.latitude, q.longitude - d, 0});
            const auto partials = clone->Partials(q);
            EXPECT_NEAR(partials.phi.x, (a.x - b.x) / (2 * d), 1e-8) << phi << ", " << lambda;
            EXPECT_NEAR(partials.phi.y, (a.y - b.y) / (2 * d), 1e-8) << phi << ", " << lambda;
            EXPECT_NEAR(partials.lambda.x, (c.x - e.x) / (2 * d), 1e-8) << phi << ", " << lambda;
            EXPECT_NEAR(partials.lambda.y, (c.y - e.y) / (2 * d), 1e-8) << phi << ", " << lambda;
        }
}

}  // namespace

namespace {

using namespace AzimuthalTest;

TEST(ConformalWorld, EisenlohrInverseAnalyzerAndOutline) {
    const auto map = Make("Eisenlohr");
    std::mt19937_64 random(46);
    std::uniform_real_distribution<double> unit(-1, 1);
    double worst = 0;
    for (int i = 0; i < 20000; ++i) {
        const Spherical p{std::asin(unit(random)), kPi * unit(random), 0};
        const Spherical back = map->Inverse(map->Forward(p));
        worst = std::fmax(worst, back.latitude == back.latitude ? AngularError(back, p) : 1.0);
    }
    EXPECT_LE(worst, 1e-9);
    // Next to the outline and the poles.
    for (double phi : {-89.9, -60.0, -10.0, 10.0, 45.0, 89.0})
        for (double lambda : {-179.99, -179.0, 179.0, 179.99}) {
            const Spherical p{phi * kDegree, lambda * kDegree, 0};
            EXPECT_LE(AngularError(map->Inverse(map->Forward(p)), p), 1e-9) << phi << ", " << lambda;
        }
    // On the rim itself (the meridians +-180 drawn as the outline), every tenth of a degree: the
    // images of (37, 180) and of the tips were once refused.
    int missed = 0;
    for (int tenth = -899; tenth <= 899; ++tenth)
        for (double lambda : {-kPi, kPi}) {
            const Spherical p{tenth * 0.1 * kDegree, lambda, 0};
            const Spherical back = map->Inverse(map->Forward(p));
            const bool ok = AngularError(back, p) <= 1e-9;
            missed += !ok;
            if (!ok && missed < 10) ADD_FAILURE() << tenth * 0.1 << ", " << lambda / kDegree << " -> " << back.latitude / kDegree << ", " << back.longitude / kDegree;
        }
    EXPECT_EQ(missed, 0);
    for (const Vector2 v : {Vector2(6.3, 0), Vector2(0, 2.6), Vector2(kNaN, 0), Vector2(kInf, 0)})
        EXPECT_TRUE(std::isnan(map->Inverse(v).latitude)) << v;

    const auto analyzer = map->GetAnalyzer();
    const Spherical p{10 * kDegree, 20 * kDegree, 0};
    EXPECT_NEAR(analyzer->XPhiImpl(p), -0.0185084, 1e-7);
    EXPECT_NEAR(analyzer->XLambdaImpl(p), 1.0132468, 1e-7);
    EXPECT_NEAR(analyzer->YPhiImpl(p), 1.0288778, 1e-7);
    EXPECT_NEAR(analyzer->YLambdaImpl(p), 0.0182272, 1e-7);
    const auto* eisenlohr = dynamic_cast<EisenlohrAnalyzer*>(analyzer.get());
    ASSERT_TRUE(eisenlohr);
    const Vector2 slopes = eisenlohr->ScaleSlopes(p);
    EXPECT_NEAR(slopes.x, 0.127189, 1e-6);
    EXPECT_NEAR(-slopes.y, -0.105304, 1e-6);
    EXPECT_NEAR(analyzer->ArealIsocol(p), 2.26987, 1e-5);
    // The same as the generic analyzer's numeric one.
    ProjectionAnalyzer generic(*map, 0);
    EXPECT_NEAR(analyzer->ArealIsocol({0.5, -1.2, 0}), generic.ArealIsocol({0.5, -1.2, 0}), 1e-6);
    EXPECT_NEAR(analyzer->ScaleHSquared({0, 0, 0}), 1, 1e-15);
    EXPECT_NEAR(analyzer->ScaleHSquared({kHalfPi, 0.3, 0}), 33.97056274847714, 1e-13);
    EXPECT_NEAR(analyzer->ScaleHSquared({0.3, kPi, 0}), 33.97056274847714, 1e-13);

    // The outline: the western half from the south pole's image through (-F W, 0) to the north
    // pole's, the eastern half back; one closed path.
    const auto boundary = map->GetBoundary();
    ASSERT_EQ(boundary->size(), 1u);
    EXPECT_TRUE(boundary->front()->IsClosed());
    auto it = boundary->front()->Begin();
    const auto west = it->Current();
    it->Next();
    const auto east = it->Current();
    const double pole = 2.5015823309493244, half = 6.211237930999466;
    EXPECT_NEAR(west->Evaluate(0).y, -pole, 1e-12);
    EXPECT_NEAR(west->Evaluate(0.5).x, -half, 1e-12);
    EXPECT_NEAR(west->Evaluate(1).y, pole, 1e-12);
    EXPECT_NEAR(east->Evaluate(0).y, pole, 1e-12);
    EXPECT_NEAR(east->Evaluate(0.5).x, half, 1e-12);
    EXPECT_NEAR(east->Evaluate(1).y, -pole, 1e-12);
    EXPECT_NEAR(east->Evaluate(1).x, 0, 1e-15);
}

}  // namespace

namespace {

using namespace AzimuthalTest;

const char* const kEllipse = "conformal world in an ellipse";
const char* const kModular = "Modular angle 0° << ß << 90°";

// The published sample values carry the published scale factor E, which its three-point slope
// took from a forward that lost 3e-5 of its digits at the sample's 1e-5 rad: ours is 2.6e-5
// smaller, and makes the scale at the centre 1 to 1e-9.
TEST(ConformalWorld, EllipticConformalWorkedExamples) {
    const auto map = Make(kEllipse);
    EXPECT_NEAR(map->Forward({0, 1e-6, 0}).x / 1e-6, 1, 1e-9);
    EXPECT_NEAR(map->Forward({1e-6, 0, 0}).y / 1e-6, 1, 1e-9);
    struct Point {
        double latitude, longitude, x, y;
    };
    for (const Point p : {Point{0, 0, 0, 0}, Point{0, 1, 0.0174539, 0}, Point{0, 180, 6.60082, 0}, Point{90, 0, 0, 3.30041},
                          Point{30, 40, 0.68638, 0.57242}}) {
        const Vector2 v = map->Forward({p.latitude * kDegree, p.longitude * kDegree, 0});
        EXPECT_NEAR(v.x, p.x, 1e-5 + 3e-5 * std::fabs(p.x)) << p.latitude << ", " << p.longitude;
        EXPECT_NEAR(v.y, p.y, 1e-5 + 3e-5 * std::fabs(p.y)) << p.latitude << ", " << p.longitude;
    }
    // The default angle's ellipse has axes 2:1 (to the 2e-6 that the angle's whole seconds
    // allow); the meridians +-180 lie on it, to their last digits up to the poles (where the
    // integral of the first kind nears its complete value).
    const double a = map->Forward({0, kPi, 0}).x, b = map->Forward({kHalfPi, 0, 0}).y;
    EXPECT_NEAR(a / b, 2, 3e-6);
    std::vector<double> latitudes = {-90, -89.999, -89.9, 89.9, 89.999, 90};
    for (double phi = -85; phi <= 85; phi += 5) latitudes.push_back(phi);
    for (double phi : latitudes)
        for (double lambda : {-kPi, kPi}) {
            const Vector2 v = map->Forward({phi * kDegree, lambda, 0});
            EXPECT_NEAR(v.x * v.x / (a * a) + v.y * v.y / (b * b), 1, 1e-13) << phi;
        }
    const auto wide = Make(kEllipse, {{kModular, 45}});
    EXPECT_NEAR(wide->Forward({0, kPi, 0}).x, 5.25897, 1e-5 + 3e-5 * 5.25897);
    EXPECT_NEAR(wide->Forward({kHalfPi, 0, 0}).y, 3.44880, 1e-5 + 3e-5 * 3.44880);
}

// The ellipse's axis ratio is coth(pi K' / 4K), K and K' the complete integrals for the moduli
// cos theta and sin theta (the meridian +-180 is the curve on which the integral of the first
// kind reaches K'): mpmath's values at 30 digits. It is 2 at theta = 23.895769248508857 degrees,
// 23 53'44.77"; the default, 23 53'45" in whole seconds, lies 0.23" above and gives 1.999998 (2.03e-6
// short, 1.01e-6 relative).
TEST(ConformalWorld, EllipticConformalAxisRatio) {
    struct Case {
        double theta, ratio;
    };
    for (const Case c : {Case{5, 3.2067697438414803}, Case{23.895833333333332, 1.9999979719726965}, Case{23.895769248508857, 2},
                         Case{45, 1.524868618822064}, Case{70, 1.1934012905228615}, Case{85, 1.0446353744513846}}) {
        const auto map = Make(kEllipse, {{kModular, c.theta}});
        const double ratio = map->Forward({0, kPi, 0}).x / map->Forward({kHalfPi, 0, 0}).y;
        EXPECT_NEAR(ratio, c.ratio, 2e-13 * c.ratio) << c.theta;
    }
    const auto map = Make(kEllipse);
    const double b = map->Forward({kHalfPi, 0, 0}).y;
    EXPECT_NEAR(map->Forward({0, kPi, 0}).x / b, 1.9999979719726965, 4e-13);
    // Both poles at every longitude, the meridians +-180 included, lie at the ends of the minor axis.
    for (double lambda : {-kPi, -3.0, -1.0, 0.0, 2.0, kPi}) {
        const Vector2 north = map->Forward({kHalfPi, lambda, 0}), south = map->Forward({-kHalfPi, lambda, 0});
        EXPECT_NEAR(north.x, 0, 1e-15) << lambda;
        EXPECT_NEAR(north.y, b, 1e-14) << lambda;
        EXPECT_NEAR(south.x, 0, 1e-15) << lambda;
        EXPECT_NEAR(south.y, -b, 1e-14) << lambda;
    }
}

TEST(ConformalWorld, EllipticModularFilterRange) {
    const EllipticModularFilter filter;
    struct Case {
        double value;
        bool valid;
        double stored;
    };
    for (const Case c : {Case{0.5, true, 0.5}, Case{89.8, true, 89.8}, Case{45, true, 45}, Case{0.49, false, 23.895833333333332},
                         Case{89.81, false, 23.895833333333332}, Case{90, false, 23.895833333333332},
                         Case{kNaN, false, 23.895833333333332}}) {
        lum::Degrees stored(-1);
        EXPECT_EQ(filter.Filter(lum::Degrees(c.value), stored), c.valid) << c.value;
        EXPECT_EQ(stored.ToScalar(), c.stored) << c.value;
    }
    // An angle set without the filter is filtered again when the map is made.
    const auto setAside = Make(kEllipse, {{kModular, 95}});
    const auto standard = Make(kEllipse);
    EXPECT_EQ(setAside->Forward({0.3, 0.7, 0}).x, standard->Forward({0.3, 0.7, 0}).x);
}

}  // namespace

namespace {

using namespace AzimuthalTest;

TEST(ConformalWorld, MasqueStagesAndOutline) {
    const auto map = Make("masque");
    // (0, 0) is the intermediate sphere's north pole and both poles its south pole (r infinite);
    // the turn that carries (0, 0) onto the pole carries those two onto the August map's
    // equator's end and its centre.
    const Vector2 centre = map->Forward({0, 0, 0});
    EXPECT_NEAR(centre.x, 16.0 / 3, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
    for (double pole : {kHalfPi, -kHalfPi}) {
        const Vector2 v = map->Forward({pole, 0.4, 0});
        EXPECT_NEAR(v.x, 0, 1e-9);
        EXPECT_NEAR(v.y, 0, 1e-9);
    }
    // The outline: the inset globe and the slit, two closed paths.
    const auto boundary = map->GetBoundary();
    ASSERT_EQ(boundary->size(), 2u);
    for (const auto& path : *boundary) EXPECT_TRUE(path->IsClosed());
}

}  // namespace

namespace {

// The square maps' integral of the first kind, a Fourier series for the one modulus 1/sqrt 2,
// against the numerics layer's general integral over its whole range, the ends included.
TEST(ConformalWorld, LemniscaticSeriesIsTheIntegral) {
    const ConformalWorldFamily::SquareModulus m;
    double worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const double a = lum::kHalfPi * i / 20000;
        worst = std::fmax(worst, std::fabs(m.F(a) - EllipticIntegrals::F(m.moduli, a)));
    }
    EXPECT_LE(worst, 1e-15);
    EXPECT_NEAR(m.F(lum::kHalfPi), m.K, 4e-16);
    EXPECT_EQ(m.F(0.0), 0);
    std::printf("lemniscatic series: worst %.1e over 40001 amplitudes\n", worst);
}

}  // namespace

namespace {

using namespace AzimuthalTest;

// Points at which the numeric inverse once stopped short or gave NaN: next to a pole that the map
// draws as a vertex or a corner (the chart's Newton steps crossed the pole back and forth), next
// to the seam and next to a meridian that the map draws on the rim of its square (the steps
// overshot onto the far side, drawn at the other end of the map).
TEST(ConformalWorld, NumericInversesAtPolesAndRims) {
    const struct {
        const char* name;
        double latitude, longitude;  // radians
        double bar = 1e-12;          // the round trip's bar, rad
    } rows[] = {
        {"Adams hemisphere in a square", kHalfPi - 1e-8, 0},   // was 1.6e-10 off
        {"Adams world in a square I", kHalfPi - 1e-8, 0},      // was NaN
        {"Adams world in a square II", kHalfPi - 1e-8, kPi - 1e-9},  // was 1.9e-10 off
        {"Guyou", -0.7, -kPi + 1e-9},                          // was 1.4e-6 off
        {"Guyou", 1.2, 0},                                     // was 1.7e-6 off
        {"oblated Lagrange", kHalfPi - 1e-8, 0},               // was NaN
        // The chart's steps end on the pole itself, 1e-8 rad off: the isometric steps start
        // next to it.
        {"Adams world in a square I", kHalfPi - 1e-8, 1},
        {"oblated Lagrange", kHalfPi - 1e-8, -0.5},
        // The south pole at a corner: the longitude's differences of 1e-7 rad moved the image
        // by its rounding alone; was 1.7e-11 off.
        {"Peirce quincuncial", -kHalfPi + 1e-8, -kPi + 1e-9},
        // Next to a pole on the rim (the chart's steps crossed it, the isometric ones crossed the
        // seam): both were NaN. The ellipse's rim there leaves 7.6e-10 rad undetermined by the
        // image's rounding.
        {"masque", kHalfPi - 1e-4, kPi - 1e-9},
        {"conformal world in an ellipse", kHalfPi - 1e-4, -kPi + 1e-9, 1e-9},
    };
    for (const auto& row : rows) {
        const auto factory = FactoryOf(row.name);
        const auto full = Full(row.name, factory->GetDefaultCenter(), factory->GetDefaultValues());
        const Spherical p{row.latitude, row.longitude, 0};
        const Spherical back = full->Inverse(full->Forward(p));
        EXPECT_LE(back.latitude == back.latitude ? AngularError(back, p) : 1.0, row.bar) << row.name << " at " << p.latitude << ", " << p.longitude;
    }
}

}  // namespace
