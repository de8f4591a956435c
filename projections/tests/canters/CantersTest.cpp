// Canters' map of Europe: the catalogue entry, each order's centre at the origin, the first
// order's pure scaling, the box, equal area by numeric Jacobian, round trips and the outline.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "catalogue/factories/Aspect.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/canters/Canters.h"

#include <gtest/gtest.h>

#include <random>
#include <typeinfo>

namespace CantersTestFile {
namespace {

using namespace AzimuthalTest;

// Builds the map with the polynomial order picked by a zero-based index, 0 to 3, where 0 is the
// first order and 3 the fifth. The selection is set on a clone of the factory's default values,
// and the centre handed over is the catalogue's for every index.
std::shared_ptr<IProjection> Order(std::uint16_t index) {
    const auto factory = FactoryOf("Canters EU");
    auto parameters = factory->GetDefaultValues()->Clone();
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(index);
    const ProjectionCenter centre = factory->GetDefaultCenter();
    return factory->Create(Sphere(), centre, centre, std::move(parameters));
}

double Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(Canters, CatalogueEntry) {
    const auto factory = FactoryOf("Canters EU");
    const auto descriptor = ProjectionManager::FindDescriptor(UTF8String("Canters EU"));
    EXPECT_EQ(descriptor->GetShortName(), UTF8String("Canters EU"));
    EXPECT_EQ(factory->GetAspect()->GetKind(), 5);
    EXPECT_EQ(factory->GetProperties(), 8);
    // These are 49 N, 7 E in radians: 49 * pi / 180 = 0.85521 and 7 * pi / 180 = 0.12217.
    EXPECT_TRUE(factory->GetDefaultCenter().Equals({0.8552113334772214, 0.12217304763960307, 0}));
    const auto& order = dynamic_cast<const EnumerationParameterValue&>(*factory->GetDefaultValues()->Value(0));
    EXPECT_EQ(order.GetLabel(), UTF8String("Polynomial order"));
    ASSERT_EQ(order.ChoiceCount(), 4u);
    EXPECT_EQ(order.GetChoice(3), UTF8String("Fifth order"));
    EXPECT_EQ(order.GetSelection(), 3);
    const auto p = Make("Canters EU");
    EXPECT_EQ(typeid(*p), typeid(CantersOblique));
    EXPECT_TRUE(p->IsEqualArea());
    // HasInverse is false although Inverse still answers: the round-trip test below calls it for
    // every order.
    EXPECT_FALSE(p->HasInverse());
}

TEST(Canters, EachOrderMapsItsCentreToTheOrigin) {
    for (std::uint16_t i = 0; i < 4; ++i) {
        // Index 0 is centred on 50 N and the others on 49 N. Order passes 49 N in each case, so
        // the point that lands on the origin follows from the chosen order, not from the centre
        // argument.
        const double latitude = (i == 0 ? 50 : 49) * kDegree;
        EXPECT_LT(Distance(Order(i)->Forward({latitude, 7 * kDegree, 0}), {0, 0}), 1e-15) << i;
    }
    // The full projection a map makes at the catalogue's centre adds no turn of its own.
    const auto full = Full("Canters EU", FactoryOf("Canters EU")->GetDefaultCenter(), FactoryOf("Canters EU")->GetDefaultValues());
    const Spherical paris(48.85 * kDegree, 2.35 * kDegree, 0);
    // The comparison is exact, so even an extra turn by a zero angle would fail here if it changed
    // a last digit.
    EXPECT_EQ(full->Forward(paris), Make("Canters EU")->Forward(paris));
}

TEST(Canters, FirstOrderIsAPureScaling) {
    // With one term the steps scale X by 0.9991/1.0009 and Y by its inverse; the turn of the
    // plane and of the sphere are the order's.
    const auto first = Order(0);
    const auto& f = dynamic_cast<const CantersOblique&>(*first).GetFormulas();
    for (const Spherical& q : {Spherical(0.7, 0.3, 0), Spherical(1.2, -0.5, 0), Spherical(0.4, 1.4, 0)}) {
        const Spherical t = f.rotation.Apply(q);
        // This is the azimuthal equal-area plane about the turned pole, with radius 2 sin(c / 2)
        // for the colatitude c. At turned latitude 90 degrees the radius is 0; at 0 it is 2 sin 45
        // = 1.414. Turned longitude 0 points down the negative Y axis.
        const double s = std::sin(kHalfPi / 2 - t.latitude / 2), X = 2 * s * std::sin(t.longitude), Y = -2 * s * std::cos(t.longitude);
        // The factors are about 0.998202 and 1.001802; their product is 1, which keeps areas.
        const double x2 = 0.9991 / 1.0009 * X, y2 = 1.0009 / 0.9991 * Y;
        const Vector2 want(x2 * f.cosA - y2 * f.sinA, x2 * f.sinA + y2 * f.cosA);
        EXPECT_LT(Distance(first->Forward(q), want), 1e-15);
    }
    // The loop takes the sine and cosine from the formulas themselves, so a wrong angle would pass
    // there; this line pins it.
    EXPECT_NEAR(std::atan2(f.sinA, f.cosA), -30.48 * kDegree, 1e-15);
}

TEST(Canters, TheBoxIsTheDomain) {
    const auto p = Make("Canters EU");
    // Each of the first four points misses one side of the box by 0.1 degree and lies within the
    // other limits; the fifth has good angles but a NaN height.
    for (const Spherical& out : {Spherical(19.9 * kDegree, 0, 0), Spherical(80.1 * kDegree, 0, 0), Spherical(50 * kDegree, -40.1 * kDegree, 0),
                                 Spherical(50 * kDegree, 90.1 * kDegree, 0), Spherical(50 * kDegree, 0, lum::kNaN)}) {
        EXPECT_FALSE(p->IsForwardDefined(out));
        // Only NaN differs from itself, so this asserts that x is NaN.
        EXPECT_TRUE(p->Forward(out).x != p->Forward(out).x);
    }
    // The south-west and north-east corners between them touch all four sides, which shows that
    // the limits belong to the domain.
    for (const Spherical& edge : {Spherical(20 * kDegree, -40 * kDegree, 0), Spherical(80 * kDegree, kHalfPi, 0)}) {
        EXPECT_TRUE(p->IsForwardDefined(edge));
        EXPECT_TRUE(std::isfinite(p->Forward(edge).x));
    }
    // The outline runs west edge north, north edge east, east edge south, south edge west: with
    // north up, clockwise (negative signed area, y up).
    const auto outline = p->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    std::vector<Vector2> corners;
    // Takes the start point of each piece, which gives the corners in the order south-west,
    // north-west, north-east, south-east.
    for (auto it = (*outline)[0]->Begin(); !it->Equals(*(*outline)[0]->End()); it->Next()) corners.push_back(it->Current()->Evaluate(0));
    ASSERT_EQ(corners.size(), 4u);
    double area = 0;
    // The shoelace sum is twice the signed area; only its sign is used, so it is not halved. The
    // modulo joins the last corner to the first.
    for (std::size_t i = 0; i < 4; ++i) area += corners[i].x * corners[(i + 1) % 4].y - corners[(i + 1) % 4].x * corners[i].y;
    EXPECT_LT(area, 0);
    EXPECT_GT(corners[1].y, corners[0].y);
    EXPECT_GT(corners[2].x, corners[1].x);
}

TEST(Canters, EqualAreaAndRoundTripsForEveryOrder) {
    // The fixed seed makes runs repeatable, and since the generator is shared by the loop, each
    // order gets different points.
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> latitude(20.01 * kDegree, 79.99 * kDegree), longitude(-39.99 * kDegree, 89.99 * kDegree);
    for (std::uint16_t i = 0; i < 4; ++i) {
        const auto p = Order(i);
        double area = 0, trip = 0;
        for (int k = 0; k < 2000; ++k) {
            const Spherical q(latitude(random), longitude(random), 0);
            const MapPartials d = FivePointPartials(*p, q.latitude, q.longitude, 1e-4);
            const Vector2 dphi = d.phi, dlambda = d.lambda;
            // A cell of the unit sphere has area cos(phi) dphi dlambda, so the Jacobian's
            // determinant over cos(phi) must be 1 in size; the inner fabs drops its sign.
            area = std::fmax(area, std::fabs(std::fabs(dphi.x * dlambda.y - dphi.y * dlambda.x) / std::cos(q.latitude) - 1));
            trip = std::fmax(trip, AngularError(p->Inverse(p->Forward(q)), q));
        }
        EXPECT_LT(area, 1e-9) << i;
        EXPECT_LT(trip, 1e-12) << i;
    }
}

}  // namespace

}  // namespace CantersTestFile
