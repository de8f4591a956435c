// The second part of the azimuthal family by its worked examples and properties: the Breusing
// constants, the fisheye's scale at the centre, the extruded globe's radii and refusals, the
// stars' spikes and the Berghaus preset, the polygon's size and equal area, Miller's oblated
// stereographic and its fixed domain; round trips, NaN outside and closed outlines for all.

#include "AzimuthalTestSupport.h"

#include "projection/parameters/IntegerParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/azimuthal/MillerOblated.h"
#include "projections/azimuthal/PolygonQuasiazimuthal.h"
#include "projections/azimuthal/RadialLaws.h"
#include "projections/azimuthal/RegularStar.h"

#include <gtest/gtest.h>

#include <random>

namespace AzimuthalTwoBehaviourTestFile {
namespace {

using namespace AzimuthalTest;
using AzimuthalFamily::BreusingHarmonic;
using AzimuthalFamily::Fisheye;

double Rho(const IProjection& p, double phi, double lambda = 0.3) { return std::hypot(p.Forward({phi, lambda, 0}).x, p.Forward({phi, lambda, 0}).y); }
double Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A projection of `name` whose whole-number parameter 0 holds n (through its filter).
std::shared_ptr<IProjection> WithWhole(const std::string& name, std::uint32_t n, std::size_t index = 0) {
    auto parameters = FactoryOf(name)->GetDefaultValues()->Clone();
    dynamic_cast<WholeParameterValue&>(*parameters->Value(index)).SetValue(n);
    const ProjectionCenter centre = FactoryOf(name)->GetDefaultCenter();
    return FactoryOf(name)->Create(Sphere(), centre, centre, std::move(parameters));
}

TEST(AzimuthalTwoBehaviour, BreusingGeometricAndHarmonic) {
    const auto geometric = Make("Breusing geometric");
    EXPECT_NEAR(Rho(*geometric, 0), 1.6817928305074288, 1e-15);
    EXPECT_EQ(geometric->Forward({kHalfPi, 1.0, 0}), Vector2(0, 0));
    EXPECT_FALSE(geometric->IsForwardDefined({-kHalfPi, 0.4, 0}));
    EXPECT_TRUE(geometric->Forward({-kHalfPi, 0.4, 0}).x != geometric->Forward({-kHalfPi, 0.4, 0}).x);

    const auto harmonic = Make("Breusing harmonic");
    EXPECT_TRUE(harmonic->IsForwardDefined({-kHalfPi, 0.4, 0}));
    EXPECT_NEAR(Rho(*harmonic, -kHalfPi), 3.3473373953890966, 1e-15);
    EXPECT_DOUBLE_EQ(BreusingHarmonic::Constant(90), 3.3473373953890966);
    EXPECT_EQ(BreusingHarmonic::Constant(0), 4);
    EXPECT_NEAR(BreusingHarmonic::Constant(0.1), 3.999999238456402, 1e-15);
    // The series and the quotient meet at h = 0.001 (R = 0.1146 degrees) to the quotient's own
    // rounding.
    const double r = 0.002 / kDegree;
    EXPECT_NEAR(BreusingHarmonic::Constant(std::nextafter(r, 0.0)), BreusingHarmonic::Constant(r), 2e-10);
    EXPECT_NEAR(BreusingHarmonic::Constant(179.9), 0.33052, 1e-5);
    // The radius of minimum error goes through its filter: 180 and -1 become 90.
    for (double refused : {180.0, -1.0}) {
        const auto p = Make("Breusing harmonic", {{BreusingHarmonic::kRadius, refused}});
        EXPECT_NEAR(Rho(*p, -kHalfPi), 3.3473373953890966, 1e-15) << refused;
    }
}

TEST(AzimuthalTwoBehaviour, FisheyeScaleAtTheCentreAndFarOut) {
    const auto p = Make("fisheye");
    EXPECT_NEAR(Rho(*p, kHalfPi - 1e-7) / 1e-7, 5, 1e-6);
    EXPECT_NEAR(Rho(*p, 0), 3.965930068125041, 1e-14);
    EXPECT_NEAR(Rho(*p, -kHalfPi), 5.537899614602637, 1e-14);
    for (std::uint32_t k : {0u, 3u, 8u}) {
        auto parameters = FactoryOf("fisheye")->GetDefaultValues()->Clone();
        dynamic_cast<RealParameterValue&>(*parameters->Value(0)).SetValue(1.0);
        dynamic_cast<WholeParameterValue&>(*parameters->Value(1)).SetValue(k);
        const ProjectionCenter pole(kHalfPi, 0, 0);
        const auto one = FactoryOf("fisheye")->Create(Sphere(), pole, pole, std::move(parameters));
        for (double phi : {1.0, 0.0, -1.2}) EXPECT_NEAR(Rho(*one, phi), kHalfPi - phi, 1e-15) << k;
    }
    EXPECT_NEAR(Rho(*WithWhole("fisheye", 0, 1), -kHalfPi), kPi + 8, 1e-14);
    // M = 0.5 and NaN become 5.
    for (double refused : {0.5, lum::kNaN}) EXPECT_EQ(Rho(*Make("fisheye", {{Fisheye::kMagnification, refused}}), 0.2), Rho(*p, 0.2));
    // A huge spread costs no more than the terms that count and continues the small ones.
    const double a = Rho(*WithWhole("fisheye", 4000000000u, 1), 0.3), b = Rho(*WithWhole("fisheye", 4000000001u, 1), 0.3);
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_NEAR(a, b, 1e-12);
    // There D = (2k)!!/(2k+1)!! is finished from its closed form: one more spike of the product
    // scales rho - z by 1/(1 + 1/(2k + 2)).
    const double z = kHalfPi - 0.3;
    const double big = Rho(*WithWhole("fisheye", 100000, 1), 0.3) - z, bigger = Rho(*WithWhole("fisheye", 100001, 1), 0.3) - z;
    EXPECT_NEAR(bigger / big, 1 / (1 + 1 / 200002.0), 1e-13);
}

std::shared_ptr<IProjection> Globe(const std::vector<double>& radii) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    for (double r : radii) parameters->Append(std::make_shared<RealParameterValue>(UTF8String("r"), r), 1, 1);
    // The aspect object is made directly: its factory would refuse a count other than its own.
    const ProjectionCenter pole(kHalfPi, 0, 0);
    return std::make_shared<ExtrudedGlobePolar>(Sphere(), pole, pole, parameters, 0);
}

TEST(AzimuthalTwoBehaviour, ExtrudedGlobeRadiiVersionsAndRefusals) {
    const auto current = Make("azimuthal extruded globe");
    EXPECT_NEAR(Rho(*current, 0), kHalfPi, 1e-15);
    EXPECT_NEAR(Rho(*current, 85 * kDegree), 10.5 * kHalfPi / 193, 1e-15);
    EXPECT_EQ(current->Forward({kHalfPi, 0.2, 0}), Vector2(0, 0));
    EXPECT_NEAR(Rho(*current, -kHalfPi), kPi, 1e-15);
    // Continuous across the equator, where the far hemisphere's mirror begins.
    EXPECT_NEAR(Rho(*current, 1e-12), Rho(*current, -1e-12), 1e-11);
    EXPECT_EQ(current->GetVersion(), 0x301);
    const auto earlierFactory = ProjectionManager::FindDescriptor(UTF8String("azimuthal extruded globe"))->GetAspectList()->AtVersion(0, 768);
    ASSERT_TRUE(earlierFactory);
    EXPECT_EQ(earlierFactory->GetVersion(), 768);
    EXPECT_EQ(earlierFactory->GetDefaultValues()->Count(), 9u);
    const ProjectionCenter pole(kHalfPi, 0, 0);
    const auto earlier = earlierFactory->Create(Sphere(), pole, pole, earlierFactory->GetDefaultValues());
    EXPECT_EQ(earlier->GetVersion(), 0x300);
    // Any unit: radii all scaled by one factor give the same map.
    const auto a = Globe({1, 2.5, 4, 5}), b = Globe({10, 25, 40, 50});
    for (double phi : {1.2, 0.3, -0.7}) EXPECT_LT(Distance(a->Forward({phi, 0.4, 0}), b->Forward({phi, 0.4, 0})), 1e-15);
    struct Refusal {
        std::vector<double> radii;
        const char* text;
    } refusals[] = {
        {{1, 2, 3}, "ExtrudedGlobePolar::Error: Not enough parameters."},
        {{1, 2, 2, 3}, "ExtrudedGlobePolar::Error: Each successive parallel must have a greater radius than the last"},
        {{0, 2, 3, 4}, "ExtrudedGlobePolar::Error: Each successive parallel must have a greater radius than the last"},
        {{1, 2, lum::kNaN, 4}, "ExtrudedGlobePolar::Error: Each successive parallel must have a greater radius than the last"},
    };
    for (const Refusal& r : refusals) {
        try {
            Globe(r.radii);
            ADD_FAILURE() << r.text;
        } catch (const ExtrudedGlobePolar::Error& e) {
            EXPECT_STREQ(e.what(), r.text);
            EXPECT_EQ(e.Code(), std::string(r.text).find("Not enough") != std::string::npos ? 0 : 1);
        }
    }
    EXPECT_STREQ(ExtrudedGlobePolar::Error(7).what(), "ExtrudedGlobePolar::Error: Unknown error.");
}

TEST(AzimuthalTwoBehaviour, RegularStarSpikesAndTheBerghausPreset) {
    const auto six = Make("regular star");
    for (double lambda : {0.0, 29.9 * kDegree}) EXPECT_LT(Distance(six->Forward({-kHalfPi, lambda, 0}), {0, -kPi}), 1e-15);
    EXPECT_LT(Distance(six->Forward({-kHalfPi, 31 * kDegree, 0}), {kPi * std::sin(kPi / 3), -kPi * std::cos(kPi / 3)}), 1e-15);
    // The near hemisphere is the azimuthal equidistant; the equator its circle of radius pi/2.
    for (double lambda : {-2.0, 0.7, 3.0}) {
        EXPECT_LT(Distance(six->Forward({0.4, lambda, 0}), {(kHalfPi - 0.4) * std::sin(lambda), -(kHalfPi - 0.4) * std::cos(lambda)}), 1e-15);
        EXPECT_NEAR(Rho(*six, 0, lambda), kHalfPi, 1e-15);
        // Just south of the equator, next to its equator point.
        EXPECT_LT(Distance(six->Forward({-1e-9, lambda, 0}), six->Forward({0, lambda, 0})), 2e-9);
    }
    // On a spike's central meridian the straight line is the meridian itself.
    EXPECT_LT(Distance(six->Forward({-kPi / 4, 0, 0}), {0, -3 * kPi / 4}), 1e-15);
    for (const Spherical& out : {Spherical(1.6, 0, 0), Spherical(0, 3.2, 0), Spherical(0.3, 0.3, lum::kNaN)}) {
        EXPECT_FALSE(six->IsForwardDefined(out));
        EXPECT_TRUE(six->Forward(out).x != six->Forward(out).x);
    }
    // Three and 24 spikes are kept, 2 and 25 become 6.
    EXPECT_EQ(WithWhole("regular star", 2)->Forward({-1, 0.8, 0}), six->Forward({-1, 0.8, 0}));
    EXPECT_EQ(WithWhole("regular star", 25)->Forward({-1, 0.8, 0}), six->Forward({-1, 0.8, 0}));
    EXPECT_NE(WithWhole("regular star", 3)->Forward({-1, 0.8, 0}), six->Forward({-1, 0.8, 0}));

    const auto berghaus = FactoryOf("Berghaus star");
    EXPECT_EQ(dynamic_cast<const WholeParameterValue&>(*berghaus->GetDefaultValues()->Value(0)).GetValue(), 5u);
    const auto five = WithWhole("regular star", 5), preset = Make("Berghaus star");
    for (const Spherical& q : {Spherical(-1.0, 0.8, 0), Spherical(-0.2, -2.9, 0), Spherical(0.5, 1.0, 0)})
        EXPECT_EQ(preset->Forward(q), five->Forward(q));
    auto changed = berghaus->GetDefaultValues()->Clone();
    dynamic_cast<WholeParameterValue&>(*changed->Value(0)).SetValue(7);
    const ProjectionCenter pole(kHalfPi, 0, 0);
    try {
        berghaus->Create(Sphere(), pole, pole, std::move(changed));
        ADD_FAILURE() << "the Berghaus star took 7 spikes";
    } catch (const ProjectionFactoryError& e) {
        EXPECT_EQ(e.Code(), 5);
    }
}

TEST(AzimuthalTwoBehaviour, PolygonSizeAndSides) {
    const auto p = Make("quasiazimuthal equal-area polygon");
    EXPECT_EQ(p->Forward({kHalfPi, 1.3, 0}), Vector2(0, 0));
    const double k = 2 * std::sqrt(2 * kPi / (5 * std::sin(72 * kDegree)));
    EXPECT_NEAR(k, 2.29896, 1e-5);
    EXPECT_LT(Distance(p->Forward({-kHalfPi, 0, 0}), {0, -k * std::cos(36 * kDegree)}), 1e-15);
    const Vector2 side = p->Forward({-kHalfPi, 0.5, 0});
    EXPECT_NEAR(side.x, 1.07533, 1e-5);
    EXPECT_NEAR(side.y, -1.85990, 1e-5);
    // The south pole's longitude 2 pi/5 * j + pi/5 goes to a vertex, at the circumradius.
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(Rho(*p, -kHalfPi, (2 * j + 1) * kPi / 5 - (j > 2 ? 2 * kPi : 0)), k, 1e-14) << j;
    // Continuous across the half-sectors.
    for (int j = -4; j <= 4; ++j) {
        const double edge = j * kPi / 5;
        EXPECT_LT(Distance(p->Forward({-0.3, edge - 1e-12, 0}), p->Forward({-0.3, edge + 1e-12, 0})), 1e-11) << j;
    }
    const auto triangle = WithWhole("quasiazimuthal equal-area polygon", 3);
    EXPECT_NEAR(Rho(*triangle, -kHalfPi, kPi / 3), 2 * std::sqrt(2 * kPi / (3 * std::sin(120 * kDegree))), 1e-14);
    EXPECT_NEAR(2 * std::sqrt(2 * kPi / (3 * std::sin(120 * kDegree))), 3.1102406031124281, 1e-15);
    EXPECT_EQ(WithWhole("quasiazimuthal equal-area polygon", 1000)->Forward({-0.4, 2.0, 0}), p->Forward({-0.4, 2.0, 0}));
    for (const Spherical& q : {Spherical(kHalfPi, 0, 0), Spherical(-kHalfPi, 0, 0)}) EXPECT_TRUE(p->IsForwardDefined(q));
    for (const Spherical& q : {Spherical(1.6, 0, 0), Spherical(0, 3.2, 0), Spherical(0, 0, lum::kNaN)}) EXPECT_FALSE(p->IsForwardDefined(q));
}

// |det J| / cos(phi) of the forward at (phi, lambda), by fourth-order central differences of
// step h in each variable.
double AreaScale(const IProjection& p, double phi, double lambda, double h) {
    const MapPartials d = FivePointPartials(p, phi, lambda, h);
    return std::fabs(d.phi.x * d.lambda.y - d.phi.y * d.lambda.x) / std::cos(phi);
}

TEST(AzimuthalTwoBehaviour, PolygonIsEqualArea) {
    // h k sin(theta') = 1 over a grid, for several vertex counts; away from the half-sector edges,
    // where the derivative along the longitude steps.
    for (std::uint32_t n : {3u, 5u, 8u, 40u}) {
        const auto p = WithWhole("quasiazimuthal equal-area polygon", n);
        double worst = 0;
        for (double phi = -1.45; phi < 1.5; phi += 0.1) {
            for (int i = 0; i < 2 * static_cast<int>(n); ++i) {
                for (double f : {0.2, 0.5, 0.8}) {
                    double lambda = (i + f) * kPi / n - kPi / n;
                    if (lambda > kPi) lambda -= 2 * kPi;
                    worst = std::fmax(worst, std::fabs(AreaScale(*p, phi, lambda, std::fmin(1e-3, 0.02 * kPi / n)) - 1));
                }
            }
        }
        EXPECT_LT(worst, 1e-9) << n;
    }
}

TEST(AzimuthalTwoBehaviour, MillerOblatedWorkedExamplesAndDomain) {
    const auto factory = FactoryOf("Miller oblated stereographic");
    const auto p = Make("Miller oblated stereographic");
    EXPECT_LT(Distance(p->Forward({18 * kDegree, 20 * kDegree, 0}), {0, 0}), 1e-15);
    // The examples are given in the turned frame (18 N, 20 E at the origin): back to the globe.
    const InverseCoordinateRotation back(ProjectionCenter(0, 0, 0), factory->GetDefaultCenter());
    const Vector2 east = p->Forward(back.Apply({0, 10 * kDegree, 0})), north = p->Forward(back.Apply({10 * kDegree, 0, 0}));
    EXPECT_NEAR(east.x, 0.1618772, 1e-7);
    EXPECT_NEAR(east.y, 0, 1e-15);
    EXPECT_NEAR(north.x, 0, 1e-15);
    EXPECT_NEAR(north.y, 0.1616690, 1e-7);
    EXPECT_FALSE(p->IsForwardDefined({30 * kDegree, 179 * kDegree, 0}));
    EXPECT_TRUE(p->IsForwardDefined({30 * kDegree, 160 * kDegree, 0}));
    EXPECT_FALSE(p->IsForwardDefined({10 * kDegree, 160 * kDegree, 0}));
    EXPECT_TRUE(p->IsForwardDefined({-kHalfPi, 0, 0}));
    EXPECT_TRUE(p->Forward({10 * kDegree, 160 * kDegree, 0}).x != p->Forward({10 * kDegree, 160 * kDegree, 0}).x);
    // Next to the date line the cubic folds over: the root nearest w/f there is the image of a
    // point past 135 W, and the inverse takes the root whose point lies in the domain.
    for (double latitude : {15.0, 18.2342, 22.0, 30.0}) {
        for (double longitude : {176.0, 177.3245, 177.99, -134.5, -134.99}) {
            const Spherical q(latitude * kDegree, longitude * kDegree, 0);
            ASSERT_TRUE(p->IsForwardDefined(q));
            const Spherical r = p->Inverse(p->Forward(q));
            EXPECT_NEAR(r.latitude, q.latitude, 1e-12) << latitude << " " << longitude;
            EXPECT_NEAR(r.longitude, q.longitude, 1e-12) << latitude << " " << longitude;
        }
    }
    // Equal radii: the turned stereographic scaled by cos(rho/2).
    const auto equal = Make("Miller oblated stereographic",
                            {{AzimuthalFamily::OblatedStereographic::kEastWest, 40}, {AzimuthalFamily::OblatedStereographic::kNorthSouth, 40}});
    for (const Spherical& q : {Spherical(0.3, 0.5, 0), Spherical(-0.6, 1.2, 0)}) {
        const Spherical t = CoordinateRotation(ProjectionCenter(0, 0, 0), factory->GetDefaultCenter()).Apply(q);
        const double k = 2 / (std::cos(t.latitude) * std::cos(t.longitude) + 1), s = std::cos(20 * kDegree);
        EXPECT_LT(Distance(equal->Forward(q), {s * k * std::cos(t.latitude) * std::sin(t.longitude), s * k * std::sin(t.latitude)}), 1e-15);
    }
    // Conformal: the scale is the same along both axes and the axes stay square.
    for (const Spherical& q : {Spherical(0.5, 0.2, 0), Spherical(-0.4, 1.0, 0), Spherical(1.2, -1.5, 0)}) {
        const double h = 1e-6;
        const Vector2 a = p->Forward({q.latitude + h, q.longitude, 0}), b = p->Forward({q.latitude - h, q.longitude, 0});
        const Vector2 c = p->Forward({q.latitude, q.longitude + h, 0}), d = p->Forward({q.latitude, q.longitude - h, 0});
        const Vector2 dphi((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h));
        const Vector2 dlambda((c.x - d.x) / (2 * h * std::cos(q.latitude)), (c.y - d.y) / (2 * h * std::cos(q.latitude)));
        EXPECT_NEAR(dphi.Length(), dlambda.Length(), 1e-8 * dphi.Length());
        EXPECT_NEAR(dphi.x * dlambda.x + dphi.y * dlambda.y, 0, 1e-8 * dphi.Length() * dphi.Length());
    }
}

struct Subject {
    const char* name;
    bool antipode;  // whether the antipode has an image worth inverting
};

TEST(AzimuthalTwoBehaviour, RoundTripsNaNAndClosedOutlines) {
    const Subject subjects[] = {{"Breusing geometric", false}, {"Breusing harmonic", true}, {"fisheye", true}, {"azimuthal extruded globe", true},
                                {"regular star", false},      {"Berghaus star", false},    {"quasiazimuthal equal-area polygon", false},
                                {"Miller oblated stereographic", true}};
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.name);
        const auto p = Make(s.name);
        double worst = 0;
        Spherical at;
        for (int i = 0; i < 3000; ++i) {
            // Not within 0.06 degrees of the antipode, where the far circle's longitudes meet.
            const Spherical q(std::asin(unit(random) * 0.999999), unit(random) * kPi, 0);
            if (!p->IsForwardDefined(q)) continue;
            const double e = AngularError(p->Inverse(p->Forward(q)), q);
            if (!(e <= worst)) worst = e, at = q;
        }
        EXPECT_LT(worst, 1e-12) << at.latitude << " " << at.longitude;
        for (const Spherical& q : {Spherical(lum::kNaN, 0.1, 0), Spherical(0.1, lum::kNaN, 0), Spherical(-INFINITY, 0.1, 0)}) {
            const Vector2 v = p->Forward(q);
            EXPECT_TRUE(v.x != v.x && v.y != v.y);
        }
        const Spherical none = p->Inverse({lum::kNaN, 0});
        EXPECT_TRUE(none.latitude != none.latitude);
        const auto outline = p->GetBoundary();
        ASSERT_EQ(outline->size(), 1u);
        const auto& path = (*outline)[0];
        EXPECT_TRUE(path->IsClosed());
        const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*path);
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const Vector2 end = curves[i]->Evaluate(1.0), start = curves[(i + 1) % curves.size()]->Evaluate(0.0);
            EXPECT_LT(Distance(end, start), 1e-12 * std::fmax(1.0, end.Length())) << "after piece " << i;
            for (double t : {0.0, 0.5, 1.0}) EXPECT_TRUE(std::isfinite(curves[i]->Evaluate(t).x)) << i;
        }
        EXPECT_NE(p->Clone()->GetBoundary(), outline);
    }
    // The star's outline runs round its spikes: three curves a spike.
    EXPECT_EQ([&] {
        const auto star = Make("regular star");
        std::size_t count = 0;
        for (auto it = (*star->GetBoundary())[0]->Begin(); !it->Equals(*(*star->GetBoundary())[0]->End()); it->Next()) ++count;
        return count;
    }(), 18u);
}

}  // namespace

}  // namespace AzimuthalTwoBehaviourTestFile
