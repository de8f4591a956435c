#include "projections/mercator/LatitudePlane.h"
#include "projections/mercator/OctantFold.h"

#include "MercatorReference.h"

#include "numerics/ellipsoid/ConformalLatitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <vector>

using namespace Mercator;
using namespace MercatorTest;

namespace {

using C = Complex::Value;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(OctantFold, FoldsTheSphereIntoTheFirstOctantAndBack) {
    const SphericalFold f = FoldSpherical(Spherical(-0.3, -2.0, 0.5));
    EXPECT_EQ(f.point.latitude, 0.3);
    EXPECT_EQ(f.point.longitude, kPi - 2.0);
    EXPECT_EQ(f.point.height, 0.0);
    EXPECT_EQ(f.flags, 7);
    const Spherical back = UnfoldSpherical(f.point, f.flags);
    EXPECT_NEAR(back.latitude, -0.3, 1e-16);
    EXPECT_NEAR(back.longitude, -2.0, 4e-16);

    struct Case {
        double phi, lambda;
        int flags;
    };
    const Case cases[] = {
        {0.3, 0.2, 0},  {-0.3, 0.2, 1},   {0.3, -0.2, 2},  {0.3, 2.0, 4},          {-0.3, 2.0, 5},
        {0.3, -2.0, 6}, {0.0, kPi, 4},    {0.1, -kPi, 6},  {0.1, 2 * kPi + 0.2, 0}, {0.1, -7.0, 2},
        {kHalfPi, 1.0, 0}, {-kHalfPi, kHalfPi, 1}, {0.2, 0.0, 0},
    };
    for (const Case& c : cases) {
        const SphericalFold fold = FoldSpherical(Spherical(c.phi, c.lambda, 0.0));
        EXPECT_EQ(fold.flags, c.flags) << c.phi << ", " << c.lambda;
        EXPECT_GE(fold.point.latitude, 0.0);
        EXPECT_TRUE(fold.point.longitude >= 0 && fold.point.longitude <= kHalfPi) << c.lambda;
        const Spherical unfolded = UnfoldSpherical(fold.point, fold.flags);
        EXPECT_NEAR(unfolded.latitude, c.phi, 1e-15);
        EXPECT_NEAR(std::remainder(unfolded.longitude - c.lambda, 2 * kPi), 0.0, 1e-15) << c.lambda;
    }
    // NaN passes through.
    EXPECT_TRUE(std::isnan(FoldSpherical(Spherical(kNaN, 0.1, 0.0)).point.latitude));
    EXPECT_TRUE(std::isnan(FoldSpherical(Spherical(0.1, kNaN, 0.0)).point.longitude));
}

TEST(OctantFold, FoldsThePlaneAboutTheAxesAndTheHalfWidth) {
    const double H = 1.5;
    struct Case {
        Vector2 p;
        Vector2 folded;
        int flags;
    };
    const Case cases[] = {
        {{0.5, 0.25}, {0.5, 0.25}, 0},   {{-0.5, 0.25}, {0.5, 0.25}, 1}, {{0.5, -0.25}, {0.5, 0.25}, 2},
        {{2.0, 0.25}, {1.0, 0.25}, 4},   {{-2.0, -0.25}, {1.0, 0.25}, 7}, {{-3.0, 1.0}, {0.0, 1.0}, 5},
    };
    for (const Case& c : cases) {
        const PlaneFold f = FoldPlane(c.p, H);
        EXPECT_EQ(f.point, c.folded) << c.p;
        EXPECT_EQ(f.flags, c.flags) << c.p;
        EXPECT_EQ(UnfoldPlane(f.point, H, f.flags), c.p) << c.p;
    }
    // A forward image computed on the negative side (north) mirrors about −H; x = 0 counts as
    // positive and mirrors about +H.
    EXPECT_EQ(UnfoldPlane({-0.5, 0.25}, H, 4), Vector2(-2.5, 0.25));
    EXPECT_EQ(UnfoldPlane({0.0, 0.25}, H, 4), Vector2(3.0, 0.25));
    EXPECT_EQ(UnfoldPlane({-0.5, 0.25}, H, 7), Vector2(2.5, -0.25));
}

TEST(LatitudePlane, SameBranchKeepsTheSignOfThePreviousValue) {
    EXPECT_EQ(SameBranch(C(1, 1), C(2, -3)), C(2, -3));    // real parts agree
    EXPECT_EQ(SameBranch(C(-1, 1), C(2, 3)), C(2, 3));     // imaginary parts agree
    EXPECT_EQ(SameBranch(C(-1, -1), C(2, 3)), C(-2, -3));  // neither
    EXPECT_EQ(SameBranch(C(0, 1), C(2, -3)), C(-2, 3));    // a zero part agrees with nothing
    EXPECT_EQ(SameBranch(C(0, 0), C(2, 3)), C(-2, -3));
    EXPECT_EQ(SameBranch(0.5, 2.0), 2.0);
    EXPECT_EQ(SameBranch(-0.5, 2.0), -2.0);
    EXPECT_EQ(SameBranch(0.0, 2.0), -2.0);  // a previous 0 flips the fresh root
    EXPECT_EQ(SameBranch(0.5, 0.0), -0.0);
}

TEST(LatitudePlane, OnTheSphereThePlaneIsTheStereographicImage) {
    const LatitudePlane plane(ModuliOf(0));
    for (double phi : {0.0, 0.2, 0.9, 1.5, kHalfPi}) {
        for (double lambda : {0.0, 0.3, 1.0, kHalfPi}) {
            const C z = plane.ToPlane(phi, lambda);
            const double t = std::tan(kPi / 4 - phi / 2);
            EXPECT_NEAR(z.real(), t * std::cos(lambda), 1e-15);
            EXPECT_NEAR(z.imag(), t * std::sin(lambda), 1e-15);
            if (phi == 0 && lambda == kHalfPi) continue;  // θ = π/2 + i∞
            // There the amplitude satisfies tan(θ/2) = z.
            const AmplitudeSolution s = plane.SolveAmplitude(z);
            const C halfTangent = s.sine / (1.0 + s.cosine);
            EXPECT_LT(std::abs(halfTangent - z), 1e-15) << phi << ", " << lambda;
        }
    }
}

TEST(LatitudePlane, CentralMeridianHasTheRealAmplitudeOfTheParametricLatitude) {
    for (double f : {kWgs84Flattening, 0.1}) {
        const Moduli m = ModuliOf(f);
        const LatitudePlane plane(m);
        for (double phi : {0.0, 1e-12, 1e-6, 0.1, 0.5, 1.0, 1.3, 1.5707, kHalfPi}) {
            const AmplitudeSolution s = plane.SolveAmplitude(plane.ToPlane(phi, 0.0));
            const double beta = std::atan(m.GetKPrime() * std::tan(phi));
            EXPECT_EQ(s.sine.imag(), 0.0) << phi;
            EXPECT_EQ(s.cosine.imag(), 0.0) << phi;
            // θ to a few units of roundoff, absolutely (cos θ is small near the equator).
            EXPECT_NEAR(s.sine.real(), std::cos(beta), 1e-15) << f << " " << phi;
            EXPECT_NEAR(s.cosine.real(), std::sin(beta), 1e-15) << f << " " << phi;
        }
        // The pole is θ = 0 exactly, the equator θ = π/2.
        const AmplitudeSolution pole = plane.SolveAmplitude(plane.ToPlane(kHalfPi, 0.4));
        EXPECT_EQ(pole.sine, C(0, 0));
        EXPECT_EQ(pole.cosine, C(1, 0));
        const AmplitudeSolution equator = plane.SolveAmplitude(C(1, 0));
        EXPECT_EQ(equator.sine, C(1, 0));
        EXPECT_LT(std::abs(equator.cosine), 1e-15);
    }
}

TEST(LatitudePlane, ToPlaneGivesTheConformalLatitudeAndFromPlaneUndoesIt) {
    for (double f : {0.0, kWgs84Flattening, 0.1}) {
        const Moduli m = ModuliOf(f);
        const LatitudePlane plane(m);
        for (double phi : {0.0, 1e-10, 0.01, 0.3, 0.8, 1.2, 1.55, 1.5707963, kHalfPi}) {
            for (double lambda : {0.0, 1e-9, 0.4, 1.2, kHalfPi}) {
                const C z = plane.ToPlane(phi, lambda);
                // tan(π/4 − χ/2) = exp(−ψ), ψ the isometric latitude.
                const double e = m.GetK();
                const double psi = std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi));
                if (phi == kHalfPi) EXPECT_EQ(std::abs(z), 0.0);
                else EXPECT_NEAR(std::abs(z), std::exp(-psi), 1e-16 + 2e-15 * std::exp(-psi)) << phi;
                const Spherical back = plane.FromPlane(z);
                EXPECT_NEAR(back.latitude, phi, 4e-16) << f << " " << phi << " " << lambda;
                if (phi != kHalfPi) {
                    EXPECT_NEAR(back.longitude, lambda, 3e-16) << f << " " << phi << " " << lambda;
                }
                EXPECT_EQ(back.height, 0.0);
            }
        }
        // A size a little past 1 is rounding and counts as the equator; beyond 1 + 1e-6 nothing.
        const Spherical nearly = plane.FromPlane(C(0, 1 + 5e-7));
        EXPECT_NEAR(nearly.latitude, 0.0, 1e-15);
        EXPECT_EQ(nearly.longitude, kHalfPi);
        const Spherical beyond = plane.FromPlane(C(1.01, 0));
        EXPECT_TRUE(std::isnan(beyond.latitude) && std::isnan(beyond.longitude));
        EXPECT_TRUE(std::isnan(plane.FromPlane(C(kNaN, 0)).latitude));
    }
}

