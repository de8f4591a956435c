// The unbalanced isocol map and the equal-area analogy map.

#include "projections/experimental/Analogy.h"
#include "projections/experimental/UnbalancedIsocol.h"

#include "projections/tests/cylindric/CylindricTestSupport.h"

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace ExperimentalMapsTestFile {
namespace {

using namespace CylindricTest;
using lum::kHalfPi;
using lum::kPi;

// Both centres lie at the origin, and the values reach the map in list order under the same name,
// so position alone tells them apart. The length of the list goes through unchecked here: five
// values build a map, and four end in an exception.
std::shared_ptr<IProjection> Isocol(std::initializer_list<double> values) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    for (double v : values) parameters->Append(std::make_shared<RealParameterValue>(UTF8String("c"), v), 1, 1);
    return std::make_shared<UnbalanceIsocol>(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), parameters, 0);
}

Spherical Deg(double latitude, double longitude) { return Spherical(latitude * kDegree, longitude * kDegree, 0); }

TEST(UnbalancedIsocol, DomainIsTheBoxAcrossTheAntimeridian) {
    // With these five values the quartic in the next test collapses to w itself: (1 * w + 0) / 1.
    const auto map = Isocol({1, 1, 0, 0, 0});
    struct Row {
        double latitude, longitude;
        bool inside;
    };
    // The rows sit close to the box's edges: latitude 17 is in and 16.99 out, longitude -64 in and
    // -63 out. Longitude 181 names the same meridian as -179, yet it is refused, so callers have
    // to wrap a longitude into range first.
    const Row rows[] = {{45, -100, true}, {45, 0, false},  {80, -100, false}, {20, 179.5, true}, {20, -63, false},
                        {17, 179, true},  {76, -64, true}, {16.99, -100, false}, {20, 181, false}, {20, -179, true}};
    for (const Row& r : rows) EXPECT_EQ(map->IsForwardDefined(Deg(r.latitude, r.longitude)), r.inside) << r.latitude << ", " << r.longitude;
    EXPECT_FALSE(map->IsForwardDefined(Spherical(0.5, 3.0, std::numeric_limits<double>::quiet_NaN())));
    const auto outline = map->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE((*outline)[0]->IsClosed());
}

TEST(UnbalancedIsocol, IsTheComplexSineAndQuarticOfGS50) {
    const auto gs50 = Make("GS50");
    const auto plain = Isocol({1, 1, 0, 0, 0});
    const auto general = Isocol({0.8, 1.1, -0.2, 0.05, 0.01});
    for (const Spherical& p : {Deg(45, -100), Deg(30, 179.5), Deg(70, -150)}) {
        const Vector2 g = gs50->Forward(p);
        // 10 / 3 undoes the factor 0.3 inside the sine, so near g = (-0.3, 0) this map has slope 1
        // and z is about g.x + 0.3 + i g.y.
        const std::complex<double> z = 10.0 / 3 * std::sin(std::complex<double>(0.3 * (g.x + 0.3), 0.3 * g.y));
        EXPECT_NEAR(plain->Forward(p).x, z.real(), 1e-14);
        EXPECT_NEAR(plain->Forward(p).y, z.imag(), 1e-14);
        // The first value, 0.8, multiplies the sine before the quartic and divides the result
        // after it. In the linear term it cancels, leaving 1.1 z; the square keeps one factor of
        // it, -0.2 * 0.64 / 0.8 = -0.16.
        const std::complex<double> w = 10.0 / 3 * 0.8 * std::sin(std::complex<double>(0.3 * (g.x + 0.3), 0.3 * g.y));
        const std::complex<double> q = (1.1 * w - 0.2 * w * w + 0.05 * w * w * w + 0.01 * w * w * w * w) / 0.8;
        EXPECT_NEAR(general->Forward(p).x, q.real(), 1e-13);
        EXPECT_NEAR(general->Forward(p).y, q.imag(), 1e-13);
        // Conformal: the Jacobian is a scaled rotation (Cauchy-Riemann).
        const double d = 1e-6;
        const Vector2 e = general->Forward(Spherical(p.latitude, p.longitude + d, 0)), n = general->Forward(Spherical(p.latitude + d, p.longitude, 0));
        const Vector2 o = general->Forward(p);
        const double c = std::cos(p.latitude);
        EXPECT_NEAR((e.x - o.x) / c, (n.y - o.y), 1e-5);
        EXPECT_NEAR((e.y - o.y) / c, -(n.x - o.x), 1e-5);
    }
    // A first value of 0 passes the constructor but leaves 0 / 0 in the formula above, so the
    // point comes out as NaN and nothing is thrown.
    EXPECT_TRUE(std::isnan(Isocol({0, 1, 0, 0, 0})->Forward(Deg(45, -100)).x));
    EXPECT_THROW(Isocol({1, 1, 0, 0}), ProjectionFactoryError);
    // A round trip through the numeric inverse inside the box.
    const Spherical p = Deg(50, -120);
    const Spherical back = general->Inverse(general->Forward(p));
    EXPECT_NEAR(back.latitude, p.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, p.longitude, 1e-9);
}

