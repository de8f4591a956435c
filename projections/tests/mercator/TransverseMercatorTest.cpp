#include "projections/mercator/OctantFold.h"
#include "projections/mercator/TransverseMercatorCore.h"

#include "MercatorReference.h"

#include "numerics/ellipsoid/RectifyingLatitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace TransverseMercatorTestFile {
using namespace Mercator;
using namespace MercatorTest;

namespace {

constexpr double kSeriesInverseLimit = 1.3962634015954636;

TransverseMercatorCore MakeCore(double f, double k0 = 1) {
    return TransverseMercatorCore(ModuliOf(f), ThirdFlatteningOf(f), k0);
}

// Whether the forward of p runs the series (e < 0.1 there).
bool ForwardBySeries(const Spherical& p) {
    const SphericalFold f = FoldSpherical(p);
    return f.point.latitude < kHalfPi && std::sin(f.point.longitude / 2) * std::cos(f.point.latitude) < 0.55;
}

// The distance in radians from p to the nearer of the equator's branch points ±L.
double BranchDistance(const Spherical& p, double L) {
    return std::hypot(p.latitude, std::fabs(p.longitude) - L);
}

struct Worst {
    double value = 0;
    Spherical at;
    void Take(double v, const Spherical& p) {
        if (v > value) {
            value = v;
            at = p;
        }
    }
};

void Report(const char* what, const Worst& w, double unit = 1) {
    std::printf("  %-44s %.3g at (%.9g°, %.9g°)\n", what, w.value / unit, w.at.latitude / kDegree, w.at.longitude / kDegree);
}

// The exact forward and inverse against GeographicLib's exact method; the series within its
// regions against the same reference.
void CheckAgainstExactReference(const char* table, double f, double seriesForwardTolerance) {
    const TransverseMercatorCore tm = MakeCore(f);
    const auto rows = LoadTable(table);
    ASSERT_GT(rows.size(), 800u);
    Worst series, exact, inverseSeries, inverseExact;
    int outside = 0;
    for (const auto& r : rows) {
        const Spherical p = r.Point();
        const Vector2 want(r.values[0], r.values[1]);
        const Vector2 got = tm.Forward(p);
        if (!tm.IsInDomain(p)) {
            // The tool maps the equator beyond the branch point too; this map leaves it out.
            EXPECT_FALSE(got.IsValid()) << p;
            EXPECT_EQ(p.latitude, 0.0) << p;
            ++outside;
            continue;
        }
        const double d = std::hypot(got.x - want.x, got.y - want.y);
        const bool bySeries = tm.GetE() < 0.1 && ForwardBySeries(p);
        EXPECT_LE(d, bySeries ? seriesForwardTolerance : 1e-12) << table << " forward " << p << " got " << got << " want " << want;
        (bySeries ? series : exact).Take(d, p);
        // The reference's image goes back to the point it came from.
        const Spherical back = tm.Inverse(want);
        const double a = AngularError(back, p);
        EXPECT_LE(a, 1e-12) << table << " inverse " << want << " got " << back << " want " << p;
        (tm.GetE() < 0.1 && std::fabs(want.y) < kSeriesInverseLimit ? inverseSeries : inverseExact).Take(a, p);
    }
    std::printf("%s, %zu points (%d off the domain):\n", table, rows.size(), outside);
    Report("forward by the series, mm", series, kMillimetre);
    Report("forward by the exact method, units of a", exact);
    Report("inverse by the series (|y| < 1.396), rad", inverseSeries);
    Report("inverse by the exact method, rad", inverseExact);
}

TEST(TransverseMercatorCore, AgreesWithExactReferenceOnWgs84) {
    CheckAgainstExactReference("tm_wgs84.csv", kWgs84Flattening, kMillimetre);
}

TEST(TransverseMercatorCore, AgreesWithExactReferenceOnAFlatEllipsoid) {
    // e = 0.436: the exact method everywhere, the central meridian's equator included, where the
    // inverse's amplitude is near π/2.
    CheckAgainstExactReference("tm_f10.csv", 0.1, 0);
}

TEST(TransverseMercatorCore, AgreesWithThePlainFormulasOnTheSphere) {
    const TransverseMercatorCore tm = MakeCore(0);
    const auto rows = LoadTable("tm_sphere.csv");
    ASSERT_GT(rows.size(), 800u);
    Worst forward, inverse;
    for (const auto& r : rows) {
        const Spherical p = r.Point();
        const Vector2 want(r.values[0], r.values[1]);
        // The sphere is no aspect of this map (its eastings grow without bound towards (0, ±90°));
        // it is checked as the limit e → 0 over the eastings an ellipsoid's map reaches.
        if (std::fabs(want.y) > 4.5) continue;
        const Vector2 got = tm.Forward(p);
        const double d = std::hypot(got.x - want.x, got.y - want.y) / std::fmax(1, std::fabs(want.y));
        EXPECT_LE(d, 1e-13) << p << " got " << got << " want " << want;
        forward.Take(d, p);
        const Spherical back = tm.Inverse(want);
        const double a = AngularError(back, p);
        EXPECT_LE(a, 1e-12) << want << " got " << back << " want " << p;
        inverse.Take(a, p);
    }
    std::printf("tm_sphere.csv, %zu points:\n", rows.size());
    Report("forward, relative to max(1, |y|)", forward);
    Report("inverse, rad", inverse);
}

TEST(TransverseMercatorCore, AgreesWithProjWithinItsBand) {
    const TransverseMercatorCore tm = MakeCore(kWgs84Flattening);
    const auto rows = LoadTable("tm_proj.csv");
    ASSERT_GT(rows.size(), 300u);
    Worst forward;
    for (const auto& r : rows) {
        const Spherical p = r.Point();
        const Vector2 got = tm.Forward(p);
        const double d = std::hypot(got.x - r.values[0], got.y - r.values[1]);
        EXPECT_LE(d, kMillimetre) << p;
        forward.Take(d, p);
    }
    std::printf("tm_proj.csv, %zu points:\n", rows.size());
    Report("forward, mm", forward, kMillimetre);
}

TEST(TransverseMercatorCore, ScaleEqualsReference) {
    const TransverseMercatorCore tm = MakeCore(kWgs84Flattening);
    Worst worst, nearBranch;
    for (const auto& r : LoadTable("tm_wgs84.csv")) {
        const Spherical p = r.Point();
        if (std::fabs(r.latitudeDegrees) == 90) continue;  // the scale divides by cos φ = 0
        const double q = std::fabs(tm.Scale(p) / r.values[2] - 1);
        // Within 1e-8 rad of a branch point the amplitude varies as the square root of the
        // distance, so a last-bit difference in the point moves k by far more than 1e-12.
        if (BranchDistance(p, tm.GetBranchLongitude()) < 1e-8) {
            EXPECT_LE(q, 1e-10) << p;
            nearBranch.Take(q, p);
        } else {
            EXPECT_LE(q, 1e-12) << p << " k " << r.values[2] << " got " << tm.Scale(p);
            worst.Take(q, p);
        }
        EXPECT_EQ(tm.Scale(p), std::sqrt(tm.ScaleSquared(p))) << p;
    }
    std::printf("scale k against tm_wgs84.csv:\n");
    Report("relative difference", worst);
    Report("relative difference within 1e-8 of a branch point", nearBranch);
}

// Forward then inverse returns the point: to 1e-12 rad, except in the band where the forward
// series runs out of accuracy (|y|/k0 above 1.26, up to its edge): there the round trip is as
// good as the series, 1e-10 rad, whether the series or the exact method inverts.
TEST(TransverseMercatorCore, RoundTripsItsOwnImages) {
    for (double f : {kWgs84Flattening, 0.1}) {
        const TransverseMercatorCore tm = MakeCore(f, 0.9996);
        Worst tight, band;
        int bandCount = 0;
        for (const char* table : {"tm_wgs84.csv", "tm_f10.csv"}) {
            for (const auto& r : LoadTable(table)) {
                const Spherical p = r.Point();
                if (!tm.IsInDomain(p)) continue;
                const Vector2 xy = tm.Forward(p);
                const Spherical back = tm.Inverse(xy);
                const double a = AngularError(back, p);
                const bool inBand = tm.GetE() < 0.1 && ForwardBySeries(p) && std::fabs(xy.y) / 0.9996 >= 1.26;
                if (inBand) {
                    ++bandCount;
                    band.Take(a, p);
                }
                EXPECT_LE(a, inBand ? 1e-10 : 1e-12) << "f " << f << " " << p << " got " << back;
                if (!inBand) tight.Take(a, p);
            }
        }
        std::printf("forward then inverse, f = %g, k0 = 0.9996:\n", f);
        Report("outside the band, rad", tight);
        if (bandCount > 0) Report("in the band (series forward, |y|/k0 >= 1.26), rad", band);
        if (f == kWgs84Flattening) {
            EXPECT_GT(bandCount, 10);
        }
    }
}

// The closed-form partials equal central differences of the forward (fourth order, step 1e-4),
// in every fold: west and south of the central meridian and on its far side.
TEST(TransverseMercatorCore, PartialsMatchNumericDerivatives) {
    struct Case {
        double phi, lambda;
    };
    const Case cases[] = {
        {0.4, 0.3},    {0.4, -0.3},   {-0.4, 0.3},   {-0.5, -0.2},  {0.2, 1.3},   {0.2, -1.3},  {-0.1, 1.42},
        {1.2, 0.4},    {-1.4, -2.2},  {0.6, 2.0},    {0.6, -2.4},   {-0.6, 2.5},  {-0.3, -3.0}, {0.05, 1.6},
        {-0.02, -1.7}, {0.7, 3.1},    {0.01, 0.001}, {-0.9, -1.0},
    };
    for (double f : {kWgs84Flattening, 0.1}) {
        const TransverseMercatorCore tm = MakeCore(f, 0.9996);
        for (const Case& c : cases) {
            const double h = 1e-4;
            const auto diff = [&](double dPhi, double dLambda) {
                const auto at = [&](double s) { return tm.Forward(Spherical(c.phi + s * dPhi, c.lambda + s * dLambda, 0.0)); };
                const Vector2 d1 = at(h) - at(-h), d2 = at(2 * h) - at(-2 * h);
                return (8 * d1 - d2) / (12 * h);
            };
            const Vector2 byPhi = diff(1, 0), byLambda = diff(0, 1);
            const PlanePartials d = tm.Partials(Spherical(c.phi, c.lambda, 0.0));
            const double size = std::hypot(d.xPhi, d.yPhi);
            for (auto [got, want, name] : {std::tuple{d.xPhi, byPhi.x, "x_phi"}, {d.yPhi, byPhi.y, "y_phi"},
                                          {d.xLambda, byLambda.x, "x_lambda"}, {d.yLambda, byLambda.y, "y_lambda"}}) {
                EXPECT_NEAR(got, want, 2e-9 * size) << name << " f " << f << " at (" << c.phi << ", " << c.lambda << ")";
            }
        }
    }
}

TEST(TransverseMercatorCore, CentralMeridianIsTheMeridianArc) {
    const TransverseMercatorCore tm = MakeCore(kWgs84Flattening, 0.9996);
    const RectifyingLatitude rectifying(ModuliOf(kWgs84Flattening));
    for (double phi : {0.0, 1e-9, 0.1, 0.5, 1.0, 1.4, 1.57, -0.7}) {
        const Vector2 xy = tm.Forward(Spherical(phi, 0.0, 0.0));
        EXPECT_NEAR(xy.x, -0.9996 * rectifying.MeridianArc(phi), 2e-15) << phi;
        EXPECT_EQ(xy.y, 0.0) << phi;
    }
    // The pole, by the exact method, at −k0·E(e).
    EXPECT_NEAR(tm.Forward(Spherical(kHalfPi, 0.7, 0.0)).x, -0.9996 * tm.GetQuarterMeridian(), 1e-15);
    EXPECT_NEAR(tm.GetQuarterMeridian(), rectifying.QuarterMeridian(), 1e-15);
    // The far side's pole image is the same point; its equator lies at −2k0·E in the north.
    EXPECT_LT(tm.Forward(Spherical(0.3, 120 * kDegree, 0.0)).x, -0.9996 * tm.GetQuarterMeridian());
    EXPECT_NEAR(tm.Forward(Spherical(1e-15, kPi, 0.0)).x, -2 * 0.9996 * tm.GetQuarterMeridian(), 1e-14);
}

TEST(TransverseMercatorCore, SeriesAndExactAgreeInsideTheSeriesRegion) {
    const TransverseMercatorCore tm = MakeCore(kWgs84Flattening);
    const Vector2 en = tm.SeriesForward(0.3, 0.5);
    const Vector2 exact = tm.ExactForward(0.3, 0.5);
    EXPECT_NEAR(-en.y, exact.x, 1e-15);
    EXPECT_NEAR(en.x, exact.y, 1e-15);
    const Spherical back = tm.SeriesInverse(en.x, en.y);
    EXPECT_NEAR(back.latitude, 0.3, 1e-15);
    EXPECT_NEAR(back.longitude, 0.5, 1e-15);
    // Signs and the far side of the northing are the series inverse's own business.
    const Spherical mirrored = tm.SeriesInverse(-en.x, -(2 * tm.GetQuarterMeridian() - en.y));
    EXPECT_NEAR(mirrored.latitude, -0.3, 1e-14);
    EXPECT_NEAR(mirrored.longitude, -(kPi - 0.5), 1e-14);
}

TEST(TransverseMercatorCore, DomainLeavesOutTheEquatorBeyondTheBranchPoint) {
    const TransverseMercatorCore tm = MakeCore(kWgs84Flattening);
    const double L = tm.GetBranchLongitude();
    EXPECT_DOUBLE_EQ(L, (1 - tm.GetE()) * kHalfPi);
    EXPECT_DOUBLE_EQ(tm.GetFarBranchLongitude(), (1 + tm.GetE()) * kHalfPi);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Spherical p;
        bool inside;
    };
    const Case cases[] = {
        {{0, L + 0.01, 0}, false}, {{0, -(L + 0.01), 0}, false}, {{0, kPi, 0}, false},     {{1e-9, L + 0.01, 0}, true},
        {{-1e-9, L + 0.01, 0}, true}, {{0, L, 0}, true},          {{0, -L, 0}, true},       {{kHalfPi, kPi, 0}, true},
        {{-kHalfPi, -kPi, 0}, true},  {{0.1, 3.2, 0}, false},     {{1.6, 0, 0}, false},     {{nan, 0, 0}, false},
        {{0, nan, 0}, false},         {{0.2, 0.2, nan}, false},   {{0.2, 0.2, 1.5}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tm.IsInDomain(c.p), c.inside) << c.p;
        EXPECT_EQ(tm.Forward(c.p).IsValid(), c.inside) << c.p;
    }
}