// The amplitude equation sin θ = (z/k')·(Δ + cos θ)·((Δ − e cos θ)/(Δ + e cos θ))^(e/2),
// Δ = √(k'² + e² cos² θ), evaluated in extended precision at the solver's (sin θ, cos θ):
// the residual relative to the size of its terms.
double AmplitudeResidual(const Moduli& m, C z, C sine, C cosine) {
    using L = std::complex<long double>;
    const long double e = m.GetK(), kp = m.GetKPrime();
    const L s(sine.real(), sine.imag()), c(cosine.real(), cosine.imag()), w(z.real(), z.imag());
    const L delta = std::sqrt(kp * kp + e * e * c * c);
    const L P = std::pow((delta - e * c) / (delta + e * c), e / 2);
    const L right = w / kp * (delta + c) * P;
    return static_cast<double>(std::abs(s - right) / (std::abs(s) + std::abs(right) + 1e-300L));
}

// The solver converges over the octant: its (sin θ, cos θ) satisfies the amplitude equation to
// rounding, lies on sin² + cos² = 1 and in 0 ≤ Re θ ≤ π/2, Im θ ≥ 0. The grid crowds its rows
// and columns onto the branch point (0, (1 − e)·π/2), where θ is a double root and Newton's
// method slows to linear steps.
TEST(LatitudePlane, SolverConvergesOverTheOctant) {
    for (double f : {kWgs84Flattening, 1 / 150.0, 0.1, 0.0}) {
        const Moduli m = ModuliOf(f);
        const LatitudePlane plane(m);
        const double L = (1 - m.GetK()) * kHalfPi;
        std::vector<double> latitudes = {0, 1e-14, 1e-12, 1e-9, 1e-6, 1e-4, 1e-3, 1e-2}, longitudes;
        for (int i = 0; i <= 60; ++i) latitudes.push_back(i * kHalfPi / 60);
        for (int i = 0; i <= 60; ++i) longitudes.push_back(i * kHalfPi / 60);
        for (double d : {1e-14, 1e-12, 1e-9, 1e-6, 1e-4, 1e-2}) {
            longitudes.push_back(L - d);
            longitudes.push_back(L + d);
        }
        longitudes.push_back(L);
        double worst = 0;
        int count = 0;
        for (double phi : latitudes) {
            for (double lambda : longitudes) {
                if (lambda > kHalfPi || (phi == 0 && lambda > L)) continue;  // outside the folded domain
                // The sphere's branch point is θ = π/2 + i∞: far from the Earth's map.
                if (f == 0 && std::hypot(phi, lambda - kHalfPi) < 1e-3) continue;
                const C z = plane.ToPlane(phi, lambda);
                const AmplitudeSolution s = plane.SolveAmplitude(z);
                ++count;
                ASSERT_TRUE(std::isfinite(std::abs(s.sine)) && std::isfinite(std::abs(s.cosine))) << f << " " << phi << " " << lambda;
                const double size = std::abs(s.sine);
                EXPECT_LT(std::abs(s.sine * s.sine + s.cosine * s.cosine - 1.0), 4e-15 * (1 + size * size)) << phi << " " << lambda;
                // Next to the branch point θ is known only to about the roundoff over the square
                // root of the distance to it, and on the equator Re θ = π/2 may be passed by that.
                const double slack = size * (2e-15 + 1e-15 / std::sqrt(std::hypot(phi, lambda - L)));
                EXPECT_GE(s.sine.imag(), -slack) << phi << " " << lambda;
                EXPECT_GE(s.sine.real(), -slack) << phi << " " << lambda;
                EXPECT_GE(s.cosine.real(), -slack) << phi << " " << lambda;
                const double residual = AmplitudeResidual(m, z, s.sine, s.cosine);
                worst = std::max(worst, residual);
                EXPECT_LT(residual, 1e-15) << "f " << f << " at (" << phi << ", " << lambda << ") z " << z;
            }
        }
        std::printf("f = %g: %d grid points, largest relative residual %.3g\n", f, count, worst);
    }
}