std::shared_ptr<IProjection> AnalogyMap() {
    return std::make_shared<ConformalEAEquatorial>(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0),
                                                   std::make_shared<ProjectionParameterArray>(), 0);
}

TEST(EqualAreaAnalogy, JacobianFieldHasTheProvidersOrientationAndUnitDeterminant) {
    const auto august = Make("August epicycloidal");
    auto analyzer = august->GetAnalyzer()->Clone();
    const Experimental::AugustProvider provider;
    for (const Spherical& p : {Deg(10, 20), Deg(-40, 100), Deg(70, -150), Deg(0, 60)}) {
        const Matrix22 F = Experimental::AnalogyJacobian(*analyzer, provider, p.latitude, p.longitude);
        EXPECT_NEAR(F.Determinant(), 1, 1e-12);
        // The axes: sqrt k and 1 / sqrt k of the provider's scale k (conformal, so a = k).
        const double k = analyzer->TissotAB(p).a;
        // The sum of the squared entries equals the sum of the squared axis factors and does not
        // change under rotation, so it tests the stretch without knowing the axes' directions. For
        // k = 4 the factors are 2 and 0.5, and the sum is 4 + 0.25 = 4.25.
        const double gram = F[0].x * F[0].x + F[0].y * F[0].y + F[1].x * F[1].x + F[1].y * F[1].y;
        EXPECT_NEAR(gram, k + 1 / k, 1e-12);
    }
    const Experimental::AugustProvider august2;
    EXPECT_NEAR(august2.AxisFactors(4).first, 2, 0);
    EXPECT_NEAR(august2.AxisFactors(4).second, 0.5, 0);
}

TEST(EqualAreaAnalogy, OriginMirrorsEquatorAndThePoleShift) {
    const auto map = AnalogyMap();
    const Vector2 origin = map->Forward(Spherical(0, 0, 0));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    const Vector2 a = map->Forward(Deg(35, 50)), b = map->Forward(Deg(-35, 50)), c = map->Forward(Deg(35, -50));
    // North and south have to agree bit for bit, while east and west below may differ by rounding
    // up to 1e-9.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, -b.y);
    EXPECT_NEAR(c.x, -a.x, 1e-9);
    EXPECT_NEAR(c.y, a.y, 1e-9);
    // The equator: y = 0 exactly, x the integral of 1 / sqrt k along it.
    EXPECT_EQ(map->Forward(Deg(0, 70)).y, 0);
    // Within 1e-8 of a pole the latitude moves 1e-8 towards the equator; at pi/2 - 1e-8 not.
    const Vector2 pole = map->Forward(Spherical(kHalfPi, 1, 0));
    const Vector2 below = map->Forward(Spherical(1.5707963167948966, 1, 0));
    EXPECT_EQ(pole.x, below.x);
    EXPECT_EQ(pole.y, below.y);
    // This point is 5e-9 from the pole, so the map moves it to 1.5e-8. The next one starts there,
    // beyond the 1e-8 limit, and is left alone; the x values must then be identical, not just
    // close.
    const Vector2 near = map->Forward(Spherical(kHalfPi - 5e-9, 1, 0));
    const Vector2 shifted = map->Forward(Spherical(kHalfPi - 5e-9 - 1e-8, 1, 0));
    EXPECT_EQ(near.x, shifted.x);
    // Off the world nothing; a longitude of exactly pi is on it.
    EXPECT_TRUE(std::isnan(map->Forward(Spherical(0.2, kPi + 1e-9, 0)).x));
    EXPECT_TRUE(std::isfinite(map->Forward(Spherical(0.2, kPi, 0)).x));
    const auto outline = map->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE((*outline)[0]->IsClosed());
    // Finite over the whole world, the poles and side meridians included.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n = 0; n < 40; ++n) {
        // The first four rounds take the corners: south and north pole at longitude pi, then both
        // at -pi. After that, the arcsine of a uniform number spreads the latitudes evenly by area
        // instead of crowding them near the poles.
        const Spherical p(n < 4 ? (n % 2 ? kHalfPi : -kHalfPi) : std::asin(u(random)), n < 4 ? (n < 2 ? kPi : -kPi) : kPi * u(random), 0);
        const Vector2 v = map->Forward(p);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << p.latitude << ", " << p.longitude;
    }
}

}  // namespace

}  // namespace ExperimentalMapsTestFile
