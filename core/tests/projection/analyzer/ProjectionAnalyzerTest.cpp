#include "core/tests/projection/support/TestProjections.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/derivatives/ScalarDerivativeObject.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using lum::kPi;
using lum::kHalfPi;
constexpr double kDegree = kPi / 180;
// WGS 84: f = 1/298.257223563, e^2 = 2f - f^2.
constexpr double kWGS84E2 = 0.0066943799901413165;

// The test projection classes count their forward evaluations.
using TestProjections::CylindricEqualArea;
using TestProjections::Mercator;
using TestProjections::PlateCarree;
using TestProjections::Sinusoidal;
using Transformation = TestProjections::Counted;
const auto kWGS84 = TestProjections::WGS84;

Spherical Point(double latDeg, double lonDeg, double h = 0) { return {latDeg * kDegree, lonDeg * kDegree, h}; }

// ---- against PROJ ----

TEST(ProjectionAnalyzer, AgreesWithProj) {
    const PlateCarree eqc;
    const Mercator merc, mercE(kWGS84());
    const CylindricEqualArea cea, ceaE(kWGS84());
    const Sinusoidal sinu, sinuE(kWGS84());
    const std::map<std::string, const Transformation*> transforms = {
        {"eqc-sphere", &eqc}, {"merc-sphere", &merc}, {"merc-wgs84", &mercE}, {"cea-sphere", &cea},
        {"cea-wgs84", &ceaE}, {"sinu-sphere", &sinu}, {"sinu-wgs84", &sinuE},
    };
    const std::vector<std::string> lines = ReferenceTable::Lines(LUM_TEST_DATA_DIR "/proj_factors.txt");
    ASSERT_FALSE(lines.empty()) << "proj_factors.txt";
    int rows = 0;
    double worst[7] = {};
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string name;
        double lat, lon, h, k, s, omega, theta, a, b;
        in >> name >> lat >> lon >> h >> k >> s >> omega >> theta >> a >> b;
        ASSERT_TRUE(in) << line;
        const Transformation& t = *transforms.at(name);
        ProjectionAnalyzer analyzer(t, t.e2);
        const Spherical p = Point(lat, lon);
        const IProjectionAnalyzer::Scales hk = analyzer.ScalesHK(p);
        const IProjectionAnalyzer::Axes ab = analyzer.TissotAB(p);
        const double got[7] = {hk.h, hk.k, analyzer.ArealScale(p), analyzer.AngularDeformation(p) / kDegree,
                               analyzer.IntersectionAngleImpl(p) / kDegree, ab.a, ab.b};
        const double want[7] = {h, k, s, omega, theta, a, b};
        const double tolerance[7] = {1e-8, 1e-8, 1e-8, 1e-3, 1e-5, 1e-5, 1e-5};
        const char* names[7] = {"h", "k", "s", "omega", "theta'", "a", "b"};
        for (int i = 0; i < 7; ++i) {
            // Relative above 1: PROJ's own differences lose about 3e-9 of large scales.
            const double scale = std::max(1.0, std::fabs(want[i]));
            EXPECT_NEAR(got[i], want[i], tolerance[i] * scale) << names[i] << ": " << line;
            worst[i] = std::max(worst[i], std::fabs(got[i] - want[i]) / scale);
        }
        ++rows;
    }
    EXPECT_EQ(rows, 7 * 16 * 13);
    std::printf("[ proj -V ] %d points; largest differences (relative above 1): h %.1e, k %.1e, s %.1e, omega %.1e deg, theta' %.1e deg, a %.1e, b %.1e\n",
                rows, worst[0], worst[1], worst[2], worst[3], worst[4], worst[5], worst[6]);
}

// ---- closed forms ----

