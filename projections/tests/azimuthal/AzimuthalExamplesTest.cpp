// The azimuthal projections' worked examples: the points, constants and outline points each
// projection is documented with, as tables run through the aspect objects the catalogue makes (in
// the class's own frame: a polar aspect sees its centre at the north pole, x = rho sin lambda,
// y = -rho cos lambda). A NaN in an expected value means "no image" or "no point".

#include "AzimuthalTestSupport.h"

#include "numerics/curves/ParametricCurve.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/azimuthal/AzimuthalEquidistant.h"
#include "projections/azimuthal/Gnomonic.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/TiltedPerspective.h"
#include "projections/azimuthal/TwoPoint.h"
#include "projections/azimuthal/Wiechel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace AzimuthalExamplesTestFile {
namespace {

using namespace AzimuthalTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kRoot2 = std::sqrt(2.0);

// The sphere of 6,371 km the perspectives' examples are given on.
std::shared_ptr<const Datum> EarthSphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::FromEllipsoid(
        Ellipsoid::FromAxes(UTF8String(), DistanceUnits::Meters(6371000), DistanceUnits::Meters(6371000), -1)));
    return sphere;
}

// The projection an example is about: a catalogue name, parameters by label, an aspect and a
// datum.
struct Subject {
    std::string name;
    Settings settings = {};
    std::uint64_t aspect = 0;
    std::shared_ptr<const Datum> datum = Sphere();

    std::shared_ptr<IProjection> Make() const { return AzimuthalTest::Make(name, settings, aspect, datum); }
    std::string Label() const { return name + (aspect ? " aspect " + std::to_string(aspect) : std::string()); }
};

// Equal within `tolerance`, or both NaN.
bool Close(double got, double want, double tolerance) {
    if (want != want) return got != got;
    return std::fabs(got - want) <= tolerance;
}

struct ForwardExample {
    Subject subject;
    Spherical point;
    Vector2 image;
    double tolerance;
};

struct InverseExample {
    Subject subject;
    Vector2 image;
    Spherical point;
    double tolerance;
};

struct DomainExample {
    Subject subject;
    Spherical point;
    bool defined;
};

// A point of the outline, at parameter t of its single curve.
struct OutlineExample {
    Subject subject;
    double t;
    Vector2 point;
    double tolerance;
};

void CheckForward(const std::vector<ForwardExample>& examples) {
    for (const ForwardExample& e : examples) {
        const Vector2 got = e.subject.Make()->Forward(e.point);
        EXPECT_TRUE(Close(got.x, e.image.x, e.tolerance) && Close(got.y, e.image.y, e.tolerance))
            << e.subject.Label() << " forward of (" << e.point.latitude << ", " << e.point.longitude << ") gives " << got << " for "
            << e.image;
    }
}

void CheckInverse(const std::vector<InverseExample>& examples) {
    for (const InverseExample& e : examples) {
        const Spherical got = e.subject.Make()->Inverse(e.image);
        EXPECT_TRUE(Close(got.latitude, e.point.latitude, e.tolerance) && Close(got.longitude, e.point.longitude, e.tolerance) &&
                    got.height == 0)
            << e.subject.Label() << " inverse of " << e.image << " gives (" << got.latitude << ", " << got.longitude << ", "
            << got.height << ") for (" << e.point.latitude << ", " << e.point.longitude << ", 0)";
    }
}

void CheckDomain(const std::vector<DomainExample>& examples) {
    for (const DomainExample& e : examples) {
        const auto p = e.subject.Make();
        EXPECT_EQ(p->IsForwardDefined(e.point), e.defined)
            << e.subject.Label() << " at (" << e.point.latitude << ", " << e.point.longitude << ", " << e.point.height << ")";
        // What the domain takes has an image (what it refuses may still compute one).
        const Vector2 image = p->Forward(e.point);
        if (e.defined) {
            EXPECT_TRUE(std::isfinite(image.x) && std::isfinite(image.y)) << e.subject.Label() << " gives " << image;
        }
    }
}

void CheckOutline(const std::vector<OutlineExample>& examples) {
    for (const OutlineExample& e : examples) {
        // The traced curves call the projection, which must outlive them.
        const auto projection = e.subject.Make();
        const IProjection::Boundary outline = projection->GetBoundary();
        ASSERT_TRUE(outline && outline->size() == 1u) << e.subject.Label();
        const auto& path = outline->front();
        const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*path);
        ASSERT_EQ(curves.size(), 1u) << e.subject.Label();
        const Vector2 got = curves.front()->Evaluate(e.t);
        EXPECT_TRUE(Close(got.x, e.point.x, e.tolerance) && Close(got.y, e.point.y, e.tolerance))
            << e.subject.Label() << " outline at " << e.t << " is " << got << " for " << e.point;
    }
}

bool NoImage(const Vector2& v) { return v.x != v.x && v.y != v.y; }

// The perspective formulas of any of the classes made from them.
const AzimuthalFamily::Perspective& PerspectiveOf(const IProjection& p) { return dynamic_cast<const AzimuthalFamily::Perspective&>(p); }

double Below(double v) { return std::nextafter(v, -std::numeric_limits<double>::infinity()); }
double Above(double v) { return std::nextafter(v, std::numeric_limits<double>::infinity()); }

// ---- the azimuthal equidistant and Airy ----