TEST(TransverseMercatorCore, InverseRefusesPointsOffTheMap) {
    const double k0 = 0.9996;
    const TransverseMercatorCore tm = MakeCore(kWgs84Flattening, k0);
    const double E = tm.GetQuarterMeridian(), ymax = tm.GetYMax();
    // ymax is the unscaled easting of (0+, 90°) (GeographicLib: 4.0707777891 a).
    EXPECT_NEAR(ymax, 4.0707777891, 1e-10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Vector2 xy : {Vector2(-E * k0, ymax * k0 * 1.0001), Vector2(E * k0, -ymax * k0 * 1.0001),
                       Vector2(2.0001 * E * k0, 0), Vector2(-2.0001 * E * k0, 0),
                       // Beyond the cap that rounds the corners: next to the equator's image at
                       // the largest easting, and halfway between the axis and the pole's line.
                       Vector2(0, ymax * k0 * 0.999), Vector2(-0.5 * E * k0, -ymax * k0 * 0.99),
                       Vector2(nan, 0), Vector2(0, nan)}) {
        const Spherical p = tm.Inverse(xy);
        EXPECT_TRUE(std::isnan(p.latitude) && std::isnan(p.longitude)) << xy << " gave " << p;
    }
    // Inside the cap: images of points just off the equator beyond the branch point.
    for (double lambda : {85.0, 89.0, 89.9, 95.0, 120.0}) {
        for (double phi : {1e-8, -1e-5, 1e-3}) {
            const Spherical p(phi * kDegree, lambda * kDegree, 0.0);
            EXPECT_LE(AngularError(tm.Inverse(tm.Forward(p)), p), 1e-12) << p;
        }
    }
}

