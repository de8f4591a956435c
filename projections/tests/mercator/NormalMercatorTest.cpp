// The normal Mercator on the sphere and the ellipsoid, the web maps Mercator and the Hotine
// oblique Mercator, made by name as the program makes them: worked examples, the closed-form
// analyzer, outlines, and agreement with PROJ over committed tables.

#include "MercatorTestSupport.h"
#include "MercatorReference.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/geodesy/Geodesics.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/mercator/MercatorHotine.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace NormalMercatorTestFile {
using namespace MercatorTest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
using lum::kQuarterPi;

// The point of a table row, its longitude carried past ±180° where the row's is.
Spherical Unwrapped(const ReferenceRow& r) {
    Spherical p(r.latitudeDegrees * kDegree, 0.0, 0.0);
    WrappedLongitude::Set(p, r.longitudeDegrees * kDegree);
    return p;
}

// A wrapped input point carrying the unwrapped longitude λ.
Spherical Carried(double phi, double lambda) {
    Spherical p(phi, 0.0, 0.0);
    WrappedLongitude::Set(p, lambda);
    return p;
}

// |Δ| allowed for a Mercator ordinate at latitude φ: `base` and what the secant makes of the
// last bits next to the poles: the sphere's ln tan(π/4 + φ/2) rounds π/4 + φ/2; the program's
// pole is the double nearest π/2, 6.1e-17 short of PROJ's.
double OrdinateTolerance(double phi, double base) { return base + 4e-16 / std::cos(phi); }

// ---- the closed forms a caller may take a map's halves for ----