TEST(ProjectionAnalyzer, HighLatitudesAgainstClosedForms) {
    // Beyond the table's 80 degrees: Mercator h = k = sqrt(W) / cos phi, s = h k, omega = 0; the
    // cylindric equal-area map h = 1/k, s = 1.
    const Mercator merc, mercE(kWGS84());
    const CylindricEqualArea cea, ceaE(kWGS84());
    for (double lat : {-88.5, 84.5, 87.2, 89.0}) {
        const Spherical p = Point(lat, 25);
        const double c = std::cos(lat * kDegree), s = std::sin(lat * kDegree);
        for (const Transformation* t : {static_cast<const Transformation*>(&merc), static_cast<const Transformation*>(&mercE)}) {
            ProjectionAnalyzer analyzer(*t, t->e2);
            const double k = std::sqrt(1 - t->e2 * s * s) / c;
            EXPECT_NEAR(analyzer.ScaleK(p), k, 1e-10 * k) << lat;
            EXPECT_NEAR(analyzer.ScaleH(p), k, 1e-8 * k) << lat;
            EXPECT_NEAR(analyzer.ArealScale(p), k * k, 1e-8 * k * k) << lat;
            EXPECT_NEAR(analyzer.AngularDeformation(p), 0, 1e-4) << lat;
        }
        for (const Transformation* t : {static_cast<const Transformation*>(&cea), static_cast<const Transformation*>(&ceaE)}) {
            ProjectionAnalyzer analyzer(*t, t->e2);
            EXPECT_NEAR(analyzer.ArealScale(p), 1, 1e-8) << lat;
            EXPECT_NEAR(analyzer.ScaleH(p) * analyzer.ScaleK(p), 1, 1e-8) << lat;
        }
    }
}

// The polar azimuthal equidistant map of the sphere: rho = pi/2 - phi. Its rim is the south pole,
// where every direction of the sphere meets a different point of the rim.
class AzimuthalEquidistant final : public TestProjections::Cloned<AzimuthalEquidistant> {
public:
    AzimuthalEquidistant() : Cloned(TestProjections::Sphere(), {0, 0, 0}, kFlag1 | kEquidistant) { BuildBoundary(); }
    AzimuthalEquidistant(const AzimuthalEquidistant& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        const double rho = kHalfPi - phi;
        return {rho * std::sin(lambda), -rho * std::cos(lambda)};
    }
};

TEST(ProjectionAnalyzer, NextToWhereTheForwardBreaksThePartialsTakeShorterSteps) {
    // h = 1 and k = rho / sin rho up to the rim: within a few steps of 2.5e-4 of the south pole
    // the stencil's samples straddle it and land on the far side of the rim.
    const AzimuthalEquidistant aeqd;
    for (const double fromRim : {2e-3, 7e-4, 2.7e-4, 1e-4}) {
        const Spherical p(-kHalfPi + fromRim, 0.7, 0);
        ProjectionAnalyzer analyzer(aeqd, 0);
        const long before = aeqd.evaluations;
        const double rho = kPi - fromRim;
        EXPECT_NEAR(analyzer.ScaleH(p), 1, 1e-8) << fromRim;
        EXPECT_NEAR(analyzer.ScaleK(p), rho / std::sin(rho), 1e-8 * rho / std::sin(rho)) << fromRim;
        EXPECT_NEAR(analyzer.ArealScale(p), rho / std::sin(rho), 1e-8 * rho / std::sin(rho)) << fromRim;
        // One stencil of nine samples a direction where the forward is smooth at its step.
        if (fromRim > 1e-3) { EXPECT_EQ(aeqd.evaluations - before, 18) << fromRim; }
    }
}

TEST(ProjectionAnalyzer, RadiiOnTheSphereAndTheEllipsoid) {
    const PlateCarree t;
    ProjectionAnalyzer sphere(t, 0);
    const Spherical p = Point(37, 10);
    const double c = std::cos(37 * kDegree);
    EXPECT_EQ(sphere.MeridianRadius(p), 1);
    EXPECT_EQ(sphere.MeridianRadiusSquared(p), 1);
    EXPECT_EQ(sphere.ParallelRadius(p), sphere.CosLatitude(p));
    EXPECT_EQ(sphere.AreaElement(p), sphere.CosLatitude(p));
    EXPECT_EQ(sphere.ParallelRadiusSquared(p), sphere.CosLatitude(p) * sphere.CosLatitude(p));
    EXPECT_NEAR(sphere.CosLatitude(p), c, 1e-15);
    EXPECT_NEAR(sphere.SecLatitude(p), 1 / c, 1e-15);
    ProjectionAnalyzer ellipsoid(t, kWGS84E2);
    const double s = std::sin(37 * kDegree), w = 1 - kWGS84E2 * s * s;
    EXPECT_NEAR(ellipsoid.MeridianRadius(p), (1 - kWGS84E2) / std::pow(w, 1.5), 1e-15);
    EXPECT_NEAR(ellipsoid.ParallelRadius(p), c / std::sqrt(w), 1e-15);
    EXPECT_NEAR(ellipsoid.AreaElement(p), c * (1 - kWGS84E2) / (w * w), 1e-15);
    EXPECT_NEAR(ellipsoid.MeridianRadiusSquared(p), std::pow((1 - kWGS84E2) / std::pow(w, 1.5), 2), 1e-15);
    EXPECT_NEAR(ellipsoid.ParallelRadiusSquared(p), c * c / w, 1e-15);
}