TEST(AzimuthalExamples, EquidistantForwardInverseDomainAndOutline) {
    const Subject aeqd{"azimuthal equidistant"};
    CheckForward({
        {aeqd, {kHalfPi - kPi / 6, kHalfPi, 0}, {kPi / 6, 0}, 1e-15},
        {aeqd, {kHalfPi, 0, 0}, {0, 0}, 0},
        {aeqd, {kHalfPi, 2.5, 0}, {0, 0}, 0},
        {aeqd, {-kHalfPi, 0, 0}, {0, -kPi}, 1e-15},
        {aeqd, {-kHalfPi, kHalfPi, 0}, {kPi, 0}, 1e-15},
    });
    CheckInverse({
        {aeqd, {0, 0}, {kHalfPi, 0, 0}, 0},
        {aeqd, {0, -1}, {kHalfPi - 1, 0, 0}, 1e-15},
        // Farther than pi: off the map, NaN (a latitude below -pi/2 would be turned onto the
        // globe by a southern or oblique centre).
        {aeqd, {4, 0}, {kNaN, kNaN, 0}, 0},
    });
    CheckDomain({
        {aeqd, {-kHalfPi, kPi, 0}, true},
        {aeqd, {kHalfPi, -kPi, 0}, true},
        {aeqd, {1.6, 0, 0}, false},
        {aeqd, {0, 3.2, 0}, false},
        {aeqd, {0.3, 0.2, kNaN}, false},
    });
    // The antipode's circle of radius pi, from (0, pi) clockwise through (pi, 0) and (0, -pi).
    CheckOutline({
        {aeqd, 0, {0, kPi}, 1e-14},
        {aeqd, 0.25, {kPi, 0}, 1e-14},
        {aeqd, 0.5, {0, -kPi}, 1e-14},
        {aeqd, 0.75, {-kPi, 0}, 1e-14},
    });
}

TEST(AzimuthalExamples, AiryConstantComesFromTheFilteredRadius) {
    using AzimuthalFamily::Airy;
    const auto constant = [](double beta) {
        const auto p = Make("Airy", {{Airy::kRadius, beta}});
        return dynamic_cast<const AiryPolar&>(*p).GetFormulas().GetConstant();
    };
    const double lnRoot2 = 0.34657359027997264;
    const struct {
        double beta;
        double c;
        double tolerance = 1e-15;  // relative
    } examples[] = {
        {0, 0.5},         // the series' first term, exactly
        {90, lnRoot2},    // the default
        {179, lnRoot2},   // refused by the filter, so the default
        {kNaN, lnRoot2},  // likewise
        {-1, lnRoot2},
        // cos a next to 0 carries a relative error of about 1e-14 in either computation.
        {178.9, -std::log(std::cos(178.9 * kDegree / 2)) / std::pow(std::tan(178.9 * kDegree / 2), 2), 1e-13},
    };
    for (const auto& e : examples) EXPECT_NEAR(constant(e.beta), e.c, e.tolerance * e.c) << e.beta;
    EXPECT_EQ(constant(0), 0.5);
    EXPECT_NE(constant(178.9), lnRoot2);
}

TEST(AzimuthalExamples, AiryBranchesMeetAndTheAntipodeIsTheOnlyPointLeftOut) {
    using AzimuthalFamily::Airy;
    const Subject airy{"Airy"};
    CheckForward({
        {airy, {kHalfPi, 0, 0}, {0, 0}, 0},
        {airy, {kHalfPi, -1.0, 0}, {0, 0}, 0},
        {airy, {-kHalfPi, 0, 0}, {kNaN, kNaN}, 0},
    });
    CheckDomain({
        {airy, {-kHalfPi, 0, 0}, false},
        {airy, {Above(-kHalfPi), 0, 0}, true},
        {airy, {Above(-kHalfPi), 2.0, 0}, true},
        {airy, {-1.5, 0, 0}, true},
        {airy, {1.6, 0, 0}, false},
        {airy, {0, -3.2, 0}, false},
        {airy, {0, 0, kNaN}, false},
    });
    // The series near the centre and the closed form meet at h = 0.001, as do the two forms of
    // the constant at a = 0.001: to about 1e-10 relative (ln cos h rounds next to 1).
    for (const double beta : {0.0, 90.0, 150.0}) {
        const auto p = Make("Airy", {{Airy::kRadius, beta}});
        const Airy& f = dynamic_cast<const AiryPolar&>(*p).GetFormulas();
        const double below = f.Radius(0.001 * (1 - 1e-12)), above = f.Radius(0.001 * (1 + 1e-12));
        EXPECT_NEAR(below, above, 1e-10 * above) << beta;
    }
    const double betaAtSwitch = 2 * 0.001 / kDegree;
    EXPECT_NEAR(Airy::Constant(betaAtSwitch * (1 - 1e-12)), Airy::Constant(betaAtSwitch * (1 + 1e-12)), 1e-10);
}

// ---- the gnomonic ----