// The maps that name their closed form (IProjection::FormOfAxes) keep it on random points, and no
// other map names one: a reprojection bounds where points land by the named form instead of
// computing them, so a wrong claim would let it skip pixels it should paint.
TEST(NormalMercator, NamesItsClosedFormAndKeepsIt) {
    using Form = IProjection::AxesForm;
    const struct {
        const char* name;
        bool sphere;
        Form form;
    } cases[] = {
        {"Mercator", true, Form::kSphericalMercator},
        {"plate carr\u00e9e", true, Form::kAngles},
        {"ellipsoidal Mercator", false, Form::kNone},
        {"Miller cylindric", true, Form::kNone},
        {"ellipsoidal transverse Mercator", false, Form::kNone},
    };
    std::mt19937_64 random(56);
    std::uniform_real_distribution<double> latitude(-1.5, 1.5), longitude(-kPi, kPi), turns(-3, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.sphere ? " on the sphere" : " on WGS 84"));
        const auto datum = c.sphere ? UnitSphere() : Wgs84();
        const auto m = Make(c.name, datum);
        EXPECT_EQ(m->FormOfAxes(), c.form);
        EXPECT_EQ(MakeFull(c.name, datum)->FormOfAxes(), Form::kNone) << "a full projection's chain is more than its class";
        if (c.form == Form::kNone) continue;
        EXPECT_TRUE(m->ForwardsByAxes());
        EXPECT_TRUE(m->InvertsValidByAxes());
        std::uint32_t wrong = 0;
        for (int i = 0; i < 2000; ++i) {
            const double phi = latitude(random), lambda = longitude(random) + 2 * kPi * std::round(turns(random));
            // The forms in long double, rounded once.
            const double y = c.form == Form::kAngles ? phi : static_cast<double>(std::atanh(std::sin(static_cast<long double>(phi))));
            const double x = m->ForwardX(Carried(phi, lambda)), yGot = m->ForwardY(phi);
            wrong += x != lambda || !(std::fabs(yGot - y) <= 1e-15 * (1 + std::fabs(y)));
            const double wrapped = std::remainder(lambda, 2 * kPi);
            if (c.form == Form::kAngles) {
                wrong += m->InverseLatitude(phi) != phi || m->InverseLongitude(wrapped) != wrapped;
            } else {
                const double inverse = static_cast<double>(std::atan(std::sinh(static_cast<long double>(y))));
                wrong += !(std::fabs(m->InverseLatitude(y) - inverse) <= 1e-15) || m->InverseLongitude(x) != x;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// ---- the sphere ----

TEST(NormalMercator, SphericalWorkedExamples) {
    const auto m = Make("Mercator", UnitSphere());
    // The poles lie at infinity: no point of the plane.
    EXPECT_TRUE(std::isnan(m->Forward(Spherical(kHalfPi, 0.0, 0.0)).y));
    EXPECT_TRUE(std::isnan(m->Forward(Spherical(-kHalfPi, 0.0, 0.0)).y));
    EXPECT_EQ(m->Forward(Spherical(0.0, 0.0, 0.0)).x, 0);
    EXPECT_NEAR(m->Forward(Spherical(0.0, 0.0, 0.0)).y, 0, 1e-15);
    EXPECT_NEAR(m->Forward(Spherical(kPi / 4, 1.0, 0.0)).y, std::asinh(1.0), 1e-15);
    // The domain stops 1e-6 short of the poles.
    EXPECT_FALSE(m->IsForwardDefined(Spherical(kHalfPi - 5e-7, 0.0, 0.0)));
    EXPECT_TRUE(m->IsForwardDefined(Spherical(kHalfPi - 1e-6, 0.0, 0.0)));
    EXPECT_FALSE(m->IsForwardDefined(Spherical(-kHalfPi + 5e-7, 0.0, 0.0)));
    EXPECT_FALSE(m->IsForwardDefined(Spherical(0.0, kPi + 1e-9, 0.0)));
    // The inverse neither wraps nor tests the longitude.
    EXPECT_TRUE(Same(m->Inverse(Vector2(4.0, 0.0)), Spherical(0.0, 4.0, 0.0)));
    const Spherical p(0.7, 2.0, 0.0);
    const Spherical back = m->Inverse(m->Forward(p));
    EXPECT_NEAR(back.latitude, 0.7, 1e-15);
    EXPECT_EQ(back.longitude, 2.0);
    // A longitude carried one turn on keeps growing.
    EXPECT_NEAR(m->Forward(Carried(0.2, 1.5 * kPi)).x, 1.5 * kPi, 1e-15);
    EXPECT_NEAR(m->Forward(Carried(0.2, -3.5 * kPi)).x, -3.5 * kPi, 1e-14);
    // NaN in, NaN out, and never in the domain.
    EXPECT_TRUE(std::isnan(m->Forward(Spherical(kNaN, 0.1, 0.0)).y));
    EXPECT_TRUE(std::isnan(m->Forward(Spherical(0.1, kNaN, 0.0)).x));
    EXPECT_FALSE(m->IsForwardDefined(Spherical(kNaN, 0.1, 0.0)));
    EXPECT_FALSE(m->IsForwardDefined(Spherical(0.1, kNaN, 0.0)));
    EXPECT_FALSE(m->IsForwardDefined(Spherical(0.1, 0.1, kNaN)));
}

// Next to the equator the ordinate is the latitude itself to the last bits (y = phi + O(phi^3),
// on the ellipsoid (1 - e^2) phi + O(phi^3)): ln tan(pi/4 + phi/2) kept only 1e-7 of phi at
// 1e-10, the sum pi/4 + phi/2 having rounded most of phi away; asinh(tan phi) keeps every bit,
// and so does the inverse atan(sinh y).
TEST(NormalMercator, OrdinatesNextToTheEquatorKeepTheirDigits) {
    const double e2 = Wgs84()->GetEccentricitySquared();
    const struct {
        const char* name;
        std::shared_ptr<const Datum> datum;
        double slope;  // dy/dphi at the equator
    } cases[] = {{"Mercator", UnitSphere(), 1}, {"Web maps Mercator", Wgs84(), 1}, {"ellipsoidal Mercator", Wgs84(), 1 - e2}};
    for (const auto& c : cases) {
        const auto m = Make(c.name, c.datum);
        for (double phi : {1e-10, -3e-9, 2.5e-16, 1e-300}) {
            const double y = m->Forward(Spherical(phi, 0.0, 0.0)).y;
            const double want = c.slope * phi;  // the cubic term is below 2e-18 of it
            EXPECT_NEAR(y, want, 4e-16 * std::fabs(want)) << c.name << " " << phi;
            EXPECT_NEAR(m->Inverse(Vector2(0.0, y)).latitude, phi, 4e-16 * std::fabs(phi)) << c.name << " " << phi;
        }
    }
}

// Up to the domain's edge 1e-6 short of the poles the spherical ordinate, and up to 1.2 its
// inverse, stay within 5 units in the last place of asinh(tan phi) and atan(sinh y) in long
// double: ln tan(pi/4 + phi/2) and 2 (atan(e^y) - pi/4) were up to 9 units off above 1/4 rad, the
// tangent lost up to 197 units of the distance from pi/2 above 1.2, and the series below 1/4,
// with the switch between the two, must match both.
TEST(NormalMercator, SphericalOrdinateAndLatitudeToTheLastBits) {
    const auto m = Make("Mercator", UnitSphere());
    const auto ulps = [](double got, long double want) {
        const double w = std::fabs(static_cast<double>(want));
        return static_cast<double>(std::fabs(got - want) / (std::nextafter(w, kInfinity) - w));
    };
    double worstOrdinate = 0, worstLatitude = 0;
    for (int i = 1; i < 20000; ++i) {
        // Half the points evenly in latitude, half spread over the decades next to the equator
        // and the switch at 1/4.
        const double phi = i % 2 ? (i * 1.2 / 20000) : std::ldexp(1.0 + (i % 997) / 997.0, -1 - i % 40);
        const double y = m->Forward(Spherical(phi, 0.0, 0.0)).y;
        worstOrdinate = std::max(worstOrdinate, ulps(y, std::asinh(std::tan(static_cast<long double>(phi)))));
        const double back = m->Inverse(Vector2(0.0, phi)).latitude;
        worstLatitude = std::max(worstLatitude, ulps(back, std::atan(std::sinh(static_cast<long double>(phi)))));
        EXPECT_EQ(m->Forward(Spherical(-phi, 0.0, 0.0)).y, -y) << phi;
        // Towards the poles: 1.2 to 1e-6 short of pi/2, evenly and crowding onto the edge.
        const double high = i % 2 ? 1.2 + (kHalfPi - 1e-6 - 1.2) * i / 20000 : kHalfPi - std::pow(10.0, -1.1 - (i % 1000) * 0.0049);
        worstOrdinate =
            std::max(worstOrdinate, ulps(m->Forward(Spherical(high, 0.0, 0.0)).y, std::asinh(std::tan(static_cast<long double>(high)))));
    }
    EXPECT_LE(worstOrdinate, 5);
    EXPECT_LE(worstLatitude, 5);
    std::printf("spherical Mercator: ordinate within %.2f, latitude within %.2f units in the last place\n", worstOrdinate, worstLatitude);
}

// Beyond y = 1.2 the spherical latitude, pi/2 - 2 atan(e^-|y|) from 0.6 up, stays within a few
// units in the last place of atan(sinh y) out to where it is pi/2, and is odd.
TEST(NormalMercator, SphericalLatitudeOutToThePoles) {
    const auto m = Make("Mercator", UnitSphere());
    double worst = 0, worstAt = 0;
    for (int i = 0; i < 20000; ++i) {
        const double y = i % 2 ? 0.5 + 40.0 * i / 20000 : 0.6 + std::ldexp(1.0 + (i % 997) / 997.0, -1 - i % 50);
        const long double want = std::atan(std::sinh(static_cast<long double>(y)));
        const double got = m->Inverse(Vector2(0.0, y)).latitude;
        const double w = std::fabs(static_cast<double>(want));
        // Where the latitude rounds to the pole, which lies at infinity, no point inverts to it.
        if (got != got) {
            EXPECT_EQ(static_cast<double>(want), kHalfPi) << y;
            EXPECT_TRUE(std::isnan(m->Inverse(Vector2(0.0, -y)).latitude)) << y;
            continue;
        }
        const double error = static_cast<double>(std::fabs(got - want) / (std::nextafter(w, kInfinity) - w));
        if (error > worst) worst = error, worstAt = y;
        EXPECT_EQ(m->Inverse(Vector2(0.0, -y)).latitude, -got) << y;
    }
    EXPECT_LE(worst, 4) << "at " << worstAt;
    EXPECT_TRUE(std::isnan(m->Inverse(Vector2(0.0, 800.0)).latitude));
    std::printf("spherical Mercator: latitude beyond 1/2 within %.2f units in the last place\n", worst);
}

// The ellipsoid's ordinate, the isometric latitude asinh(tan phi) - e atanh(e sin phi), within a
// few units in the last place of its long double value from the equator to 1e-6 short of the
// pole, across the switches at 1/4 and pi/4 where its sine comes from a different formula.
TEST(NormalMercator, EllipsoidalOrdinateToTheLastBits) {
    const auto datum = Wgs84();
    const auto m = Make("ellipsoidal Mercator", datum);
    const long double e = datum->GetModuli().GetK();
    double worst = 0, worstAt = 0;
    for (int i = 1; i < 20000; ++i) {
        const double phi = i % 2 ? i * (kHalfPi - 1e-6) / 20000 : kHalfPi - std::pow(10.0, -0.05 - (i % 1000) * 0.00595);
        const long double p = phi;
        const long double want = std::asinh(std::tan(p)) - e * std::atanh(e * std::sin(p));
        const double got = m->Forward(Spherical(phi, 0.0, 0.0)).y;
        const double w = std::fabs(static_cast<double>(want));
        const double error = static_cast<double>(std::fabs(got - want) / (std::nextafter(w, kInfinity) - w));
        if (error > worst) worst = error, worstAt = phi;
        EXPECT_EQ(m->Forward(Spherical(-phi, 0.0, 0.0)).y, -got) << phi;
    }
    EXPECT_LE(worst, 4) << "at " << worstAt;
    std::printf("ellipsoidal Mercator: ordinate within %.2f units in the last place\n", worst);
}

TEST(NormalMercator, EllipsoidalWorkedExamples) {
    const auto m = Make("ellipsoidal Mercator", Wgs84());
    // The poles lie at infinity: no image, and not in the domain.
    EXPECT_FALSE(m->Forward(Spherical(kHalfPi, 0.0, 0.0)).IsValid());
    EXPECT_FALSE(m->Forward(Spherical(-kHalfPi, 0.0, 0.0)).IsValid());
    EXPECT_FALSE(m->IsForwardDefined(Spherical(kHalfPi, 0.0, 0.0)));
    EXPECT_TRUE(m->IsForwardDefined(Spherical(std::nextafter(kHalfPi, 0.0), 0.0, 0.0)));
    EXPECT_FALSE(m->IsForwardDefined(Spherical(0.1, 0.1, kNaN)));
    EXPECT_EQ(m->Inverse(Vector2(4.0, 0.0)).longitude, 4.0);
    // Forward then inverse, on the Earth and on a much flatter ellipsoid.
    const auto flat = Make("ellipsoidal Mercator", std::make_shared<const Datum>(Datum::FromEllipsoid(
                                                       Ellipsoid::FromFlattening(UTF8String(), DistanceUnits::Meters(1), 0.1, -1))));
    for (const auto& projection : {m, flat}) {
        for (double phi : {-1.5707, -1.2, -0.5, 0.0, 1e-10, 0.3, 0.9, 1.4, 1.57, 1.5707963}) {
            const Spherical p(phi, -2.5, 0.0);
            EXPECT_LE(AngularError(projection->Inverse(projection->Forward(p)), p), 1e-15) << phi;
        }
        // The poles' own images are infinite, but no inverse takes an infinite plane point: a
        // map gets NaN for one, as for every non-finite input.
        EXPECT_TRUE(std::isnan(projection->Inverse(Vector2(0.0, kInfinity)).latitude));
        EXPECT_TRUE(std::isnan(projection->Inverse(Vector2(0.0, -kInfinity)).latitude));
    }
    // On a sphere the ellipsoidal class is the spherical one; only its domain differs.
    const auto sphere = Make("Mercator", UnitSphere());
    const auto onSphere = Make("ellipsoidal Mercator", UnitSphere());
    for (double phi : {-1.5, -0.7, 0.0, 1e-9, 0.4, 1.2, 1.5707}) {
        const Spherical p(phi, 0.3, 0.0);
        EXPECT_NEAR(onSphere->Forward(p).y, sphere->Forward(p).y, 1e-15 + 4e-16 / std::cos(phi)) << phi;
        EXPECT_NEAR(onSphere->Inverse(sphere->Forward(p)).latitude, phi, 1e-15) << phi;
    }
}

TEST(NormalMercator, AgreesWithProjOnTheSphereAndTheEllipsoid) {
    for (const char* name : {"Mercator", "ellipsoidal Mercator"}) {
        const bool sphere = std::string(name) == "Mercator";
        const auto m = Make(name, sphere ? UnitSphere() : Wgs84());
        const double tolerance = sphere ? 1e-9 : kMillimetre;
        const auto rows = LoadTable(sphere ? "merc_sphere.csv" : "merc_wgs84.csv");
        ASSERT_GT(rows.size(), 1700u);
        double worstX = 0, worstY = 0, worstInverse = 0;
        for (const auto& r : rows) {
            const Spherical p = Unwrapped(r);
            const Vector2 got = m->Forward(p);
            const double dx = std::fabs(got.x - r.values[0]), dy = std::fabs(got.y - r.values[1]);
            EXPECT_LE(dx, 1e-15 * std::fmax(1, std::fabs(r.values[0]))) << name << " " << r.latitudeDegrees << " " << r.longitudeDegrees;
            EXPECT_LE(dy, OrdinateTolerance(p.latitude, tolerance)) << name << " " << r.latitudeDegrees << " " << r.longitudeDegrees;
            worstX = std::fmax(worstX, dx);
            if (std::fabs(r.latitudeDegrees) < 89.99) worstY = std::fmax(worstY, dy);
            // The inverse of the reference's image is the point (its unwrapped longitude included).
            const Spherical back = m->Inverse(Vector2(r.values[0], r.values[1]));
            const double dPhi = std::fabs(back.latitude - p.latitude);
            const double dLambda = std::fabs(back.longitude - r.longitudeDegrees * kDegree) * std::cos(p.latitude);
            EXPECT_LE(std::fmax(dPhi, dLambda), std::fabs(r.latitudeDegrees) < 89.99 ? tolerance : 1e-12) << name << " " << r.latitudeDegrees;
            worstInverse = std::fmax(worstInverse, std::fmax(dPhi, dLambda));
        }
        std::printf("%-21s vs PROJ merc, %zu points: x %.3g, y %.3g (within 89.99 degrees), inverse %.3g rad\n", name,
                    rows.size(), worstX, worstY, worstInverse);
    }
}

// Every quantity of the closed-form analyzer at 60°, where sec φ = 2, independent of λ.
TEST(NormalMercator, AnalyzerTableIsExact) {
    const auto m = Make("Mercator", UnitSphere());
    for (double lambda : {0.0, 1.0, -2.5}) {
        const auto a = m->GetAnalyzer()->Clone();
        const Spherical p(kPi / 3, lambda, 0.0);
        EXPECT_EQ(a->XPhiImpl(p), 0);
        EXPECT_EQ(a->XLambdaImpl(p), 1);
        EXPECT_EQ(a->YPhiImpl(p), 2);
        EXPECT_EQ(a->YLambdaImpl(p), 0);
        EXPECT_EQ(a->PhiPartials(p), Vector2(0, 2));
        EXPECT_EQ(a->LambdaPartials(p), Vector2(1, 0));
        const auto partials = a->PartialsImpl(p);
        EXPECT_EQ(partials.phi, Vector2(0, 2));
        EXPECT_EQ(partials.lambda, Vector2(1, 0));
        EXPECT_EQ(a->ScaleHSquared(p), 4);
        EXPECT_EQ(a->ScaleKSquared(p), 4);
        EXPECT_EQ(a->ScaleH(p), 2);
        EXPECT_EQ(a->ScaleK(p), 2);
        EXPECT_EQ(a->ScalesHK(p).h, 2);
        EXPECT_EQ(a->ScalesHK(p).k, 2);
        EXPECT_EQ(a->SinIntersectionAngle(p), 1);
        EXPECT_EQ(a->IntersectionAngleImpl(p), kHalfPi);
        EXPECT_EQ(a->TissotAPrime(p), 4);  // the scale sum
        EXPECT_EQ(a->TissotBPrime(p), 0);  // the scale difference
        EXPECT_EQ(a->TissotPrimes(p).aPrime, 4);
        EXPECT_EQ(a->TissotPrimes(p).bPrime, 0);
        EXPECT_EQ(a->TissotA(p), 2);
        EXPECT_EQ(a->TissotB(p), 2);
        EXPECT_EQ(a->TissotAB(p).a, 2);
        EXPECT_EQ(a->TissotAB(p).b, 2);
        EXPECT_EQ(a->TissotAzimuth(p), kHalfPi);
        EXPECT_EQ(a->SinHalfAngularDeformation(p), 0);
        EXPECT_EQ(a->AngularDeformation(p), 0);
        EXPECT_EQ(a->ArealScale(p), 4);
        EXPECT_EQ(a->Isocol(p), kHalfPi);
        EXPECT_EQ(a->ConeFactor(p), 0);
    }
    // Elsewhere the same closed forms agree with the generic analyzer's numeric ones.
    const auto closed = m->GetAnalyzer();
    const auto numeric = ProjectionAnalyzer::Create(*m, 0);
    for (double phi : {-1.2, -0.3, 0.0, 0.8, 1.4}) {
        const Spherical p(phi, 0.4, 0.0);
        EXPECT_NEAR(closed->ScaleH(p), numeric->ScaleH(p), 1e-8 * numeric->ScaleH(p)) << phi;
        EXPECT_NEAR(closed->ArealScale(p), numeric->ArealScale(p), 1e-8 * numeric->ArealScale(p)) << phi;
        EXPECT_NEAR(closed->PhiPartials(p).y, numeric->PhiPartials(p).y, 1e-8 * numeric->PhiPartials(p).y) << phi;
    }
}

// The meridians ±180° and the parallels 1e-6 + 16·2⁻⁵³ short of the poles.
TEST(NormalMercator, OutlinesAreTheWorldRectangleShortOfThePoles) {
    const double n = kHalfPi - (1e-6 + 16 * 0x1p-53);
    for (const char* name : {"Mercator", "ellipsoidal Mercator"}) {
        SCOPED_TRACE(name);
        const auto m = Make(name, std::string(name) == "Mercator" ? UnitSphere() : Wgs84());
        const auto curves = ExpectOneClosedPath(*m);
        ASSERT_EQ(curves.size(), 4u);
        const auto* west = dynamic_cast<const BoundingPlaneCurves::Meridian*>(curves[0].get());
        const auto* north = dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[1].get());
        const auto* east = dynamic_cast<const BoundingPlaneCurves::Meridian*>(curves[2].get());
        const auto* south = dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[3].get());
        ASSERT_TRUE(west && north && east && south);
        EXPECT_TRUE(Same(west->PointAt(0), Spherical(-n, -kPi, 0.0)));
        EXPECT_TRUE(Same(west->PointAt(1), Spherical(n, -kPi, 0.0)));
        EXPECT_TRUE(Same(north->PointAt(0), Spherical(n, -kPi, 0.0)));
        EXPECT_EQ(north->GetSpan(), 2 * kPi);
        EXPECT_TRUE(Same(east->PointAt(0), Spherical(n, kPi, 0.0)));
        EXPECT_TRUE(Same(east->PointAt(1), Spherical(-n, kPi, 0.0)));
        EXPECT_TRUE(Same(south->PointAt(0), Spherical(-n, kPi, 0.0)));
        EXPECT_EQ(south->GetSpan(), -2 * kPi);
        EXPECT_EQ(curves[1]->Evaluate(0.5), m->Forward(Spherical(n, 0.0, 0.0)));
    }
}

