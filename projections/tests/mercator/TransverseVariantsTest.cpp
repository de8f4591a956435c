/*
 * Checks four transverse maps, Wallis 1, Wallis 2, Thompson and Gauss-Schreiber, against closed
 * forms, reference tables and their own inverses. Tests that treat the maps alike loop over a list
 * of type-erased wrappers, while tests of one map's special values build the core directly from
 * the ellipsoid's moduli. In the table tests a row gives a point and perhaps its expected image;
 * the forward is compared in the plane, the inverse as an angle. Failures outside a domain are
 * expected as invalid vectors or NaN coordinates. The worst errors are printed for information,
 * and the EXPECT lines alone decide the result.
 */
#include "projections/mercator/GaussSchreiberCore.h"
#include "projections/mercator/ThompsonCore.h"
#include "projections/mercator/WallisCores.h"

#include "MercatorReference.h"

#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/ellipsoid/ConformalLatitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace TransverseVariantsTestFile {
using namespace Mercator;
using namespace MercatorTest;

namespace {

// Fed to both directions of the maps to check that an undefined coordinate comes out as an invalid
// result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The four maps behind one face, so that tables of cases can run over all of them.
struct Variant {
    // More than a label for messages: the table tests compare it with "Gauss-Schreiber" to limit
    // that map's inverse check, so a rename here must be repeated there.
    std::string name;
    // For Gauss-Schreiber this runs the whole forward and asks whether the result is valid; the
    // other three ask their core's own domain test.
    std::function<bool(const Spherical&)> inDomain;
    std::function<Vector2(const Spherical&)> forward;
    std::function<Spherical(Vector2)> inverse;
};

// Builds the four cores for flattening f. The lambdas capture shared pointers by value, so the
// cores outlive this function for as long as a wrapper, or a copy of it, exists.
std::vector<Variant> Variants(double f) {
    const Moduli m = ModuliOf(f);
    const auto w1 = std::make_shared<Wallis1Core>(m);
    const auto w2 = std::make_shared<Wallis2Core>(m);
    const auto th = std::make_shared<ThompsonCore>(m);
    const auto gs = std::make_shared<GaussSchreiberCore>(m);
    return {
        {"Wallis 1", [=](const Spherical& p) { return w1->IsInDomain(p); }, [=](const Spherical& p) { return w1->Forward(p); },
         [=](Vector2 v) { return w1->Inverse(v); }},
        {"Wallis 2", [=](const Spherical& p) { return w2->IsInDomain(p); }, [=](const Spherical& p) { return w2->Forward(p); },
         [=](Vector2 v) { return w2->Inverse(v); }},
        {"Thompson", [=](const Spherical& p) { return th->IsInDomain(p); }, [=](const Spherical& p) { return th->Forward(p); },
         [=](Vector2 v) { return th->Inverse(v); }},
        {"Gauss-Schreiber", [=](const Spherical& p) { return gs->Forward(p).IsValid(); },
         [=](const Spherical& p) { return gs->Forward(p); }, [=](Vector2 v) { return gs->Inverse(v); }},
    };
}

// On the central meridian x is minus a latitude that differs from map to map: geodetic, reduced,
// the elliptic integral F, and conformal. This tells the four apart on an ellipsoid, where the
// sphere test cannot.
TEST(TransverseVariants, CentralMeridianShowsTheirLatitudes) {
    const Moduli m = ModuliOf(kWgs84Flattening);
    const Wallis1Core w1(m);
    const Wallis2Core w2(m);
    const ThompsonCore th(m);
    const GaussSchreiberCore gs(m);
    const ConformalLatitude conformal(m);
    for (double phi : {0.0, 1e-9, 0.2, 0.7, 1.2, 1.5, kHalfPi, -0.4, -kHalfPi}) {
        const Spherical p(phi, 0.0, 0.0);
        // The reduced latitude, tan β = k'·tan φ. It equals φ at the poles, so the check below
        // takes φ itself there and does not go through the tangent of π/2.
        const double beta = std::atan(m.GetKPrime() * std::tan(phi));
        EXPECT_NEAR(w1.Forward(p).x, -phi, 1e-15) << phi;
        EXPECT_NEAR(w2.Forward(p).x, std::fabs(phi) == kHalfPi ? -phi : -beta, 1e-15) << phi;
        EXPECT_NEAR(th.Forward(p).x, -EllipticIntegrals::F(m, phi), 1e-15) << phi;
        EXPECT_NEAR(gs.Forward(p).x, -conformal.To(phi), 1e-15) << phi;
        EXPECT_EQ(w1.Forward(p).y, 0.0) << phi;
        EXPECT_EQ(w2.Forward(p).y, 0.0) << phi;
        EXPECT_EQ(th.Forward(p).y, 0.0) << phi;
        EXPECT_EQ(gs.Forward(p).y, 0.0) << phi;
    }
}

// On the sphere Wallis 1, Wallis 2, Thompson and Gauss-Schreiber are all the spherical transverse
// Mercator, whose closed form the table holds (x = −northing, y = easting).
TEST(TransverseVariants, AreTheSphericalTransverseMercatorOnTheSphere) {
    const auto rows = LoadTable("tm_sphere.csv");
    for (const Variant& v : Variants(0)) {
        double worst = 0, worstInverse = 0;
        int count = 0;
        for (const auto& r : rows) {
            const Spherical p = r.Point();
            const Vector2 want(r.values[0], r.values[1]);
            // Near (0, ±90°) the sphere's easting grows without bound, so far-out rows are
            // dropped, as are points a map leaves out of its domain.
            if (std::fabs(want.y) > 4.5 || !v.inDomain(p)) continue;
            ++count;
            const Vector2 got = v.forward(p);
            // Absolute up to |y| = 1 and relative beyond: at y = 4 the 1e-13 bound lets the image
            // be 4e-13 away.
            const double d = std::hypot(got.x - want.x, got.y - want.y) / std::fmax(1, std::fabs(want.y));
            EXPECT_LE(d, 1e-13) << v.name << " " << p << " got " << got << " want " << want;
            worst = std::fmax(worst, d);
            // The forward has been checked and counted by now; only the inverse comparison is
            // skipped past this easting, which DomainsAndPlaneLimits expects GetYLimit to return.
            if (v.name == "Gauss-Schreiber" && std::fabs(want.y) > 3.131301331471645) continue;
            const double a = AngularError(v.inverse(want), p);
            EXPECT_LE(a, 1e-12) << v.name << " " << want << " got " << v.inverse(want) << " want " << p;
            // std::fmax drops a NaN operand, so a NaN error would vanish from the printed worst;
            // it is recorded as 1 rad instead.
            worstInverse = std::fmax(worstInverse, std::isnan(a) ? 1 : a);
        }
        // Keeps the test from passing on next to nothing if the table is short or the filters
        // above reject too much.
        EXPECT_GT(count, 900) << v.name;
        std::printf("%-16s on the sphere, %d points: forward %.3g (relative to max(1, |y|)), inverse %.3g rad\n",
                    v.name.c_str(), count, worst, worstInverse);
    }
}

// The table holds the conformal sphere's transverse Mercator by mpmath and, beside it, PROJ's
// pipeline of ellipsoidal Mercator, inverse spherical Mercator and spherical tmerc. PROJ takes the
// spherical northing through an arc cosine, which loses up to 5e-8 within a few degrees of the
// equator; elsewhere it agrees to the millimetre.
TEST(TransverseVariants, GaussSchreiberAgreesWithTheConformalSphereReference) {
    const GaussSchreiberCore gs(ModuliOf(kWgs84Flattening));
    const auto rows = LoadTable("gauss_schreiber.csv");
    ASSERT_GT(rows.size(), 900u);
    double worst = 0, worstInverse = 0, worstProj = 0, worstProjEquator = 0;
    for (const auto& r : rows) {
        const Spherical p = r.Point();
        const Vector2 want(r.values[0], r.values[1]), proj(r.values[2], r.values[3]);
        const Vector2 got = gs.Forward(p);
        const double d = std::hypot(got.x - want.x, got.y - want.y) / std::fmax(1, std::fabs(want.y));
        EXPECT_LE(d, 1e-13) << p << " got " << got << " want " << want;
        worst = std::fmax(worst, d);
        const double a = AngularError(gs.Inverse(want), p);
        EXPECT_LE(a, 1e-12) << want << " got " << gs.Inverse(want) << " want " << p;
        worstInverse = std::fmax(worstInverse, a);
        // PROJ over the outline's band.
        if (std::fabs(want.y) > gs.GetYLimit()) continue;
        // A plain distance, not divided by |y| as d is, because the bounds below are lengths.
        const double dProj = std::hypot(got.x - proj.x, got.y - proj.y);
        // A row at exactly 5° takes the looser branch, whose 1e-7 bound is twice the loss
        // described above.
        if (std::fabs(r.latitudeDegrees) > 5) {
            EXPECT_LE(dProj, kMillimetre) << p << " got " << got << " PROJ " << proj;
            worstProj = std::fmax(worstProj, dProj);
        } else {
            EXPECT_LE(dProj, 1e-7) << p << " got " << got << " PROJ " << proj;
            worstProjEquator = std::fmax(worstProjEquator, dProj);
        }
    }
    std::printf("Gauss-Schreiber on WGS 84, %zu points: forward %.3g (relative to max(1, |y|)), inverse %.3g rad;\n"
                "  PROJ's pipeline %.3g mm beyond 5 degrees of the equator, %.3g mm within\n",
                rows.size(), worst, worstInverse, worstProj / kMillimetre, worstProjEquator / kMillimetre);
}

// Forward then inverse gives the point back, on the Earth and on a flatter ellipsoid, over the
// reference tables' points (poles, the far side, the edges, the branch points' neighbourhoods).
TEST(TransverseVariants, RoundTripWhereverInvertible) {
    for (double f : {kWgs84Flattening, 0.1}) {
        for (const Variant& v : Variants(f)) {
            double worst = 0;
            Spherical worstAt;
            int count = 0;
            // Only the points of these tables are used, not their expected values, so each table
            // serves both flattenings and all four maps.
            for (const char* table : {"tm_wgs84.csv", "tm_f10.csv", "gauss_schreiber.csv"}) {
                for (const auto& r : LoadTable(table)) {
                    const Spherical p = r.Point();
                    if (!v.inDomain(p)) continue;
                    const Vector2 xy = v.forward(p);
                    if (v.name == "Gauss-Schreiber" && std::fabs(xy.y) > 3.131301331471645) continue;
                    ++count;
                    const Spherical back = v.inverse(xy);
                    const double a = AngularError(back, p);
                    EXPECT_LE(a, 1e-12) << v.name << " f " << f << " " << p << " -> " << xy << " -> " << back;
                    // Written as a negation so that NaN enters too: with worst at 3e-13 and a NaN,
                    // a <= worst is false, so worst becomes 1 and the point is kept for the
                    // printout.
                    if (!(a <= worst)) {
                        worst = std::isnan(a) ? 1 : a;
                        worstAt = p;
                    }
                }
            }
            std::printf("%-16s f = %-10.6g %d points, round trip %.3g rad at (%.9g°, %.9g°)\n", v.name.c_str(), f, count,
                        worst, worstAt.latitude / kDegree, worstAt.longitude / kDegree);
            // An ordinary point and its mirror image in both signs, away from poles and branch
            // points, must return within a much tighter bound than the tables' points.
            const Spherical p(0.4, 0.3, 0.0), q(-0.4, -0.3, 0.0);
            EXPECT_LE(AngularError(v.inverse(v.forward(p)), p), 1e-15) << v.name;
            EXPECT_LE(AngularError(v.inverse(v.forward(q)), q), 1e-15) << v.name;
        }
    }
}

TEST(TransverseVariants, DomainsAndPlaneLimits) {
    const Moduli m = ModuliOf(kWgs84Flattening);
    // Longitude of the near branch point on the equator. With k about 0.0818 this is 0.9182·π/2,
    // about 1.4423 rad or 82.64°.
    const double L1 = (1 - m.GetK()) * kHalfPi;

    const Wallis1Core w1(m);
    // The haversine of an angle r is sin²(r/2), so this ties the two constants to one radius;
    // changing one means changing the other.
    EXPECT_EQ(Wallis1Core::kBranchRadius, 2 * std::asin(std::sqrt(Wallis1Core::kBranchHaversine)));
    EXPECT_NEAR(w1.GetBranchLongitude(), L1, 1e-16);
    EXPECT_NEAR(w1.GetFarBranchLongitude(), (1 + m.GetK()) * kHalfPi, 4e-16);
    // The next two lines bracket the disc's radius between 0.001 and 0.0012 rad, since at
    // longitude L1 the latitude is the distance from its centre.
    EXPECT_FALSE(w1.IsInDomain(Spherical(0.001, L1, 0.0)));   // inside the disc around (0, L1)
    EXPECT_TRUE(w1.IsInDomain(Spherical(0.0012, L1, 0.0)));
    EXPECT_FALSE(w1.IsInDomain(Spherical(-0.001, -(1 + m.GetK()) * kHalfPi, 0.0)));
    // This point is 0.01 rad from the branch point, well outside the disc, so it is the equator
    // beyond L1 that is refused here.
    EXPECT_FALSE(w1.IsInDomain(Spherical(0.0, L1 + 0.01, 0.0)));
    EXPECT_TRUE(w1.IsInDomain(Spherical(0.0, 0.5, 0.0)));
    EXPECT_TRUE(w1.IsInDomain(Spherical(0.01, 2.0, 0.0)));
    EXPECT_FALSE(w1.Forward(Spherical(0.001, L1, 0.0)).IsValid());
    EXPECT_TRUE(std::isnan(w1.Inverse({3.2, 0.1}).latitude));

    const Wallis2Core w2(m);
    EXPECT_FALSE(w2.IsInDomain(Spherical(0.0, L1 + 0.01, 0.0)));
    // Only the equator itself is left out at this longitude; a latitude of 1e-9 is enough to be on
    // the map.
    EXPECT_TRUE(w2.IsInDomain(Spherical(1e-9, L1 + 0.01, 0.0)));
    EXPECT_FALSE(w2.Forward(Spherical(0.0, L1 + 0.01, 0.0)).IsValid());
    EXPECT_GT(w2.GetYMax(), 0.0);
    EXPECT_TRUE(std::isnan(w2.Inverse({0.1, w2.GetYMax() * 1.0001}).latitude));
    EXPECT_TRUE(std::isnan(w2.Inverse({3.2, 0.1}).latitude));

    const ThompsonCore th(m);
    // GetK on the core is the complete integral F(π/2), whereas m.GetK() is the modulus. The zero
    // tolerance demands equality.
    EXPECT_NEAR(th.GetK(), EllipticIntegrals::F(m, kHalfPi), 0);
    // The north pole lies at x = −K, so the far equator could be reached as −2K or +2K; latitude 0
    // at longitude π must give +2K.
    const Vector2 back = th.Forward(Spherical(0.0, kPi, 0.0));
    EXPECT_NEAR(back.x, 2 * th.GetK(), 1e-15);
    EXPECT_EQ(back.y, 0.0);
    // The seam belongs to the map: (0, π) maps to (2K, 0) and comes back.
    EXPECT_LT(AngularError(th.Inverse({2 * th.GetK(), 0.0}), Spherical(0.0, kPi, 0.0)), 1e-15);
    // The limit in x has no slack: the next double above 2K is refused. In y the limit GetKPrime()
    // is itself excluded.
    EXPECT_TRUE(std::isnan(th.Inverse({std::nextafter(2 * th.GetK(), 9.0), 0.0}).latitude));
    EXPECT_TRUE(std::isnan(th.Inverse({0.0, th.GetKPrime()}).latitude));
    EXPECT_FALSE(std::isnan(th.Inverse({0.0, th.GetKPrime() * 0.999}).latitude));
    EXPECT_TRUE(th.IsInDomain(Spherical(0.0, L1 + 0.01, 0.0)));

    const GaussSchreiberCore gs(m);
    // Pins the literal that the sphere and round-trip tests repeat; if the limit changes, those
    // copies must follow.
    EXPECT_EQ(gs.GetYLimit(), 3.131301331471645);
    // x = π itself is accepted just below, and 2e-13 past it is already refused.
    EXPECT_TRUE(std::isnan(gs.Inverse({kPi + 2e-13, 0.0}).latitude));
    const Spherical seam = gs.Inverse({kPi, 0.0});
    // Longitudes π and −π are the same meridian, so the next check ignores the sign.
    EXPECT_NEAR(seam.latitude, 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(seam.longitude), kPi, 1e-15);
    // Beyond the outline's band the points the forward maps come back too.
    const Spherical far(0.01, 1.5, 0.0);
    // Confirms the premise, without which the round trip below would say nothing about eastings
    // past the limit: y is about 3.33 here against 3.1313.
    ASSERT_GT(std::fabs(gs.Forward(far).y), gs.GetYLimit());
    EXPECT_LT(AngularError(gs.Inverse(gs.Forward(far)), far), 1e-12);
    EXPECT_TRUE(std::isnan(gs.Inverse({0.0, kInfinity}).latitude));
    // No domain of its own: the pole and the far side map.
    EXPECT_EQ(gs.Forward(Spherical(kHalfPi, 2.0, 0.0)), Vector2(-kHalfPi, 0.0));
    EXPECT_TRUE(gs.Forward(Spherical(0.3, 3.0, 0.0)).IsValid());

    for (const Variant& v : Variants(kWgs84Flattening)) {
        EXPECT_FALSE(v.forward(Spherical(kNaN, 0.2, 0.0)).IsValid()) << v.name;
        EXPECT_FALSE(v.forward(Spherical(0.2, kNaN, 0.0)).IsValid()) << v.name;
        // One check reads the latitude and the next the longitude, with the NaN in x and then in
        // y, so both inputs and both outputs are touched.
        EXPECT_TRUE(std::isnan(v.inverse({kNaN, 0.1}).latitude)) << v.name;
        EXPECT_TRUE(std::isnan(v.inverse({0.1, kNaN}).longitude)) << v.name;
    }
}

}  // namespace

}  // namespace TransverseVariantsTestFile