TEST(LatitudePlane, RealSolverMatchesTheComplexOneOnTheAxis) {
    const LatitudePlane plane(ModuliOf(kWgs84Flattening));
    for (double r : {0.0, 1e-9, 0.3, 0.7, 0.71, 0.95, 1 - 1e-12, 1.0}) {
        const RealAmplitudeSolution a = plane.SolveRealAmplitude(r);
        const AmplitudeSolution b = plane.SolveAmplitude(C(r, 0));
        EXPECT_NEAR(a.sine, b.sine.real(), 2e-16) << r;
        EXPECT_NEAR(a.cosine, b.cosine.real(), 2e-16) << r;
    }
    const RealAmplitudeSolution bad = plane.SolveRealAmplitude(kNaN);
    EXPECT_TRUE(std::isnan(bad.sine) && std::isnan(bad.cosine));
    const AmplitudeSolution badComplex = plane.SolveAmplitude(C(kNaN, 0.5));
    EXPECT_TRUE(std::isnan(badComplex.sine.real()) && std::isnan(badComplex.cosine.imag()) && std::isnan(badComplex.residual));
}

TEST(LatitudePlane, PlaneFromAmplitudeTangentInvertsTheSolver) {
    for (double f : {0.0, kWgs84Flattening, 0.1}) {
        const Moduli m = ModuliOf(f);
        const LatitudePlane plane(m);
        for (C tau : {C(0.3, 0.2), C(2.0, 5.0), C(0.01, 0.0), C(40.0, 1.0), C(0.0, 0.7)}) {
            const C z = PlaneFromAmplitudeTangent(tau, m);
            const AmplitudeSolution s = plane.SolveAmplitude(z);
            // Relative to τ, less the digits that √(1 + w²) − 1 loses for small w = k'τ.
            EXPECT_LT(std::abs(s.sine / s.cosine - tau), std::abs(tau) * (1e-13 + 4e-16 / std::norm(tau))) << f << " " << tau;
        }
        EXPECT_EQ(PlaneFromAmplitudeTangent(C(0, 0), m), C(0, 0));
    }
    // On the sphere the result is tan(θ/2) for τ = tan θ, on both sides of |w|² = 4e-5 where
    // the series hands over to the division; the division's difference √(1 + w²) − 1 costs it
    // digits there (about 1e-11 relative), the series none.
    const double size = std::sqrt(4e-5);
    for (double angle : {0.0, 0.7, 1.5}) {
        const C below = std::polar(size * (1 - 1e-9), angle), above = std::polar(size * (1 + 1e-9), angle);
        const C a = PlaneFromAmplitudeTangent(below, ModuliOf(0)), b = PlaneFromAmplitudeTangent(above, ModuliOf(0));
        EXPECT_LT(std::abs(a - std::tan(std::atan(below) / 2.0)), 1e-15 * std::abs(a)) << angle;
        EXPECT_LT(std::abs(b - std::tan(std::atan(above) / 2.0)), 1e-11 * std::abs(b)) << angle;
    }
}