// ---- web maps ----

TEST(WebmapsMercator, WorkedExamples) {
    const auto w = Make("Web maps Mercator", Wgs84());
    const double limit = 85 * kDegree;
    EXPECT_NEAR(w->Forward(Spherical(limit, 0.0, 0.0)).y, 3.131301331471645, 1e-14);
    EXPECT_TRUE(w->IsForwardDefined(Spherical(limit, kPi, 0.0)));
    EXPECT_TRUE(w->IsForwardDefined(Spherical(-limit, -kPi, 0.0)));
    EXPECT_FALSE(w->IsForwardDefined(Spherical(85.0001 * kDegree, 0.0, 0.0)));
    EXPECT_FALSE(w->IsForwardDefined(Spherical(-85.0001 * kDegree, 0.0, 0.0)));
    // The geodetic latitude in the sphere's formulas: no conformal latitude.
    const auto sphere = Make("Mercator", UnitSphere());
    for (const Spherical& p : {Spherical(0.3, 0.2, 0.0), Spherical(-1.2, 3.0, 0.0), Carried(0.5, 4.0)})
        EXPECT_EQ(w->Forward(p), sphere->Forward(p));
    // The inverse does not clip at 85°.
    const Spherical top = w->Inverse(Vector2(0, kPi));
    EXPECT_NEAR(top.latitude / kDegree, 85.0511287798066, 1e-12);
    EXPECT_EQ(top.longitude, 0);
    // The outline: meridians ±180° between ±85°, the parallels ±85°.
    const auto curves = ExpectOneClosedPath(*w);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0]->Evaluate(0), w->Forward(Spherical(-limit, -kPi, 0.0)));
    EXPECT_EQ(curves[1]->Evaluate(0.5), w->Forward(Spherical(limit, 0.0, 0.0)));
    EXPECT_EQ(curves[2]->Evaluate(0), w->Forward(Spherical(limit, kPi, 0.0)));
    EXPECT_EQ(curves[3]->Evaluate(0.5), w->Forward(Spherical(-limit, 0.0, 0.0)));
}

