// The isoperimetric maps by their worked examples: the cordiform net's true lengths and fixed
// points, its mirror symmetry and cut; the pseudoazimuthal's disc; catalogue entries, round trips
// and outlines.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "catalogue/factories/Aspect.h"
#include "projections/isoperimetric/Isoperimetric.h"

#include <gtest/gtest.h>

#include <random>
#include <typeinfo>

namespace IsoperimetricTestFile {
namespace {

using namespace AzimuthalTest;

double Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(Isoperimetric, CatalogueEntries) {
    const struct {
        const char* name;
        std::int32_t kind;
        const std::type_info& aspectClass;
        ProjectionCenter centre;
    } entries[] = {{"isoperimetric cordiform", 1, typeid(IsoperimetricEquatorial), {0, 0, 0}},
                   {"isoperimetric pseudoazimuthal", 0, typeid(IsoperimetricAzimuthal), {kHalfPi, 0, 0}}};
    for (const auto& e : entries) {
        const auto factory = FactoryOf(e.name);
        EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String(e.name))->GetShortName(), UTF8String("isoperimetric"));
        EXPECT_EQ(factory->GetAspect()->GetKind(), e.kind);
        EXPECT_EQ(factory->GetProperties(), 0);
        EXPECT_EQ(factory->GetDefaultValues()->Count(), 0u);
        EXPECT_TRUE(factory->GetDefaultCenter().Equals(e.centre));
        EXPECT_EQ(typeid(*Make(e.name)), e.aspectClass);
    }
}

TEST(Isoperimetric, CordiformNetKeepsItsLengths) {
    const auto& net = IsoperimetricFamily::Cordiform::Net();
    const auto at = [&net](int row, int column) { return net[column * 91 + row]; };
    const double step = kPi / 180;
    // Every parallel and meridian step of one degree at its true length.
    double worst = 0;
    for (int column = 1; column <= 180; ++column) {
        for (int row = 0; row < 90; ++row) {
            worst = std::fmax(worst, std::fabs(Distance(at(row, column), at(row, column - 1)) - std::cos(row * step) * step));
            worst = std::fmax(worst, std::fabs(Distance(at(row, column), at(row + 1, column)) - step));
        }
    }
    EXPECT_LT(worst, 1e-14);
    EXPECT_NEAR(at(0, 180).x, 0.91595, 1e-5);
    EXPECT_NEAR(at(0, 180).y, 2.31386, 1e-5);
    EXPECT_NEAR(at(0, 90).x, 1.20676, 1e-5);
    EXPECT_NEAR(at(0, 90).y, 0.84875, 1e-5);
}

TEST(Isoperimetric, CordiformFixedPointsSymmetryAndCut) {
    const auto p = Make("isoperimetric cordiform");
    EXPECT_LT(Distance(p->Forward({0, 0, 0}), {0, 0}), 1e-15);
    for (int degrees = 0; degrees <= 90; degrees += 7) EXPECT_LT(Distance(p->Forward({degrees * kDegree, 0, 0}), {0, degrees * kDegree}), 1e-14);
    for (double lambda : {-3.0, 0.4, 2.2}) EXPECT_LT(Distance(p->Forward({kHalfPi, lambda, 0}), {0, kHalfPi}), 1e-14);
    const Vector2 east = p->Forward({0, kHalfPi, 0}), west = p->Forward({0, -kHalfPi, 0});
    EXPECT_NEAR(east.x, 1.20676, 1e-5);
    EXPECT_NEAR(east.y, 0.84875, 1e-5);
    EXPECT_EQ(west.x, -east.x);
    EXPECT_EQ(west.y, east.y);
    const Vector2 north = p->Forward({30 * kDegree, 60 * kDegree, 0}), south = p->Forward({-30 * kDegree, 60 * kDegree, 0});
    EXPECT_EQ(south.x, north.x);
    EXPECT_EQ(south.y, -north.y);
    // Both pi and -pi are the western edge.
    EXPECT_LT(p->Forward({0.5, kPi, 0}).x, 0);
    EXPECT_EQ(p->Forward({0.5, kPi, 0}), p->Forward({0.5, -kPi, 0}));
}

// One place of the globe at one point of the map: the Jacobian of the cordiform's quarter keeps
// its sign over a fine grid of the bands next to the equator (east of 119 degrees the curve across
// rows 0 to 4 folded below 0.21 degrees) and next to the pole (the meridians next to 180 degrees
// crossed the central line), and the quarter's x stays non-negative there.
TEST(Isoperimetric, CordiformDoesNotFold) {
    const IsoperimetricFamily::Cordiform quarter;
    const auto jacobian = [&quarter](double m, double e) {
        const double h = 1e-6;
        const Vector2 a = quarter.Quarter(m + h, e), b = quarter.Quarter(m - h, e);
        const Vector2 c = quarter.Quarter(m, e + h), d = quarter.Quarter(m, e - h);
        return ((a.x - b.x) * (c.y - d.y) - (a.y - b.y) * (c.x - d.x)) / (4 * h * h);
    };
    int folded = 0, west = 0;
    for (double m = 0.0005; m < 3; m += 0.01)
        for (double e = 100.05; e < 180; e += 0.3) folded += jacobian(m, e) >= 0;
    for (double m = 87.0005; m < 90; m += 0.01) {
        for (double e = 170.05; e < 180; e += 0.1) folded += jacobian(m, e) >= 0;
        for (double e : {179.99, 179.999, 180.0}) west += quarter.Quarter(m, e).x < 0;
    }
    EXPECT_EQ(folded, 0);
    EXPECT_EQ(west, 0);
    // Straight across the bands, the curve meets the net's nodes and the curved rows.
    EXPECT_EQ(quarter.Quarter(0, 150).x, IsoperimetricFamily::Cordiform::Net()[150 * 91].x);
    EXPECT_LT(Distance(quarter.Quarter(1 - 1e-12, 77.3), quarter.Quarter(1, 77.3)), 1e-11);
    EXPECT_LT(Distance(quarter.Quarter(89 + 1e-12, 177.3), quarter.Quarter(89, 177.3)), 1e-11);
}