TEST(AzimuthalExamples, GnomonicOnTheSphereAndThePolarEllipsoid) {
    const Subject sphere{"gnomonic"};
    const Subject polar{"gnomonic", {}, 1, WGS84()};
    const double aOverB = 1.0033640898209764;
    CheckForward({
        {sphere, {kPi / 4, 0, 0}, {0, -1}, 1e-15},
        {sphere, {0, 0.5, 0}, {kNaN, kNaN}, 0},
        {sphere, {-0.5, 0.5, 0}, {kNaN, kNaN}, 0},
        {sphere, {1e-6, kHalfPi, 0}, {1e6, 0}, 1e-4},
        {polar, {kPi / 4, 0, 0}, {0, -aOverB}, 1e-15},
        // The exact central projection, a/b cos phi out (documented as a cut to (0, 0) within
        // 1e-11 of the pole; the true image keeps the round trip exact).
        {polar, {kHalfPi - 1e-12, kHalfPi, 0}, {aOverB * std::cos(kHalfPi - 1e-12), 0}, 1e-16},
        {polar, {kHalfPi, 1.0, 0}, {0, 0}, 1e-16},
        {polar, {1e-5, 0, 0}, {kNaN, kNaN}, 0},
    });
    CheckInverse({
        {polar, {0, 0}, {kHalfPi, 0, 0}, 0},
        {polar, {0, -aOverB}, {kPi / 4, 0, 0}, 2e-16},
        {polar, {aOverB, 0}, {kPi / 4, kHalfPi, 0}, 2e-16},
    });
    CheckDomain({
        {sphere, {0, 0, 0}, false},
        {sphere, {1e-300, 0, 0}, true},
        {sphere, {kHalfPi, kPi, 0}, true},
        {sphere, {0.5, 0.1, kNaN}, false},
        {polar, {1e-5, 0, 0}, false},
        {polar, {1.1e-5, 0, 0}, true},
        {polar, {1.6, 0, 0}, false},
    });
    // Every aspect's outline is the circle of a million about the centre, counter-clockwise.
    for (const Subject& s : {sphere, polar, Subject{"gnomonic", {}, 2, WGS84()}})
        CheckOutline({{s, 0, {1e6, 0}, 1e-9}, {s, 0.25, {0, 1e6}, 1e-9}});
}

// The oblique aspect with its second centre at (phi0, lambda0) on `datum`.
std::shared_ptr<IProjection> ObliqueGnomonic(double phi0, double lambda0, std::shared_ptr<const Datum> datum) {
    const auto factory = FactoryOf("gnomonic", 2);
    const ProjectionCenter centre(phi0, lambda0, 0);
    return factory->Create(std::move(datum), centre, centre, factory->GetDefaultValues()->Clone());
}

TEST(AzimuthalExamples, ObliqueEllipsoidalGnomonicIsTheSphericalOneWithoutFlatteningAndInvertsEverywhere) {
    // Without flattening: the spherical oblique gnomonic about the centre, x east, y north.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (const auto& [phi0, lambda0] : {std::pair{0.9, 0.3}, std::pair{-0.4, -2.5}, std::pair{0.0, 1.0}, std::pair{1.5, 0.0}}) {
        const auto p = ObliqueGnomonic(phi0, lambda0, Sphere());
        for (int i = 0; i < 300; ++i) {
            const double phi = std::asin(uniform(random)), lambda = kPi * uniform(random);
            const double cosZ = std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(lambda - lambda0);
            const Vector2 got = p->Forward({phi, lambda, 0});
            if (cosZ <= 1e-9) {
                if (cosZ < 0) {
                    EXPECT_TRUE(NoImage(got)) << phi << ", " << lambda;
                }
                continue;
            }
            const double x = std::cos(phi) * std::sin(lambda - lambda0) / cosZ;
            const double y = (std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(lambda - lambda0)) / cosZ;
            const double scale = std::fmax(1.0, std::hypot(x, y));
            EXPECT_NEAR(got.x, x, 1e-14 * scale * scale) << phi0 << " " << phi << ", " << lambda;
            EXPECT_NEAR(got.y, y, 1e-14 * scale * scale) << phi0 << " " << phi << ", " << lambda;
        }
    }

    // On WGS 84 at the default centre: the centre maps to the origin, the far side has no image,
    // and every point of the front hemisphere comes back, next to the axis (where the distance
    // from it is below 0.007) and next to the equator alike.
    const double phi0 = 0.8984726962000035;
    const auto p = ObliqueGnomonic(phi0, 0, WGS84());
    const Vector2 centre = p->Forward({phi0, 0, 0});
    EXPECT_NEAR(centre.x, 0, 1e-15);
    EXPECT_NEAR(centre.y, 0, 1e-15);
    EXPECT_TRUE(NoImage(p->Forward({-phi0, kPi, 0})));
    EXPECT_FALSE(p->IsForwardDefined({-phi0, kPi, 0}));
    std::vector<Spherical> points;
    for (const double phi : {kHalfPi, kHalfPi - 1e-9, kHalfPi - 1e-4, kHalfPi - 0.006, kHalfPi - 0.0075, 1.2, 0.5, 1e-8, 1e-12, 0.0,
                             -1e-12, -1e-8, -0.3})
        for (const double lambda : {0.0, 0.4, -1.0, 2.0})
            if (p->IsForwardDefined({phi, lambda, 0})) points.push_back({phi, lambda, 0});
    EXPECT_GT(points.size(), 30u);
    for (const Spherical& q : points) {
        const Spherical back = p->Inverse(p->Forward(q));
        EXPECT_LE(AngularError(back, q), 1e-12) << q.latitude << ", " << q.longitude << " back as " << back.latitude << ", "
                                                << back.longitude;
    }
}

// ---- Lambert's equal-area, Lorgna, the orthographic, the stereographic and Wiechel ----

TEST(AzimuthalExamples, LambertEqualAreaAndLorgna) {
    for (const Subject& s : {Subject{"Lambert azimuthal equal-area"}, Subject{"Lorgna"}}) {
        SCOPED_TRACE(s.name);
        CheckForward({
            {s, {kHalfPi, 1.3, 0}, {0, 0}, 0},
            {s, {0, 0, 0}, {0, -kRoot2}, 1e-15},
            {s, {0, kHalfPi, 0}, {kRoot2, 0}, 1e-15},
            {s, {-kHalfPi, 0, 0}, {0, -2}, 1e-15},
            {s, {-kHalfPi, kPi, 0}, {0, 2}, 1e-15},
        });
        CheckDomain({
            {s, {-kHalfPi, 0, 0}, true},
            {s, {1.6, 0, 0}, false},
            {s, {0, 0, kNaN}, false},
        });
        CheckOutline({{s, 0, {0, 2}, 1e-15}, {s, 0.25, {2, 0}, 1e-15}});
    }
    const Subject lambert{"Lambert azimuthal equal-area"};
    CheckInverse({
        {lambert, {0, 0}, {kHalfPi, 0, 0}, 0},
        {lambert, {0, -2}, {-kHalfPi, 0, 0}, 1e-15},
        {lambert, {2.0000001, 0}, {kNaN, kNaN, 0}, 0},
    });
}