TEST(WebmapsMercator, AgreesWithProj) {
    const auto w = Make("Web maps Mercator", Wgs84());
    const auto rows = LoadTable("webmerc.csv");
    ASSERT_GT(rows.size(), 850u);
    double worst = 0, worstInverse = 0;
    for (const auto& r : rows) {
        const Spherical p = Unwrapped(r);
        const Vector2 got = w->Forward(p);
        const double d = std::fmax(std::fabs(got.x - r.values[0]), std::fabs(got.y - r.values[1]));
        EXPECT_LE(d, kMillimetre) << r.latitudeDegrees << " " << r.longitudeDegrees;
        worst = std::fmax(worst, d);
        const Spherical back = w->Inverse(Vector2(r.values[0], r.values[1]));
        const double a = std::fmax(std::fabs(back.latitude - p.latitude),
                                   std::fabs(back.longitude - r.longitudeDegrees * kDegree) * std::cos(p.latitude));
        EXPECT_LE(a, 1.57e-10) << r.latitudeDegrees << " " << r.longitudeDegrees;
        worstInverse = std::fmax(worstInverse, a);
    }
    std::printf("web maps Mercator vs PROJ webmerc, %zu points: %.3g mm, inverse %.3g rad\n", rows.size(),
                worst / kMillimetre, worstInverse);
}