TEST(ProjectionAnalyzer, AngularDeformationVanishesWhereTheMapIsConformal) {
    // Where h = k and the graticule is square the indicatrix is a circle; b' must come out as
    // small as the partials' own error, not as the square root of a roundoff.
    const Mercator merc, mercE(kWGS84());
    for (const Transformation* t : {static_cast<const Transformation*>(&merc), static_cast<const Transformation*>(&mercE)}) {
        ProjectionAnalyzer analyzer(*t, t->e2);
        for (double lat = -80; lat <= 80; lat += 2.5) {
            const Spherical p = Point(lat, 33);
            EXPECT_LE(analyzer.AngularDeformation(p), 1e-9) << lat << " e2 " << t->e2;
            EXPECT_LE(analyzer.TissotBPrime(p), 1e-9 * analyzer.TissotAPrime(p)) << lat << " e2 " << t->e2;
        }
    }
}

TEST(ProjectionAnalyzer, PlateCarreeClosedForms) {
    const PlateCarree t;
    for (double lat : {-70.0, -20.0, 0.0, 15.0, 55.0, 80.0}) {
        ProjectionAnalyzer analyzer(t, 0);
        const Spherical p = Point(lat, 40);
        const double sec = 1 / std::cos(lat * kDegree);
        EXPECT_NEAR(analyzer.ScaleH(p), 1, 1e-12);
        EXPECT_NEAR(analyzer.ScaleK(p), sec, 1e-12 * sec);
        EXPECT_NEAR(analyzer.ArealScale(p), sec, 1e-12 * sec);
        EXPECT_NEAR(analyzer.IntersectionAngleImpl(p), kHalfPi, 1e-12);
        EXPECT_NEAR(analyzer.TissotA(p), sec, 1e-12 * sec);
        EXPECT_NEAR(analyzer.TissotB(p), 1, 1e-12);
        EXPECT_NEAR(analyzer.AngularDeformation(p), 2 * std::asin((sec - 1) / (sec + 1)), 1e-10);
        if (lat != 0) {
            EXPECT_NEAR(analyzer.TissotAzimuth(p), kHalfPi, 1e-12);  // the major axis along the parallel
        }
        const IProjectionAnalyzer::FirstOrder d = analyzer.Partials(p);
        EXPECT_NEAR(d.phi.x, 0, 1e-12);
        EXPECT_NEAR(d.phi.y, 1, 1e-12);
        EXPECT_NEAR(d.lambda.x, 1, 1e-12);
        EXPECT_NEAR(d.lambda.y, 0, 1e-12);
        EXPECT_NEAR(analyzer.XLambdaImpl(p), 1, 1e-12);
        EXPECT_NEAR(analyzer.YPhiImpl(p), 1, 1e-12);
    }
}

TEST(ProjectionAnalyzer, PlateCarreeIsocolIsTheParallel) {
    const PlateCarree t;
    for (double e2 : {0.0, kWGS84E2}) {
        for (double lat : {-60.0, -25.0, 10.0, 45.0, 70.0}) {
            ProjectionAnalyzer analyzer(t, e2);
            const Spherical p = Point(lat, -30);
            EXPECT_NEAR(analyzer.Isocol(p), kHalfPi, 1e-9) << lat;
            EXPECT_NEAR(analyzer.ArealIsocol(p), kHalfPi, 1e-9) << lat;
            EXPECT_NEAR(analyzer.IsocolLambdaDerivative(p), 0, 1e-9) << lat;
            // A parallel is a circle of radius r about the axis.
            EXPECT_NEAR(analyzer.IsocolCurvature(p), analyzer.ParallelRadius(p), 1e-9) << lat;
            if (e2 == 0) {
                EXPECT_NEAR(analyzer.IsocolCurvature(p), std::cos(lat * kDegree), 1e-9);
            }
        }
    }
}

TEST(ProjectionAnalyzer, GradientsAcrossTheIsocolOfThePlateCarree) {
    // a = sec phi and the isocol is the parallel, so across it (southward) a changes by
    // -sin phi / cos^2 phi and b (= 1) not at all; the isocol's radius cos phi changes by sin phi,
    // signed by the direction in which a grows; a times that radius is 1 everywhere.
    const PlateCarree t;
    for (double lat : {20.0, 50.0}) {
        ProjectionAnalyzer analyzer(t, 0);
        const Spherical p = Point(lat, 10);
        const double s = std::sin(lat * kDegree), c = std::cos(lat * kDegree);
        EXPECT_NEAR(analyzer.IsocolGradientImpl(p), -s / (c * c), 1e-7) << lat;
        EXPECT_NEAR(analyzer.TissotAGradientImpl(p), s / (c * c), 1e-7) << lat;
        EXPECT_NEAR(analyzer.TissotBGradientImpl(p), 0, 1e-7) << lat;
        EXPECT_NEAR(analyzer.CurvatureGradient(p), -s, 1e-6) << lat;
        EXPECT_NEAR(analyzer.ConeFactor(p), 0, 1e-6) << lat;
    }
}