TEST(Isoperimetric, PseudoazimuthalDisc) {
    const auto p = Make("isoperimetric pseudoazimuthal");
    EXPECT_LT(Distance(p->Forward({0, 0, 0}), {1, 0}), 1e-15);
    EXPECT_LT(Distance(p->Forward({kPi / 4, 0, 0}), {0.5, -0.5}), 1e-15);
    EXPECT_LT(Distance(p->Forward({kHalfPi, 1.0, 0}), {0, 0}), 1e-15);
    for (double lambda : {-2.0, 0.3, 3.0}) EXPECT_NEAR(std::hypot(p->Forward({0, lambda, 0}).x, p->Forward({0, lambda, 0}).y), 1, 1e-15);
    EXPECT_FALSE(p->IsForwardDefined({-1e-9, 0, 0}));
    // A turn to a map's centre rounds the rim's points some 1e-17 rad south: they are the rim's.
    EXPECT_TRUE(p->IsForwardDefined({-1e-16, 0.4, 0}));
    EXPECT_NEAR(std::hypot(p->Forward({-1e-16, 0.4, 0}).x, p->Forward({-1e-16, 0.4, 0}).y), 1, 1e-15);
    EXPECT_TRUE(p->Forward({-0.2, 0, 0}).x != p->Forward({-0.2, 0, 0}).x);
    EXPECT_TRUE(p->IsForwardDefined({0, 0, 0}));
}

TEST(Isoperimetric, RoundTripsAndOutlines) {
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> unit(-1, 1);
    const auto pseudo = Make("isoperimetric pseudoazimuthal");
    double worst = 0;
    for (int i = 0; i < 3000; ++i) {
        // Not next to the equator, where the radius cos(phi) stops growing.
        const Spherical q(0.01 + (unit(random) + 1) * 0.78, unit(random) * kPi, 0);
        worst = std::fmax(worst, AngularError(pseudo->Inverse(pseudo->Forward(q)), q));
    }
    EXPECT_LT(worst, 1e-12);
    // The cordiform solves its own forward: the bar holds over the whole sphere, on the cut along
    // the equator, at the corners and the seam, next to the poles (the framework's inverter alone
    // missed by up to 4e-3 rad, and the map folded within 0.2 degrees of the equator and next to
    // the poles, so that no inverse could).
    const auto cordiform = Make("isoperimetric cordiform");
    std::vector<Spherical> points;
    for (int i = 0; i < 3000; ++i) points.push_back({std::asin(unit(random)), unit(random) * kPi, 0});
    for (double lambda : {0.0, 1e-9, 0.5, 2.0, 2.1673, 2.2699, 3.0, kPi - 1e-9, kPi - 1e-4, kPi})
        for (double phi : {0.0, 1e-9, 0.0032193792497626742, 0.0044, 0.003, 0.5, 1.5, kHalfPi - 1e-4, kHalfPi - 1e-6, kHalfPi})
            for (double sign : {1.0, -1.0}) points.push_back({sign * phi, sign * lambda, 0});
    double cordiformWorst = 0;
    for (const Spherical& q : points) {
        const Spherical back = cordiform->Inverse(cordiform->Forward(q));
        // At a pole the longitude is any.
        const double error = std::fabs(q.latitude) == kHalfPi ? std::fabs(back.latitude - q.latitude) : AngularError(back, q);
        cordiformWorst = std::fmax(cordiformWorst, error);
        EXPECT_LT(error, 1e-12) << q.latitude << " " << q.longitude << " -> " << back.latitude << " " << back.longitude;
    }
    // Off the hearts nothing inverts.
    for (const Vector2& off : {Vector2(0.5, 0.001), Vector2(-0.8, -0.01), Vector2(1.3, 1.0), Vector2(0, 2.0), Vector2(-0.3, -2.45), Vector2(0, -1.6)}) {
        const Spherical q = cordiform->Inverse(off);
        EXPECT_TRUE(q.latitude != q.latitude && q.longitude != q.longitude) << off;
    }
    std::printf("isoperimetric round trips: pseudoazimuthal %.2e rad, cordiform %.2e rad\n", worst, cordiformWorst);
    for (const char* name : {"isoperimetric cordiform", "isoperimetric pseudoazimuthal"}) {
        const auto p = Make(name);
        const auto outline = p->GetBoundary();
        ASSERT_EQ(outline->size(), 1u);
        EXPECT_TRUE((*outline)[0]->IsClosed());
        const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*(*outline)[0]);
        for (std::size_t i = 0; i < curves.size(); ++i)
            EXPECT_LT(Distance(curves[i]->Evaluate(1), curves[(i + 1) % curves.size()]->Evaluate(0)), 1e-12) << name << " " << i;
        EXPECT_EQ(curves.size(), std::string(name) == "isoperimetric cordiform" ? 10u : 1u);
    }
}

}  // namespace

}  // namespace IsoperimetricTestFile