// ---- Hotine ----

// A Hotine on `datum` centred at (φc, λc) with the central line's azimuth αc there (degrees).
std::shared_ptr<IProjection> Hotine(std::shared_ptr<const Datum> datum, double latc, double lonc, double alpha, double k0 = 1) {
    const auto factory = FactoryOf("Hotine");
    return Make("Hotine", datum, WithReal(*factory, k0), ProjectionCenter(latc * kDegree, lonc * kDegree, alpha * kDegree - kHalfPi));
}

TEST(Hotine, DefaultsAndTheCentre) {
    const auto factory = FactoryOf("Hotine");
    for (const auto& datum : {UnitSphere(), Wgs84()}) {
        const auto h = Make("Hotine", datum);
        EXPECT_TRUE(h->GetCenter().Equals(ProjectionCenter(kQuarterPi, 0, kQuarterPi)));
        EXPECT_EQ(dynamic_cast<const Mercator::MercatorHotine&>(*h).GetScaleFactor(), 1);
        const Vector2 centre = h->Forward(Spherical(kQuarterPi, 0.0, 0.0));
        EXPECT_NEAR(centre.x, 0, 1e-15);
        EXPECT_NEAR(centre.y, 0, 1e-15);
    }
    // The scale along the central line at the centre is k0 (1 by default).
    const auto sphere = Make("Hotine", UnitSphere());
    EXPECT_NEAR(sphere->GetAnalyzer()->ScaleH(Spherical(kQuarterPi, 0.0, 0.0)), 1, 1e-9);
    EXPECT_NEAR(Hotine(Wgs84(), 30, 20, 40, 0.9996)->GetAnalyzer()->ScaleH(Spherical(30 * kDegree, 20 * kDegree, 0.0)), 0.9996, 1e-9);
    // The filter of the scale turns 0 into 1.
    auto parameters = factory->GetDefaultValues()->Clone();
    EXPECT_FALSE(std::static_pointer_cast<RealParameterValue>(parameters->Value(0))->SetValue(0));
    EXPECT_EQ(std::static_pointer_cast<RealParameterValue>(parameters->Value(0))->GetValue(), 1);
}