TEST(ProjectionAnalyzer, IsocolDerivativesMatchTheIsocol) {
    // The closed-form rates of turn of the isocol agree with differences of the isocol itself.
    const Sinusoidal sphere, ellipsoid(kWGS84());
    for (const Sinusoidal* t : {&sphere, &ellipsoid}) {
        for (const Spherical& p : {Point(30, 40), Point(-50, 75), Point(10, -100), Point(62, -20)}) {
            ProjectionAnalyzer analyzer(*t, t->e2);
            ProjectionAnalyzer other(*t, t->e2);
            struct Along final : ScalarDerivativeObject<double> {
                Along(ProjectionAnalyzer& a, Spherical p, bool phi) : ScalarDerivativeObject<double>(1e-12, 1e-3), a(a), p(p), phi(phi) {}
                double Value(double x) const override {
                    return a.Isocol(phi ? Spherical(p.latitude + x, p.longitude, 0) : Spherical(p.latitude, p.longitude + x, 0));
                }
                ProjectionAnalyzer& a;
                Spherical p;
                bool phi;
            };
            const double numericPhi = Along(other, p, true).Derivative(0);
            const double numericLambda = Along(other, p, false).Derivative(0);
            EXPECT_NEAR(analyzer.IsocolPhiDerivative(p), numericPhi, 1e-5 * std::max(1.0, std::fabs(numericPhi)));
            EXPECT_NEAR(analyzer.IsocolLambdaDerivative(p), numericLambda, 1e-5 * std::max(1.0, std::fabs(numericLambda)));
        }
    }
}

TEST(ProjectionAnalyzer, TissotAzimuthFollowsTheMajorAxis) {
    // The major axis of the indicatrix from the Jacobian in local north/east units: the
    // direction (north, east) that the map stretches most.
    const Sinusoidal sphere, ellipsoid(kWGS84());
    for (const Sinusoidal* t : {&sphere, &ellipsoid}) {
        for (const Spherical& p : {Point(30, 40), Point(-50, 75), Point(10, -100), Point(62, -20), Point(-5, 3)}) {
            ProjectionAnalyzer analyzer(*t, t->e2);
            const IProjectionAnalyzer::FirstOrder d = analyzer.Partials(p);
            const double m = analyzer.MeridianRadius(p), r = analyzer.ParallelRadius(p);
            double best = -1, bestAzimuth = 0;
            for (int i = 0; i < 180000; ++i) {
                const double az = i * kPi / 180000, north = std::cos(az), east = std::sin(az);
                const double x = d.phi.x * north / m + d.lambda.x * east / r, y = d.phi.y * north / m + d.lambda.y * east / r;
                if (x * x + y * y > best) best = x * x + y * y, bestAzimuth = az;
            }
            EXPECT_NEAR(analyzer.TissotAzimuth(p), bestAzimuth, 2e-5);
            EXPECT_NEAR(std::sqrt(best), analyzer.TissotA(p), 1e-9);
        }
    }
}

// ---- the cache ----