TEST(LatitudePlane, ConformalTransverseIsTheSphericalMapOfTheConformalSphere) {
    const Moduli m = ModuliOf(kWgs84Flattening);
    const ConformalLatitude conformal(m);
    for (double lambda : {0.0, 0.5, kHalfPi, 2.0}) {
        const Vector2 pole = ConformalTransverse(kHalfPi, lambda, m.GetK());
        EXPECT_EQ(pole.x, kHalfPi);
        EXPECT_EQ(pole.y, 0.0);
    }
    for (double phi : {0.0, 0.3, 1.0, 1.5}) {
        for (double lambda : {0.0, 0.2, 0.9, 1.5}) {
            const Vector2 v = ConformalTransverse(phi, lambda, m.GetK());
            const double chi = conformal.To(phi);
            EXPECT_NEAR(v.x, std::atan2(std::sin(chi), std::cos(chi) * std::cos(lambda)), 1e-15) << phi << " " << lambda;
            const double eta = std::atanh(std::cos(chi) * std::sin(lambda));
            EXPECT_NEAR(v.y, eta, 1e-15 * std::max(1.0, eta)) << phi << " " << lambda;
        }
    }
}

// The double angles that the series sums over, formed from the tangents, are those of the angles.
TEST(LatitudePlane, DoubleAnglesAreThoseOfTheAngles) {
    const double e = ModuliOf(kWgs84Flattening).GetK();
    for (double phi : {0.0, 1e-9, 0.3, 1.0, 1.5}) {
        for (double lambda : {0.0, 1e-7, 0.2, 0.9, 1.5}) {
            const ConformalTransverseParts z = ConformalTransverseWithDoubleAngles(phi, lambda, e);
            EXPECT_NEAR(z.sin2Xi, std::sin(2 * z.xi), 1e-15) << phi << " " << lambda;
            EXPECT_NEAR(z.cos2Xi, std::cos(2 * z.xi), 1e-15) << phi << " " << lambda;
            EXPECT_NEAR(z.sinh2Eta, std::sinh(2 * z.eta), 1e-15 * std::cosh(2 * z.eta)) << phi << " " << lambda;
            EXPECT_NEAR(z.cosh2Eta, std::cosh(2 * z.eta), 1e-15 * std::cosh(2 * z.eta)) << phi << " " << lambda;
        }
    }
}