TEST(Hotine, CentralLineBandWrapAndTheEquatorialCentre) {
    // On the sphere the central line is the great circle through the centre with azimuth αc:
    // along it v stays 0 and u is the distance from the centre; across it v grows until the band
    // ends 5° short of the circle's poles.
    const Spherical centre(40 * kDegree, -30 * kDegree, 0.0);
    const double alpha = 50 * kDegree;
    const auto s = Hotine(UnitSphere(), 40, -30, 50);
    const auto& sphere = dynamic_cast<const Mercator::MercatorHotine&>(*s);
    const Moduli round(0.0, 1.0);
    for (double d : {-1.0, -0.3, 0.2, 0.9, 1.5}) {
        const Vector2 v = s->Forward(Geodesics::Destination(centre, std::fabs(d), d < 0 ? alpha + kPi : alpha, round));
        EXPECT_NEAR(v.y, 0, 1e-14) << d;
        EXPECT_NEAR(v.x, d, 1e-14) << d;
    }
    // u wraps once: beyond half a turn along the central line it comes back shifted by −2·umax.
    EXPECT_EQ(sphere.GetUMax(), kPi);
    for (double d : {3.5, 4.5}) {
        const Vector2 v = s->Forward(Geodesics::Destination(centre, d, alpha, round));
        EXPECT_NEAR(v.x, d - 2 * kPi, 1e-13) << d;
        EXPECT_NEAR(v.y, 0, 1e-13) << d;
    }
    EXPECT_NEAR(sphere.GetVMax(), std::log(std::tan(kQuarterPi + 42.5 * kDegree)), 1e-14);
    for (double side : {1.0, -1.0}) {
        const Spherical inside = Geodesics::Destination(centre, 84.9 * kDegree, alpha + side * kHalfPi, round);
        const Spherical outside = Geodesics::Destination(centre, 85.1 * kDegree, alpha + side * kHalfPi, round);
        EXPECT_TRUE(s->IsForwardDefined(inside)) << side;
        EXPECT_LE(std::fabs(s->Forward(inside).y), sphere.GetVMax()) << side;
        EXPECT_FALSE(s->IsForwardDefined(outside)) << side;
        EXPECT_TRUE(std::isnan(s->Forward(outside).x)) << side;
    }
    const auto h = Hotine(Wgs84(), 40, -30, 50);
    const auto& hotine = dynamic_cast<const Mercator::MercatorHotine&>(*h);
    // u wraps once: every image lies within [−umax, umax].
    for (double lon = -180; lon <= 180; lon += 7.5) {
        const Vector2 v = h->Forward(Spherical(20 * kDegree, lon * kDegree, 0.0));
        if (!std::isnan(v.x)) {
            EXPECT_LE(std::fabs(v.x), hotine.GetUMax()) << lon;
        }
    }
    // A centre on the equator takes the positive root: its centre still maps to the origin.
    const auto equatorial = Hotine(Wgs84(), 0, 20, 45);
    const Vector2 o = equatorial->Forward(Spherical(0.0, 20 * kDegree, 0.0));
    EXPECT_NEAR(o.x, 0, 1e-14);
    EXPECT_NEAR(o.y, 0, 1e-14);
    // The outline is the band's rectangle.
    const auto curves = ExpectOneClosedPath(*h);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0]->Evaluate(0), Vector2(-hotine.GetUMax(), -hotine.GetVMax()));
    EXPECT_EQ(curves[1]->Evaluate(0), Vector2(-hotine.GetUMax(), hotine.GetVMax()));
    EXPECT_EQ(curves[2]->Evaluate(0), Vector2(hotine.GetUMax(), hotine.GetVMax()));
    EXPECT_EQ(curves[3]->Evaluate(0), Vector2(hotine.GetUMax(), -hotine.GetVMax()));
}