TEST(ProjectionAnalyzer, CacheRules) {
    const Sinusoidal t;
    ProjectionAnalyzer analyzer(t, 0);
    const Spherical p(30 * kDegree, 0.5, 0);
    const double h = analyzer.ScaleH(p);
    t.evaluations = 0;
    // The same point with its longitude a turn on.
    EXPECT_EQ(analyzer.ScaleH(Spherical(p.latitude, 0.5 + 2 * kPi, 0)), h);
    EXPECT_EQ(t.evaluations, 0);
    // Another height is another point.
    analyzer.ScaleH(Spherical(30 * kDegree, 0.5, 0.5));
    EXPECT_GT(t.evaluations, 0);
    // At a pole every longitude is the same point.
    analyzer.AreaElement(Spherical(kHalfPi, 0.3, 0));
    const double k = analyzer.ScaleKSquared(Spherical(kHalfPi, 0.3, 0));
    t.evaluations = 0;
    const double again = analyzer.ScaleKSquared(Spherical(kHalfPi, -2.0, 0));
    EXPECT_EQ(t.evaluations, 0);
    EXPECT_TRUE(std::isnan(k) ? std::isnan(again) : again == k);

    // Second partials set only their own flag: the first partials are computed afresh after
    // them, with their own finer step.
    ProjectionAnalyzer fresh(t, 0);
    fresh.SecondPartials(p);
    t.evaluations = 0;
    fresh.SecondPartials(p);
    EXPECT_EQ(t.evaluations, 0);
    fresh.Partials(p);
    EXPECT_EQ(t.evaluations, 18);
    t.evaluations = 0;
    fresh.Partials(p);
    fresh.PhiPartials(p);
    EXPECT_EQ(t.evaluations, 0);
    // One half cached: only the other half is computed.
    ProjectionAnalyzer half(t, 0);
    half.PhiPartials(p);
    t.evaluations = 0;
    half.Partials(p);
    EXPECT_EQ(t.evaluations, 9);
    // Alternating points recomputes.
    t.evaluations = 0;
    half.Partials(Point(31, 40));
    half.Partials(p);
    EXPECT_EQ(t.evaluations, 36);
}

TEST(ProjectionAnalyzer, CloneStartsEmpty) {
    const Sinusoidal t(kWGS84());
    ProjectionAnalyzer analyzer(t, kWGS84E2);
    const Spherical p = Point(20, 20);
    const double a = analyzer.TissotA(p);
    const std::shared_ptr<IProjectionAnalyzer> copy = analyzer.Clone();
    auto* generic = dynamic_cast<ProjectionAnalyzer*>(copy.get());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(&generic->GetProjection(), &t);
    EXPECT_EQ(generic->GetEccentricitySquared(), kWGS84E2);
    t.evaluations = 0;
    EXPECT_EQ(copy->TissotA(p), a);
    EXPECT_GT(t.evaluations, 0);  // its own cache, empty at first
    EXPECT_NE(ProjectionAnalyzer::Create(t, 0).get(), nullptr);
}

TEST(ProjectionAnalyzer, CurvatureGradientRefusesAnImpossibleEllipsoid) {
    const PlateCarree t;
    ProjectionAnalyzer analyzer(t, 1);
    try {
        analyzer.CurvatureGradient(Point(30, 10));
        ADD_FAILURE() << "no exception";
    } catch (const Moduli::Error& e) {
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_STREQ(e.what(), "Moduli: The modulus or its complement is not between 0 and 1");
    }
}

TEST(ProjectionAnalyzer, OverridesAreSeenAndAzimuthsLieInHalfATurn) {
    // An analyzer whose second partials make the areal gradient point due east: the isocol runs
    // north, azimuth pi by atan2, which is returned as 0.
    class Tilted final : public ProjectionAnalyzer {
    public:
        using ProjectionAnalyzer::ProjectionAnalyzer;
        SecondOrder SecondPartialsImpl(const Spherical&) override {
            SecondOrder d;
            d.phi = {0, 1};
            d.lambda = {1, 0};
            d.phiLambda = {0, 0};
            d.phiPhi = {0, 0};
            d.lambdaLambda = {1, 0};  // J = x_l y_p - x_p y_l grows with lambda
            return d;
        }
    };
    const PlateCarree t;
    Tilted analyzer(t, 0);
    IProjectionAnalyzer::Gradient g;
    const double azimuth = analyzer.ArealIsocol(Spherical(0, 0, 0), &g);
    EXPECT_EQ(g.north, 0);
    EXPECT_GT(g.east, 0);
    EXPECT_EQ(azimuth, 0);
    // The cached gradient comes back with the cached azimuth.
    IProjectionAnalyzer::Gradient again;
    EXPECT_EQ(analyzer.ArealIsocol(Spherical(0, 0, 0), &again), 0);
    EXPECT_EQ(again.east, g.east);
}

TEST(ProjectionAnalyzer, UndefinedPointsGiveNaN) {
    const TestProjections::NorthOnly t;
    ProjectionAnalyzer analyzer(t, 0);
    EXPECT_TRUE(std::isnan(analyzer.ScaleH(Point(-30, 10))));
    EXPECT_TRUE(std::isnan(analyzer.TissotA(Point(-30, 10))));
    // At a pole k is not a number (1 / cos phi is infinite).
    const PlateCarree pc;
    ProjectionAnalyzer polar(pc, 0);
    EXPECT_FALSE(std::isfinite(polar.ScaleK(Spherical(kHalfPi, 0, 0))));
}

}  // namespace