// The equator up to the branch point, on ellipsoids from nearly round to very flat: its image is
// the line x = 0, rising with the longitude, and comes back. Next to the branch point the
// amplitude meets a root of third order, where the complex iteration once settled on nearly
// round ellipsoids anywhere off the line (|x| up to 0.78 at e = 1e-5, round trips 6e-5 rad off).
// The inverse passes through tan θ, which keeps fewer digits of the distance from the branch
// point the rounder the ellipsoid: 3e-11 rad at e = 1e-5.
TEST(TransverseMercatorCore, TheEquatorUpToTheBranchPoint) {
    for (const double e : {1e-5, 1e-3, 0.0818191908426215, 0.3}) {
        SCOPED_TRACE(e);
        const TransverseMercatorCore tm = MakeCore(1 - std::sqrt((1 - e) * (1 + e)), 1);
        const double L = tm.GetBranchLongitude();
        double lastY = 0;
        for (int k = 1; k <= 13; ++k) {
            for (const double m : {3.0, 1.0}) {
                const Spherical p(0.0, L - m * std::pow(10.0, -k), 0.0);
                const Vector2 xy = tm.Forward(p);
                EXPECT_LE(std::fabs(xy.x), 4e-14) << p;
                EXPECT_GT(xy.y, lastY) << p;
                lastY = xy.y;
                EXPECT_LE(AngularError(tm.Inverse(xy), p), e < 1e-4 ? 1e-10 : 1e-12) << p;
            }
        }
    }
}

TEST(TransverseMercatorCore, ScaleFactorScalesThePlane) {
    const TransverseMercatorCore unit = MakeCore(kWgs84Flattening, 1);
    const TransverseMercatorCore utm = MakeCore(kWgs84Flattening, 0.9996);
    EXPECT_EQ(unit.GetYMax(), utm.GetYMax());  // measured before the scale is read
    for (const auto& r : LoadTable("tm_wgs84.csv")) {
        const Spherical p = r.Point();
        const Vector2 a = unit.Forward(p), b = utm.Forward(p);
        EXPECT_EQ(b.x, 0.9996 * a.x) << p;
        EXPECT_EQ(b.y, 0.9996 * a.y) << p;
        if (std::fabs(r.latitudeDegrees) != 90) {
            EXPECT_NEAR(utm.Scale(p), 0.9996 * unit.Scale(p), 1e-15 * unit.Scale(p));
        }
    }
    EXPECT_NEAR(utm.Scale(Spherical(0.5, 0.0, 0.0)), 0.9996, 1e-15);
}


}  // namespace

}  // namespace TransverseMercatorTestFile
