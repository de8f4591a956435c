// The equal-area apple by its worked examples and properties: its outline angles, total area 4 pi,
// continuity where the circle meets the pieces, the poles, equal area by numeric Jacobian, round
// trips and its catalogue entry.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "catalogue/factories/Aspect.h"
#include "projections/apple/Apple.h"

#include <gtest/gtest.h>

#include <random>
#include <typeinfo>

namespace AppleTestFile {
namespace {

using namespace AzimuthalTest;

const AppleFamily::Apple& Formulas(const IProjection& p) { return dynamic_cast<const ApplePolar&>(p).GetFormulas(); }
double Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(Apple, CatalogueEntry) {
    const auto factory = FactoryOf("quasiazimuthal equal-area apple");
    EXPECT_EQ(ProjectionManager::FindDescriptor(UTF8String("quasiazimuthal equal-area apple"))->GetShortName(), UTF8String("apple"));
    EXPECT_EQ(factory->GetAspect()->GetKind(), 0);
    EXPECT_EQ(factory->GetProperties(), 8);
    EXPECT_EQ(factory->GetDefaultValues()->Count(), 0u);
    const auto p = Make("quasiazimuthal equal-area apple");
    EXPECT_EQ(typeid(*p), typeid(ApplePolar));
    EXPECT_TRUE(p->IsEqualArea());
}

TEST(Apple, OutlineAnglesAndTotalArea) {
    const auto p = Make("quasiazimuthal equal-area apple");
    const auto& f = Formulas(*p);
    EXPECT_NEAR(f.theta[0], 0.5834, 1e-4);
    EXPECT_NEAR(f.theta[24], 5.9606, 1e-4);
    EXPECT_NEAR(f.circleStart / kDegree, -18.5, 0.1);
    EXPECT_NEAR(f.theta[0] / kDegree, 33.4, 0.1);
    // A24 and the circle's two sweeps make 4 pi.
    EXPECT_NEAR(f.area[24] + f.k * f.Sweep(f.circleStart, 0), 4 * kPi, 1e-12);
    EXPECT_NEAR(f.area[0], f.k * f.Sweep(0, f.theta[0]), 1e-15);
    for (int i = 0; i < 24; ++i) EXPECT_LT(f.area[i], f.area[i + 1]) << i;
}

TEST(Apple, PolesAxisAndContinuity) {
    const auto p = Make("quasiazimuthal equal-area apple");
    const auto& f = Formulas(*p);
    for (double lambda : {-3.0, 0.0, 1.0}) EXPECT_LT(Distance(p->Forward({kHalfPi, lambda, 0}), {0, 0}), 1e-15);
    // Longitude pi/2 lies on the +x axis.
    const Vector2 axis = p->Forward({0.3, kHalfPi, 0});
    EXPECT_GT(axis.x, 0);
    EXPECT_LT(std::fabs(axis.y), 1e-15);
    // -pi and pi are one meridian.
    EXPECT_LT(Distance(p->Forward({-0.4, kPi, 0}), p->Forward({-0.4, -kPi, 0})), 1e-14);
    // The longitudes whose area is A0 and A24: the circle and the pieces meet there.
    for (double a : {f.area[0], f.area[24]}) {
        const double lambda = std::remainder(a / 2 + kHalfPi, 2 * kPi);
        // To the fit's accuracy at its own node: the first piece meets outline point 0 within 2e-10.
        EXPECT_LT(Distance(p->Forward({-0.2, lambda - 1e-12, 0}), p->Forward({-0.2, lambda + 1e-12, 0})), 1e-9) << a;
    }
    // The south pole lies on the outline: at the piece's reach along its angle.
    for (int i = 0; i < 24; ++i) {
        const double lambda = std::remainder((f.area[i] + f.area[i + 1]) / 4 + kHalfPi, 2 * kPi);
        const Vector2 v = p->Forward({-kHalfPi, lambda, 0});
        const double h = std::atan2(v.y, v.x) < 0 ? std::atan2(v.y, v.x) + 2 * kPi : std::atan2(v.y, v.x);
        EXPECT_NEAR(std::hypot(v.x, v.y), std::sqrt(f.k) * f.Radius(i, h), 1e-13) << i;
    }
}

TEST(Apple, EqualAreaRoundTripsAndOutline) {
    const auto p = Make("quasiazimuthal equal-area apple");
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> unit(-1, 1);
    const auto& f = Formulas(*p);
    double area = 0, trip = 0;
    Spherical worst;
    for (int i = 0; i < 3000; ++i) {
        const Spherical q(std::asin(unit(random) * 0.99), unit(random) * kPi * 0.999, 0);
        const double e = AngularError(p->Inverse(p->Forward(q)), q);
        if (!(e <= trip)) trip = e, worst = q;
        // The numeric Jacobian needs the forward smooth about the point: not across the joints of
        // the outline's pieces, where r(t) has a kink.
        const Vector2 image = p->Forward(q);
        const double angle = std::atan2(image.y, image.x);
        bool joint = std::fabs(std::remainder(angle - f.circleStart, 2 * kPi)) < 2e-3;
        for (double t : f.theta) joint = joint || std::fabs(std::remainder(angle - t, 2 * kPi)) < 2e-3;
        if (joint) continue;
        const MapPartials d = FivePointPartials(*p, q.latitude, q.longitude, 3e-5);
        const Vector2 dphi = d.phi, dlambda = d.lambda;
        area = std::fmax(area, std::fabs(std::fabs(dphi.x * dlambda.y - dphi.y * dlambda.x) / std::cos(q.latitude) - 1));
    }
    std::printf("apple: area scale within %.2e of 1, round trip %.2e rad\n", area, trip);
    EXPECT_LT(area, 1e-9);
    EXPECT_LT(trip, 1e-12) << worst.latitude << " " << worst.longitude;
    for (const Spherical& q : {Spherical(lum::kNaN, 0.2, 0), Spherical(0.2, lum::kNaN, 0)}) EXPECT_TRUE(p->Forward(q).x != p->Forward(q).x);
    const auto outline = p->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE((*outline)[0]->IsClosed());
    const auto curve = (*outline)[0]->Begin()->Current();
    EXPECT_LT(Distance(curve->Evaluate(0), curve->Evaluate(1)), 1e-12);
    // Traced once clockwise: the signed area of a fine polygon along it is negative.
    double signedArea = 0;
    Vector2 previous = curve->Evaluate(0);
    for (int i = 1; i <= 2000; ++i) {
        const Vector2 next = curve->Evaluate(i / 2000.0);
        signedArea += previous.x * next.y - next.x * previous.y;
        previous = next;
    }
    EXPECT_NEAR(signedArea / 2, -4 * kPi, 1e-3);
}

}  // namespace

}  // namespace AppleTestFile