// PROJ's omerc +no_rot gives the unrectified (u, v) without the centre's offset; ours is
// (u − uc, −v) for central lines with |αc| < 90°, uc being PROJ's u at the centre itself.
TEST(Hotine, AgreesWithProjsUnrectifiedCoordinates) {
    const auto rows = LoadTable("omerc.csv");
    ASSERT_GT(rows.size(), 1100u);
    std::shared_ptr<IProjection> h;
    double latc = kNaN, lonc = kNaN, alpha = kNaN, k0 = kNaN;
    double worst = 0, worstInverse = 0;
    int compared = 0;
    for (const auto& r : rows) {
        if (r.values[0] != latc || r.values[1] != lonc || r.values[2] != alpha || r.values[3] != k0) {
            latc = r.values[0], lonc = r.values[1], alpha = r.values[2], k0 = r.values[3];
            h = Hotine(Wgs84(), latc, lonc, alpha, k0);
        }
        const Vector2 want(r.values[4] - r.values[6], -r.values[5]);
        if (std::fabs(want.y) > dynamic_cast<const Mercator::MercatorHotine&>(*h).GetVMax() * 0.999) continue;
        const Vector2 got = h->Forward(r.Point());
        const double d = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(d, kMillimetre) << r.latitudeDegrees << " " << r.longitudeDegrees << " centre " << latc << " " << lonc
                                  << " azimuth " << alpha << ": " << got << " want " << want;
        worst = std::fmax(worst, d);
        // The closed-form inverse of PROJ's coordinates lands on the point, to the scale of the
        // map there (k0 at most 1 apart, within the same millimetre on the ground).
        const Spherical back = h->Inverse(want);
        const double ground = AngularError(back, r.Point()) * h->GetAnalyzer()->ScaleH(r.Point());
        EXPECT_LE(ground, kMillimetre) << r.latitudeDegrees << " " << r.longitudeDegrees << ": " << back;
        worstInverse = std::fmax(worstInverse, ground);
        ++compared;
    }
    EXPECT_GT(compared, 1000);
    std::printf("Hotine vs PROJ omerc +no_rot, %d points over 8 central lines: %.3g mm; inverse %.3g mm\n", compared,
                worst / kMillimetre, worstInverse / kMillimetre);
}