TEST(AzimuthalExamples, Orthographic) {
    const Subject ortho{"orthographic"};
    CheckForward({
        {ortho, {kHalfPi, -2.0, 0}, {0, 0}, 0},
        {ortho, {kPi / 4, 0, 0}, {0, -kRoot2 / 2}, 1e-15},
        {ortho, {0, 0.3, 0}, {kNaN, kNaN}, 0},
        {ortho, {1e-12, kHalfPi, 0}, {1, 0}, 1e-15},
    });
    CheckInverse({
        // The rim: latitude 0, which the forward refuses.
        {ortho, {1, 0}, {0, kHalfPi, 0}, 1e-15},
        {ortho, {0.6, 0.8}, {0, std::atan2(0.6, -0.8), 0}, 1e-15},
        {ortho, {0.8, 0.7}, {kNaN, kNaN, 0}, 0},
        {ortho, {0, 0}, {kHalfPi, 0, 0}, 0},
    });
    CheckDomain({
        {ortho, {0, 1.0, 0}, false},
        {ortho, {1e-300, 1.0, 0}, true},
        {ortho, {-0.2, 1.0, 0}, false},
        {ortho, {0.5, 1.0, kNaN}, false},
    });
    CheckOutline({{ortho, 0, {1, 0}, 1e-15}, {ortho, 0.25, {0, -1}, 1e-15}});
}

TEST(AzimuthalExamples, Stereographic) {
    const Subject stere{"stereographic"};
    CheckForward({
        {stere, {kHalfPi, 0.7, 0}, {0, 0}, 0},
        {stere, {0, 0, 0}, {0, -2}, 1e-15},
        {stere, {0, kHalfPi, 0}, {2, 0}, 1e-15},
        {stere, {0, kPi, 0}, {0, 2}, 1e-15},
        {stere, {-kHalfPi, 0, 0}, {kNaN, kNaN}, 0},
        {stere, {-1.5, 0, 0}, {0, -2 * std::tan(1.5353981633974483)}, 1e-13},
    });
    EXPECT_NEAR(Make("stereographic")->Forward({-1.5, 0, 0}).y, -56.4765, 1e-4);
    CheckDomain({
        {stere, {-kHalfPi, 0, 0}, false},
        {stere, {-1.5, 0, 0}, true},
        {stere, {Above(-kHalfPi), 0, 0}, true},
        {stere, {1.6, 0, 0}, false},
        {stere, {0, 3.2, 0}, false},
        {stere, {0, 0, kNaN}, false},
    });
    CheckOutline({{stere, 0, {1e6, 0}, 1e-9}, {stere, 0.25, {0, 1e6}, 1e-9}});
}

TEST(AzimuthalExamples, Wiechel) {
    const Subject wiechel{"Wiechel"};
    CheckForward({
        {wiechel, {kHalfPi, 0, 0}, {0, 0}, 1e-16},
        {wiechel, {kHalfPi, 2.0, 0}, {0, 0}, 1e-16},
        {wiechel, {0, 0, 0}, {-1, -1}, 1e-15},
        {wiechel, {0, kHalfPi, 0}, {1, -1}, 1e-15},
        {wiechel, {-kHalfPi, 0, 0}, {-2, 0}, 1e-15},
        {wiechel, {-kHalfPi, kHalfPi, 0}, {0, -2}, 1e-15},
    });
    CheckDomain({
        {wiechel, {-kHalfPi, 0, 0}, true},
        {wiechel, {1.6, 0, 0}, false},
        {wiechel, {0, 0, kNaN}, false},
    });
    CheckOutline({{wiechel, 0, {2, 0}, 1e-15}, {wiechel, 0.25, {0, -2}, 1e-15}});

    // Every point lies at 2 sin(z/2) from the centre, as in Lambert's map: x^2 + y^2 = 2 - 2 sin phi.
    const auto p = Make("Wiechel");
    EXPECT_NEAR(std::hypot(p->Forward({0.3, 1.1, 0}).x, p->Forward({0.3, 1.1, 0}).y), 1.1869960348195443, 1e-15);
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const double phi = std::asin(uniform(random)), lambda = kPi * uniform(random);
        const Vector2 v = p->Forward({phi, lambda, 0});
        EXPECT_NEAR(v.x * v.x + v.y * v.y, 2 - 2 * std::sin(phi), 2e-15) << phi << ", " << lambda;
    }
    // The rim's images are the antipode, though their distance rounds a unit or two below 2 (at
    // 1 rad west it came back 3e-8 rad inside).
    for (int i = -31; i <= 31; ++i) {
        const double lambda = i * 0.1;
        EXPECT_EQ(p->Inverse(p->Forward({-kHalfPi, lambda, 0})).latitude, -kHalfPi) << lambda;
    }
    EXPECT_EQ(p->Inverse({-1.0806046117362793, 1.682941969615793}).latitude, -kHalfPi);
    EXPECT_TRUE(std::isnan(p->Inverse({2 + 1e-14, 0}).latitude));
}