TEST(LatitudePlane, AtanhOfSmallAndLargeArguments) {
    for (double x : {0.0, 1e-300, 1e-8, 0.01, -0.05, 0.1, 0.124, 0.125, -0.12500001, 0.3, -0.9, 0.999999}) {
        EXPECT_NEAR(Mercator::Atanh(x), std::atanh(x), 4e-16 * std::fabs(std::atanh(x))) << x;
    }
    EXPECT_EQ(Mercator::Atanh(1), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Mercator::Atanh(kNaN)));
}

// The tangents of the conformal and the geodetic latitude, both ways, on the sphere, the Earth and
// flatter ellipsoids (one Newton step below e = 0.1, more beyond).
TEST(LatitudePlane, ConformalAndGeodeticTangentsInvertEachOther) {
    for (double f : {0.0, kWgs84Flattening, 1.0 / 200, 0.1, 0.3}) {
        const Moduli m = ModuliOf(f);
        const double e = m.GetK();
        // The definition evaluated in extended precision.
        const auto definition = [e](long double t) {
            const long double q = std::sqrt(t * t + 1), s = std::sinh(e * std::atanh(e * t / q));
            return t * std::sqrt(s * s + 1) - s * q;
        };
        double worst = 0;
        for (double tau : {0.0, 1e-300, 1e-12, 1e-3, 0.3, -0.7, 1.0, 3.0, -25.0, 69.0, 71.0, 1e4, -1e8, 1e15}) {
            const double taup = ConformalTangent(tau, e);
            EXPECT_NEAR(taup, static_cast<double>(definition(tau)), 1e-15 * std::fmax(1, std::fabs(taup))) << f << " " << tau;
            const double back = GeodeticTangent(taup, e);
            const double q = std::fabs(back / tau - 1);
            EXPECT_LE(tau == 0 ? std::fabs(back) : q, 1e-15) << "f " << f << " tau " << tau << " got " << back;
            if (tau != 0) worst = std::fmax(worst, q);
        }
        std::printf("f = %-8.6g tangent round trip, relative %.3g\n", f, worst);
        const double inf = std::numeric_limits<double>::infinity();
        EXPECT_EQ(ConformalTangent(inf, e), inf);
        EXPECT_EQ(GeodeticTangent(-inf, e), -inf);
        EXPECT_TRUE(std::isnan(GeodeticTangent(kNaN, e)));
    }
}

}  // namespace