// Next to the meridian opposite the central line's, the map covers a sliver twice: its points
// keep PROJ's images, and the inverse of such an image is the point across that meridian that has
// the same image.
TEST(Hotine, TheSliverCoveredTwiceKeepsItsImages) {
    const auto rows = LoadTable("omerc_sliver.csv");
    ASSERT_GT(rows.size(), 500u);
    std::shared_ptr<IProjection> h;
    double latc = kNaN, lonc = kNaN, alpha = kNaN, k0 = kNaN;
    double worst = 0;
    int twice = 0;
    for (const auto& r : rows) {
        if (r.values[0] != latc || r.values[1] != lonc || r.values[2] != alpha || r.values[3] != k0) {
            latc = r.values[0], lonc = r.values[1], alpha = r.values[2], k0 = r.values[3];
            h = Hotine(Wgs84(), latc, lonc, alpha, k0);
        }
        const auto& hotine = dynamic_cast<const Mercator::MercatorHotine&>(*h);
        // PROJ leaves u - uc unwrapped; ours wraps it once into [-umax, umax].
        Vector2 want(r.values[4] - r.values[6], -r.values[5]);
        if (want.x > hotine.GetUMax()) want.x -= 2 * hotine.GetUMax();
        else if (want.x < -hotine.GetUMax()) want.x += 2 * hotine.GetUMax();
        if (std::fabs(want.y) > hotine.GetVMax() * 0.999) continue;
        const Vector2 got = h->Forward(r.Point());
        const double d = std::hypot(got.x - want.x, got.y - want.y);
        EXPECT_LE(d, kMillimetre) << r.latitudeDegrees << " " << r.longitudeDegrees << " centre " << latc << " " << lonc
                                  << " azimuth " << alpha << ": " << got << " want " << want;
        worst = std::fmax(worst, d);
        const Spherical back = h->Inverse(want);
        const Vector2 again = h->Forward(back);
        EXPECT_LE(std::hypot(again.x - want.x, again.y - want.y), kMillimetre) << r.latitudeDegrees << " " << r.longitudeDegrees;
        if (AngularError(back, r.Point()) > 1e-9) ++twice;
    }
    // The first row is (-14.30321287852428, 179.99999) on the line of azimuth 10 through (0, 0),
    // which had no image before.
    EXPECT_GT(twice, 100);
    std::printf("Hotine next to the opposite meridian vs PROJ, %zu points: %.3g mm; %d of them covered twice\n", rows.size(),
                worst / kMillimetre, twice);
}

// A central line running south-east is the north-western one through the same centre, with the
// plane turned by a half turn.
TEST(Hotine, AzimuthsBeyondARightAngleAreTheOppositeLineTurned) {
    for (double alpha : {135.0, 100.0, -120.0, 170.0}) {
        const double opposite = alpha > 0 ? alpha - 180 : alpha + 180;
        const auto h = Hotine(Wgs84(), 35, 10, alpha), g = Hotine(Wgs84(), 35, 10, opposite);
        for (const Spherical& p : {Spherical(0.6, 0.2, 0.0), Spherical(0.4, 0.1, 0.0), Spherical(0.7, -0.3, 0.0)}) {
            const Vector2 a = h->Forward(p), b = g->Forward(p);
            EXPECT_NEAR(a.x, -b.x, 1e-12) << alpha << " " << p;
            EXPECT_NEAR(a.y, -b.y, 1e-12) << alpha << " " << p;
        }
    }
}

TEST(Hotine, NumericInverseReturnsThePoint) {
    const auto h = MakeFull("Hotine", Wgs84());
    double worst = 0;
    for (double lat = 5; lat <= 85; lat += 10) {
        for (double lon = -40; lon <= 40; lon += 10) {
            const Spherical p(lat * kDegree, lon * kDegree, 0.0);
            const Vector2 xy = h->Forward(p);
            // The centre's own image lies within rounding of the origin, (1.1e-16, -0): it too
            // comes back.
            if (std::isnan(xy.x)) continue;
            const double a = AngularError(h->Inverse(xy), p);
            EXPECT_LE(a, 1e-12) << p;
            worst = std::fmax(worst, a);
        }
    }
    std::printf("Hotine numeric inverse: round trip %.3g rad\n", worst);
}

}  // namespace

}  // namespace NormalMercatorTestFile