// ---- the perspectives ----

TEST(AzimuthalExamples, VerticalAndFarSidePerspectiveConstants) {
    using AzimuthalFamily::Perspective;
    const auto vertical = Make("vertical perspective", {}, 0, EarthSphere());
    const Perspective& v = PerspectiveOf(*vertical);
    EXPECT_NEAR(v.a, 2.3544184586407155, 1e-15);
    EXPECT_NEAR(v.p, 3.3544184586407155, 1e-15);
    EXPECT_NEAR(v.phiMin / kDegree, 17.3444, 1e-4);
    EXPECT_NEAR(v.rhoH, 0.73532, 1e-5);

    const auto farside = Make("far-side perspective", {}, 0, EarthSphere());
    const Perspective& f = PerspectiveOf(*farside);
    EXPECT_EQ(f.a, -2.4);
    EXPECT_NEAR(f.p, -1.4, 1e-15);
    EXPECT_NEAR(f.phiMin / kDegree, -45.5847, 1e-4);
    EXPECT_NEAR(f.rhoH, std::sqrt(6.0), 1e-15);

    // The lowest drawn latitude: just above asin(1/P), the first whose sine reaches 1/P, and one
    // unit in the last place more.
    for (const Perspective* q : {&v, &f}) {
        EXPECT_GT(q->phiMin, std::asin(1 / q->p));
        EXPECT_GE(std::sin(Below(q->phiMin)), q->oneOverP);
    }
}

TEST(AzimuthalExamples, VerticalAndFarSidePerspectiveForwardInverseAndDomain) {
    using AzimuthalFamily::Perspective;
    const Subject vertical{"vertical perspective", {}, 0, EarthSphere()};
    const Subject farside{"far-side perspective", {}, 0, EarthSphere()};
    const double farPhiMin = PerspectiveOf(*farside.Make()).phiMin;
    const double nearPhiMin = PerspectiveOf(*vertical.Make()).phiMin;
    std::vector<ForwardExample> forward = {
        {farside, {0, 0.7, 0}, {1.10437, -1.31116}, 5e-6},
        {farside, {Below(farPhiMin) - 1e-9, 0, 0}, {kNaN, kNaN}, 0},
        {vertical, {nearPhiMin - 1e-9, 0, 0}, {kNaN, kNaN}, 0},
    };
    for (const char* name : {"vertical perspective", "far-side perspective", "James far-side perspective", "AMS lunar", "Lowry",
                             "Gretschel", "Clarke twilight", "Fischer far-side perspective"})
        forward.push_back({{name, {}, 0, EarthSphere()}, {kHalfPi, 0.4, 0}, {0, 0}, 0});
    CheckForward(forward);
    CheckInverse({
        {vertical, {0, 0}, {kHalfPi, 0, 0}, 0},
        {farside, {0, 0}, {kHalfPi, 0, 0}, 0},
        {farside, {std::sqrt(6.0) * (1 + 1e-9), 0}, {kNaN, kNaN, 0}, 0},
        {vertical, {0, -0.73532 * 1.0001}, {kNaN, kNaN, 0}, 0},
    });
    CheckDomain({
        {vertical, {nearPhiMin, 1.0, 0}, true},
        {vertical, {Below(nearPhiMin), 1.0, 0}, false},
        {farside, {farPhiMin, -2.0, 0}, true},
        {farside, {Below(farPhiMin), -2.0, 0}, false},
        {farside, {1.6, 0, 0}, false},
        {vertical, {0.5, 0, kNaN}, false},
    });

    // (0, 0.7) beyond the far side's equator comes back at latitude 0.
    const auto far = farside.Make();
    const Spherical back = far->Inverse(far->Forward({0, 0.7, 0}));
    EXPECT_NEAR(back.latitude, 0, 1e-15);
    EXPECT_NEAR(back.longitude, 0.7, 1e-15);

    // Next to the centre the series stands in for a sin z / (P - cos z).
    for (const Subject& s : {vertical, farside}) {
        const auto p = s.Make();
        const Perspective& f = PerspectiveOf(*p);
        for (const double z : {0.99999e-4, 0.5e-4, 1e-7}) {
            // z as the projection sees it: pi/2 - phi of the latitude as stored.
            const double phi = kHalfPi - z;
            const long double zl = static_cast<long double>(kHalfPi) - phi;
            const long double rho = f.a * std::sin(zl) / (f.p - std::cos(zl));
            const Vector2 image = p->Forward({phi, 0, 0});
            EXPECT_NEAR(-image.y, static_cast<double>(rho), 1e-15 * z) << s.name << " " << z;
        }
    }
}

TEST(AzimuthalExamples, PerspectiveLatitudesComeBackToWithin1e13HalfADegreeInsideTheHorizon) {
    using AzimuthalFamily::Perspective;
    const Subject subjects[] = {{"vertical perspective", {}, 0, EarthSphere()},
                                {"vertical perspective", {{Perspective::kSurfaceHeight, 300}}, 0, EarthSphere()},
                                {"far-side perspective", {}, 0, EarthSphere()},
                                {"far-side perspective", {{Perspective::kCentreDistance, 3}}, 0, EarthSphere()}};
    for (const Subject& s : subjects) {
        const auto p = s.Make();
        const double lowest = PerspectiveOf(*p).phiMin + 0.5 * kDegree;
        double worst = 0;
        for (int i = 0; i <= 2000; ++i) {
            const double phi = lowest + (kHalfPi - lowest) * i / 2000;
            const Spherical back = p->Inverse(p->Forward({phi, 0.3 + i * 1e-3, 0}));
            worst = std::fmax(worst, std::fabs(back.latitude - phi));
        }
        EXPECT_LE(worst, 1e-13) << s.name << " " << (s.settings.empty() ? 0 : s.settings[0].second);
    }
}

TEST(AzimuthalExamples, PerspectiveViewpointsOnAndInsideTheGlobeDrawNothing) {
    using AzimuthalFamily::Perspective;
    // A height of 0 puts the viewpoint on the surface, a far-side distance of 0.5 inside the globe.
    for (const Subject& s : {Subject{"vertical perspective", {{Perspective::kSurfaceHeight, 0}}},
                             Subject{"far-side perspective", {{Perspective::kCentreDistance, 0.5}}}}) {
        const auto p = s.Make();
        for (const double phi : {kHalfPi, 1.0, 0.0, -1.0}) {
            EXPECT_FALSE(p->IsForwardDefined({phi, 0.3, 0})) << s.name << " " << phi;
        }
        const Spherical back = p->Inverse({0, 0});
        EXPECT_TRUE(back.latitude != back.latitude) << s.name;
    }
    // A far-side distance below -1 is the vertical perspective from that many radii.
    const auto farther = Make("far-side perspective", {{Perspective::kCentreDistance, -3}}, 0, EarthSphere());
    const auto vertical = Make("vertical perspective", {{Perspective::kSurfaceHeight, 2 * 6371.0}}, 0, EarthSphere());
    for (const Spherical& q : {Spherical(1.2, 0.3, 0), Spherical(0.4, -2.0, 0)}) {
        const Vector2 a = farther->Forward(q), b = vertical->Forward(q);
        EXPECT_NEAR(a.x, b.x, 1e-15);
        EXPECT_NEAR(a.y, b.y, 1e-15);
    }
}

TEST(AzimuthalExamples, JamesVariantPicksTheDistanceAndTheMapKeepsIt) {
    using AzimuthalFamily::Perspective;
    const auto james = [](std::uint16_t variant) {
        std::shared_ptr<ProjectionParameterArray> parameters = FactoryOf("James far-side perspective")->GetDefaultValues()->Clone();
        dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(variant);
        const auto factory = FactoryOf("James far-side perspective");
        return factory->Create(Sphere(), factory->GetDefaultCenter(), factory->GetDefaultCenter(), parameters);
    };
    const struct {
        std::uint16_t variant;
        double distance;
    } variants[] = {{0, 1.5}, {1, 1.368}, {7, 1.368}};
    for (const auto& v : variants) {
        const auto p = james(v.variant);
        const auto kept = p->GetParameters();
        ASSERT_EQ(kept->Count(), 1u);
        const auto* real = dynamic_cast<const RealParameterValue*>(kept->Value(0).get());
        ASSERT_TRUE(real) << v.variant;
        EXPECT_EQ(real->GetLabel(), UTF8String(Perspective::kCentreDistance));
        EXPECT_EQ(real->GetValue(), v.distance) << v.variant;
        const auto farside = Make("far-side perspective", {{Perspective::kCentreDistance, v.distance}});
        for (const Spherical& q : {Spherical(0.2, 0.3, 0), Spherical(-0.4, 2.5, 0)}) EXPECT_EQ(p->Forward(q), farside->Forward(q)) << v.variant;
    }
}

TEST(AzimuthalExamples, TiltedPerspectiveAgainstTheVerticalAndAtItsCentre) {
    using AzimuthalFamily::Perspective;
    using AzimuthalFamily::Tilted;
    // Without tilt and azimuth the picture is the vertical perspective's, and the outline its
    // horizon.
    for (const double height : {500.0, 15000.0, 36000.0}) {
        const auto tilted = Make("tilted perspective", {{Tilted::kHeight, height}, {Tilted::kTilt, 0}, {Tilted::kAzimuth, 0}}, 0, EarthSphere());
        const auto vertical = Make("vertical perspective", {{Perspective::kSurfaceHeight, height}}, 0, EarthSphere());
        EXPECT_TRUE(dynamic_cast<const TiltedPerspective&>(*tilted).GetFormulas().fullHorizon);
        for (const Spherical& q : {Spherical(1.5, 0.3, 0), Spherical(1.2, -2.0, 0), Spherical(0.9, 3.0, 0), Spherical(kHalfPi, 0, 0)}) {
            const Vector2 a = tilted->Forward(q), b = vertical->Forward(q);
            EXPECT_TRUE(a == b || (NoImage(a) && NoImage(b))) << height << ": " << q.latitude << " " << a << " " << b;
        }
    }
    // The centre goes to the origin for any azimuth and for any tilt with cos omega >= 0.01;
    // tilted further, the centre itself is not drawn.
    for (const double azimuth : {-170.0, 0.0, 30.0, 120.0}) {
        for (const double tilt : {0.0, 50.0, 89.0, -60.0}) {
            const auto p = Make("tilted perspective", {{Tilted::kAzimuth, azimuth}, {Tilted::kTilt, tilt}}, 0, EarthSphere());
            const Vector2 centre = p->Forward({kHalfPi, 0.3, 0});
            EXPECT_EQ(centre.x, 0) << azimuth << " " << tilt;
            EXPECT_EQ(centre.y, 0) << azimuth << " " << tilt;
        }
        const auto steep = Make("tilted perspective", {{Tilted::kAzimuth, azimuth}, {Tilted::kTilt, 89.9}}, 0, EarthSphere());
        EXPECT_FALSE(steep->IsForwardDefined({kHalfPi, 0, 0})) << azimuth;
        EXPECT_TRUE(NoImage(steep->Forward({kHalfPi, 0, 0}))) << azimuth;
    }
}

TEST(AzimuthalExamples, TiltedPerspectiveStopsDrawingWhereTheTiltDenominatorFallsBelowOneHundredth) {
    using AzimuthalFamily::Tilted;
    // The self-test's camera, whose cut meets the horizon: on the meridian through the middle of
    // the part cut off, w falls from the cut's 0.05 towards the horizon; find where it is 0.01.
    const auto p = Make("tilted perspective", {{Tilted::kAzimuth, 50}, {Tilted::kHeight, 500}, {Tilted::kTilt, 30}}, 0, EarthSphere());
    const Tilted& f = dynamic_cast<const TiltedPerspective&>(*p).GetFormulas();
    ASSERT_FALSE(f.fullHorizon);
    const double lambda = -50 * kDegree;  // the middle: the crossings lie symmetric about -azimuth
    double lo = f.phiMin, hi = kHalfPi;
    ASSERT_LT(f.ProjectToTilt(lo, lambda).w, Tilted::kLeastW);
    ASSERT_GT(f.ProjectToTilt(hi, lambda).w, Tilted::kLeastW);
    for (int i = 0; i < 200 && Above(lo) < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (f.ProjectToTilt(mid, lambda).w < Tilted::kLeastW ? lo : hi) = mid;
    }
    // hi is the first latitude with w >= 0.01, lo the last below.
    EXPECT_NEAR(f.ProjectToTilt(hi, lambda).w, Tilted::kLeastW, 1e-12);
    EXPECT_TRUE(p->IsForwardDefined({hi, lambda, 0}));
    EXPECT_TRUE(std::isfinite(p->Forward({hi, lambda, 0}).x));
    EXPECT_FALSE(p->IsForwardDefined({lo, lambda, 0}));
    EXPECT_TRUE(NoImage(p->Forward({lo, lambda, 0})));
    // The drawn point there runs far out but inverts back.
    const Spherical back = p->Inverse(p->Forward({hi, lambda, 0}));
    EXPECT_LE(AngularError(back, {hi, lambda, 0}), 1e-12);
}

TEST(AzimuthalExamples, TiltedPerspectiveDrawsEveryPointItsDomainTakes) {
    using AzimuthalFamily::Tilted;
    // Tilts up to and past the horizontal: where the line w = 0.05 misses the horizon the whole
    // visible cap may lie on either side of it.
    const Settings cameras[] = {
        {{Tilted::kHeight, 57000}, {Tilted::kTilt, 100}, {Tilted::kAzimuth, 10}},
        {{Tilted::kHeight, 15000}, {Tilted::kTilt, -95}, {Tilted::kAzimuth, 0}},
        {{Tilted::kHeight, 36000}, {Tilted::kTilt, 170}, {Tilted::kAzimuth, 45}},
        {{Tilted::kHeight, 500}, {Tilted::kTilt, 89.9}, {Tilted::kAzimuth, -30}},
        {{Tilted::kHeight, 800}, {Tilted::kTilt, 60}, {Tilted::kAzimuth, -120}},
    };
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (const Settings& camera : cameras) {
        const auto p = Make("tilted perspective", camera, 0, EarthSphere());
        int defined = 0, failures = 0;
        for (int i = 0; i < 4000; ++i) {
            // Half the points in the visible cap, where the cut decides.
            const double phi = i % 2 ? std::asin(uniform(random)) : kHalfPi - 1.2 * std::fabs(uniform(random));
            const Spherical q(phi, kPi * uniform(random), 0);
            if (!p->IsForwardDefined(q)) continue;
            ++defined;
            const Vector2 v = p->Forward(q);
            if (!(std::isfinite(v.x) && std::isfinite(v.y)) && ++failures < 4)
                ADD_FAILURE() << camera[1].second << ": " << q.latitude << ", " << q.longitude << " accepted but gives " << v;
        }
        EXPECT_EQ(failures, 0) << camera[1].second << " (" << defined << " accepted)";
    }
}

// ---- the two-point projections, in the anchors' own frame ----

TEST(AzimuthalExamples, TwoPointAzimuthalWithItsDefaultAnchors) {
    const auto p = Make("two-point azimuthal");
    const auto& f = dynamic_cast<const TwoPointAzimuthal&>(*p).GetFormulas();
    const double halfC = 69.89389203583391 / 2 * kDegree;
    EXPECT_NEAR(f.m.k, std::cos(halfC), 1e-15);
    EXPECT_NEAR(f.m.latitude / kDegree, 37.404863892488166, 1e-12);
    EXPECT_NEAR(f.m.lambdaM / kDegree, -121.88387058684769, 1e-12);
    const Subject tpa{"two-point azimuthal"};
    CheckForward({
        // The direction from M to anchor 1 points south-west: anchor 1 lies on the negative side.
        {tpa, {21.5 * kDegree, -158 * kDegree, 0}, {-0.5728176830735825, 0}, 1e-15},
        {tpa, {39 * kDegree, -77 * kDegree, 0}, {0.5728176830735825, 0}, 1e-15},
        {tpa, {f.m.latitude, f.m.lambdaM, 0}, {0, 0}, 1e-16},
        // 90 degrees and more from M: no image.
        {tpa, {-f.m.latitude, f.m.lambdaM + kPi, 0}, {kNaN, kNaN}, 0},
        {tpa, {f.m.latitude - kHalfPi - 1e-9, f.m.lambdaM, 0}, {kNaN, kNaN}, 0},
    });
    EXPECT_NEAR(0.5728176830735825, std::sin(halfC), 1e-15);
    CheckDomain({
        {tpa, {f.m.latitude - kHalfPi - 1e-9, f.m.lambdaM, 0}, false},
        {tpa, {f.m.latitude - kHalfPi + 1e-6, f.m.lambdaM, 0}, true},
        {tpa, {1.6, 0, 0}, false},
        {tpa, {f.m.latitude, f.m.lambdaM, kNaN}, false},
    });
    CheckOutline({{tpa, 0, {1000, 0}, 1e-12}, {tpa, 0.25, {0, -1000}, 1e-12}});
}

TEST(AzimuthalExamples, TwoPointEquidistantWithItsDefaultAnchors) {
    const auto p = Make("two-point equidistant");
    const double d = dynamic_cast<const TwoPointEquidistant&>(*p).GetFormulas().GetDistance();
    EXPECT_NEAR(d, 1.9247357352973518, 1e-15);
    EXPECT_NEAR(d / kDegree, 110.27923431054745, 1e-12);
    const Subject tpe{"two-point equidistant"};
    const Spherical anchor1{29 * kDegree, 64.5 * kDegree, 0}, anchor2{-39 * kDegree, 158 * kDegree, 0};
    CheckForward({
        {tpe, anchor1, {-0.9623678676486759, 0}, 1e-15},
        {tpe, anchor2, {0.9623678676486759, 0}, 1e-15},
        {tpe, {kHalfPi, 0, 0}, {-1.0223889418866783, 1.0629576142413482}, 1e-14},
        // The antipode of anchor 1 lies on the outline, at the end of the major axis. The map
        // folds there like a square root, so a rounding of the point (1e-16) moves y by 1e-8.
        {tpe, {-anchor1.latitude, anchor1.longitude - kPi, 0}, {kPi - d / 2, 0}, 1e-7},
    });
    // The outline's ellipse: semi-axes 2.179224785941117 and 1.9552157822034502, clockwise.
    CheckOutline({{tpe, 0, {2.179224785941117, 0}, 1e-15}, {tpe, 0.25, {0, -1.9552157822034502}, 1e-15}});
    CheckDomain({
        {tpe, {-kHalfPi, 0, 0}, true},
        {tpe, {-anchor1.latitude, anchor1.longitude - kPi, 0}, true},
        {tpe, anchor2, true},
        {tpe, {1.6, 0, 0}, false},
        {tpe, {0, 0, kNaN}, false},
    });

    // Distances from each anchor are true: the plane distance from an anchor's image to any
    // point's image is the great-circle distance, over random points and points close to the
    // anchors (a few units of roundoff; some ten times that next to the anchors' antipodes,
    // where the map folds onto its outline).
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<Spherical> points;
    for (int i = 0; i < 20000; ++i) points.push_back({std::asin(uniform(random)), kPi * uniform(random), 0});
    for (const double off : {1e-9, 1e-6, 1e-3})
        for (const Spherical& a : {anchor1, anchor2}) {
            points.push_back({a.latitude + off, a.longitude, 0});
            points.push_back({a.latitude, a.longitude - off, 0});
        }
    const Vector2 image1 = p->Forward(anchor1), image2 = p->Forward(anchor2);
    double worst = 0;
    for (const Spherical& q : points) {
        const Vector2 v = p->Forward(q);
        const double z1 = AngularError(q, anchor1), z2 = AngularError(q, anchor2);
        const double error = std::fmax(std::fabs(std::hypot(v.x - image1.x, v.y - image1.y) - z1),
                                       std::fabs(std::hypot(v.x - image2.x, v.y - image2.y) - z2));
        EXPECT_LE(error, 1e-13) << q.latitude << ", " << q.longitude;
        worst = std::fmax(worst, error != error ? 1.0 : error);
    }
    std::printf("two-point equidistant: anchor distances over %zu points within %.2e\n", points.size(), worst);
}

TEST(AzimuthalExamples, TwoPointCentresAreThoseTheirProvidersGive) {
    for (const char* name : {"two-point azimuthal", "two-point equidistant"}) {
        SCOPED_TRACE(name);
        const auto factory = FactoryOf(name);
        std::shared_ptr<ProjectionParameterArray> parameters = factory->GetDefaultValues()->Clone();
        dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(0)).SetValue({-12, 40, 0});
        dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(1)).SetValue({50, 100, 0});
        ProjectionCenter fromProvider(0, 0, 0);
        factory->ConstrainCenter(fromProvider, *parameters);
        // The default centre is the one the default anchors give.
        ProjectionCenter fromDefaults(0, 0, 0);
        factory->ConstrainCenter(fromDefaults, *factory->GetDefaultValues());
        EXPECT_TRUE(fromDefaults.Equals(factory->GetDefaultCenter()));
        // Whatever centres it is handed, the projection takes the centre its anchors give.
        const auto p = factory->Create(Sphere(), {0.1, 0.2, 0.3}, {-0.4, 1.0, 2.0}, parameters);
        EXPECT_TRUE(p->GetCenter().Equals(fromProvider));
        EXPECT_TRUE(p->GetCenter2().Equals(fromProvider));
        // The map puts M at the origin; the centre's rotation only records the turn that would
        // put north up there (the map itself stays in the anchors' frame).
        const auto full = Full(name, fromProvider, parameters);
        const Vector2 origin = full->Forward({fromProvider.GetLatitude(), fromProvider.GetLongitude(), 0});
        EXPECT_NEAR(origin.x, 0, 1e-12);
        EXPECT_NEAR(origin.y, 0, 1e-12);
    }
}

}  // namespace

}  // namespace AzimuthalExamplesTestFile
