// The ellipsoidal transverse Mercator and the Wallis, Thompson and Gauss-Schreiber transverse
// Mercators as the program makes them, by name through their factories and inside full
// projections: worked examples, analyzer, outlines, and agreement with the committed references
// (GeographicLib's exact transverse Mercator, PROJ's tmerc and the Gauss-Schreiber pipeline, the
// sphere's closed form by mpmath and by PROJ).

#include "MercatorTestSupport.h"
#include "MercatorReference.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/TransverseVariants.h"
#include "projections/mercator/WallisCores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <typeinfo>

using namespace MercatorTest;

namespace {

// In radians, and compared strictly: a point exactly this far from a branch point is still held to
// the tighter scale bound.
constexpr double kBranchTolerance = 1e-8;

// Gauss-Krüger with central scale k0 (its parameter passes through its filter).
std::shared_ptr<IProjection> TransverseMercator(double k0, std::shared_ptr<const Datum> datum = Wgs84()) {
    // The factory is looked up before Make because WithReal needs it to build the parameter set
    // that carries k0.
    const auto factory = FactoryOf("Gauss-Krüger");
    return Make("Gauss-Krüger", std::move(datum), WithReal(*factory, k0));
}

// Flat distance in the latitude-longitude plane from p to the nearer of the two equatorial points
// at longitudes L and -L. Taking the absolute longitude folds both onto one, so (0, -L) gives
// hypot(0, 0) = 0. The far branch points beyond a quarter turn are not measured.
double BranchDistance(const Spherical& p, double L) { return std::hypot(p.latitude, std::fabs(p.longitude) - L); }

// ---- the ellipsoidal transverse Mercator ----

TEST(TransverseMercator, WorkedExamples) {
    // The core works at unit scale, so its quarter meridian E and its YMax have to be multiplied
    // by 0.9996 before they are compared with plane coordinates; L is an angle and is not scaled.
    const auto tm = TransverseMercator(0.9996);
    const auto& core = dynamic_cast<const Mercator::MercatorTransverseEllipsoidal&>(*tm).GetCore();
    const double E = core.GetQuarterMeridian(), L = core.GetBranchLongitude();
    const RectifyingLatitude rectifying(Wgs84()->GetModuli());
    for (double phi : {0.0, 0.3, 1.0, -1.2}) {
        const Vector2 xy = tm->Forward(Spherical(phi, 0.0, 0.0));
        // The x axis runs south: x is minus the scaled meridian arc, so latitude 0.3 gives a
        // negative x and -1.2 a positive one. The easting y must be exactly zero on the central
        // meridian, not merely small.
        EXPECT_NEAR(xy.x, -0.9996 * rectifying.MeridianArc(phi), 2e-15) << phi;
        EXPECT_EQ(xy.y, 0) << phi;
    }
    EXPECT_NEAR(tm->Forward(Spherical(kHalfPi, 0.0, 0.0)).x, -0.9996 * E, 1e-15);
    // Past the branch longitude the equator is a cut. At L + 0.01 it has no image, while a point
    // 1e-9 rad north of the same place has one, and the branch point itself, tried here at -L,
    // still belongs to the domain.
    EXPECT_FALSE(tm->IsForwardDefined(Spherical(0.0, L + 0.01, 0.0)));
    EXPECT_FALSE(tm->Forward(Spherical(0.0, L + 0.01, 0.0)).IsValid());
    EXPECT_TRUE(tm->IsForwardDefined(Spherical(1e-9, L + 0.01, 0.0)));
    EXPECT_TRUE(tm->IsForwardDefined(Spherical(0.0, -L, 0.0)));
    // At 120 degrees the point lies on the far side, over the pole from the central meridian, so
    // its x goes beyond the pole's -0.9996 E.
    EXPECT_LT(tm->Forward(Spherical(0.3, 120 * kDegree, 0.0)).x, -0.9996 * E);
    for (const Spherical& p : {Spherical(0.4, 0.3, 0.0), Spherical(-0.4, -0.3, 0.0)})
        EXPECT_LE(AngularError(tm->Inverse(tm->Forward(p)), p), 1e-15) << p;
    // Both inverses start just outside the image: first 0.01 percent past the largest easting,
    // then just past 2E, where the far side's equator lies. Each must give NaN and not a clamped
    // latitude.
    EXPECT_TRUE(std::isnan(tm->Inverse(Vector2(0.1, core.GetYMax() * 0.9996 * 1.0001)).latitude));
    EXPECT_TRUE(std::isnan(tm->Inverse(Vector2(2.0001 * 0.9996 * E, 0.0)).latitude));
    // A scale that is not positive becomes 1, whatever value the array holds.
    for (double k0 : {0.0, -1.0}) {
        const auto unit = TransverseMercator(k0);
        EXPECT_EQ(dynamic_cast<const Mercator::MercatorTransverseEllipsoidal&>(*unit).GetCore().GetK0(), 1) << k0;
        // Exact equality: a replaced scale has to take the same arithmetic path as an explicit 1.
        EXPECT_EQ(unit->Forward(Spherical(0.2, 0.1, 0.0)), TransverseMercator(1)->Forward(Spherical(0.2, 0.1, 0.0)));
    }
    EXPECT_TRUE(std::isnan(tm->Forward(Spherical(std::nan(""), 0.1, 0.0)).x));
}

// GeographicLib's exact transverse Mercator (k0 = 1) through a full projection: forward, the
// inverse of the reference's image, and the analyzer's scale against the tool's k.
TEST(TransverseMercator, AgreesWithTheExactReference) {
    // No parameters are passed, so the projection runs at its default scale, which has to be 1 to
    // match the reference table.
    const auto full = MakeFull("Gauss-Krüger", Wgs84());
    const auto analyzer = full->GetAnalyzer();
    const double L = dynamic_cast<const Mercator::MercatorTransverseEllipsoidal&>(*full->GetProjectionClass())
                         .GetCore()
                         .GetBranchLongitude();
    const auto rows = LoadTable("tm_wgs84.csv");
    // A table that came back short or empty would let the loop below pass without testing
    // anything, so the row count is asserted first.
    ASSERT_GT(rows.size(), 2500u);
    double worst = 0, worstInverse = 0, worstScale = 0;
    for (const auto& r : rows) {
        const Spherical p = r.Point();
        // The reference may hold points on the cut, which this projection leaves undefined. Only
        // rows with latitude exactly 0 may be skipped; a gap anywhere else fails.
        if (!full->IsForwardDefined(p)) {
            EXPECT_EQ(p.latitude, 0) << p;
            continue;
        }
        const Vector2 got = full->Forward(p);
        const double d = std::hypot(got.x - r.values[0], got.y - r.values[1]);
        EXPECT_LE(d, kMillimetre) << p;
        worst = std::fmax(worst, d);
        // The inverse is fed the reference's plane point, not the forward's own result, so an
        // error shared by the two directions cannot cancel out.
        const double a = AngularError(full->Inverse(Vector2(r.values[0], r.values[1])), p);
        EXPECT_LE(a, 1.57e-10) << p;
        worstInverse = std::fmax(worstInverse, a);
        if (std::fabs(r.latitudeDegrees) == 90) continue;  // the scale divides by cos φ = 0
        const double q = std::fabs(analyzer->ScaleK(p) / r.values[2] - 1);
        // Within 1e-8 rad of a branch point the amplitude varies as the square root of the distance.
        EXPECT_LE(q, BranchDistance(p, L) < kBranchTolerance ? 1e-10 : 1e-12) << p;
        // The projection is conformal, so the scales along meridian and parallel are one value.
        // Exact equality requires the analyzer to return the same number for both.
        EXPECT_EQ(analyzer->ScaleH(p), analyzer->ScaleK(p));
        // Rows close to a branch point are checked above with the looser bound but kept out of the
        // printed figure, which would otherwise describe only them.
        if (BranchDistance(p, L) >= kBranchTolerance) worstScale = std::fmax(worstScale, q);
    }
    std::printf("ellipsoidal transverse Mercator vs TransverseMercatorProj, %zu points: %.3g mm, inverse %.3g rad, "
                "scale %.3g relative\n", rows.size(), worst / kMillimetre, worstInverse, worstScale);
}

// Forward only, and with no skip for undefined points: each row of this table must have an image.
// A NaN distance fails EXPECT_LE, since comparisons with NaN are false, although fmax would drop
// it from the printed maximum.
TEST(TransverseMercator, AgreesWithProjWithinItsBand) {
    const auto full = MakeFull("ellipsoidal transverse Mercator", Wgs84());
    const auto rows = LoadTable("tm_proj.csv");
    double worst = 0;
    for (const auto& r : rows) {
        const Vector2 got = full->Forward(r.Point());
        const double d = std::hypot(got.x - r.values[0], got.y - r.values[1]);
        EXPECT_LE(d, kMillimetre) << r.Point();
        worst = std::fmax(worst, d);
    }
    std::printf("ellipsoidal transverse Mercator vs PROJ tmerc (eastings below 8000 km), %zu points: %.3g mm\n", rows.size(),
                worst / kMillimetre);
}

// The analyzer's partials and scale: the closed forms against numeric derivatives of the forward,
// west and south of the central meridian and on its far side, with the scale factor applied.
TEST(TransverseMercator, AnalyzerPartialsAndScale) {
    const auto tm = TransverseMercator(0.9996);
    const auto analyzer = tm->GetAnalyzer();
    // typeid compares the exact dynamic type, so an analyzer of a base class fails here, as does a
    // Clone that returns one.
    EXPECT_EQ(typeid(*analyzer), typeid(Mercator::MercatorTransverseEllipsoidalAnalyzer));
    EXPECT_EQ(typeid(*analyzer->Clone()), typeid(Mercator::MercatorTransverseEllipsoidalAnalyzer));
    // Along the central meridian the scale is constant and equals k0, whatever the latitude.
    for (double phi : {0.0, 0.4, -1.1})
        EXPECT_NEAR(analyzer->ScaleH(Spherical(phi, 0.0, 0.0)), 0.9996, 1e-15) << phi;
    const double e2 = Wgs84()->GetEccentricitySquared();
    // The last three points have longitudes beyond π/2 in size and so lie on the far side; (0.05,
    // -1.6) is also close to the equator, between the branch longitudes.
    for (const Spherical& p : {Spherical(0.4, -0.3, 0.0), Spherical(-0.5, 0.2, 0.0), Spherical(-0.4, -0.6, 0.0),
                               Spherical(0.6, 2.0, 0.0), Spherical(-0.3, -2.9, 0.0), Spherical(0.05, -1.6, 0.0)}) {
        const double h = 1e-4;
        // Five-point central difference along the direction (dPhi, dLambda). The weights cancel
        // the cubic term: for f(s) = s the sum is 16h - 4h = 12h, giving slope 1, and for f(s) =
        // s³ it is 16h³ - 16h³ = 0. The remaining error is of order h⁴, which leaves rounding
        // divided by h as the other limit on how small h may be.
        const auto diff = [&](double dPhi, double dLambda) {
            const auto at = [&](double s) { return tm->Forward(Spherical(p.latitude + s * dPhi, p.longitude + s * dLambda, 0.0)); };
            return (8 * (at(h) - at(-h)) - (at(2 * h) - at(-2 * h))) / (12 * h);
        };
        const Vector2 byPhi = diff(1, 0), byLambda = diff(0, 1);
        const auto d = analyzer->Partials(p);
        // All four components are judged against the length of the latitude derivative, because a
        // single component may be close to zero and would make a relative bound of its own
        // meaningless.
        const double size = byPhi.Length();
        EXPECT_NEAR(d.phi.x, byPhi.x, 2e-9 * size) << p;
        EXPECT_NEAR(d.phi.y, byPhi.y, 2e-9 * size) << p;
        EXPECT_NEAR(d.lambda.x, byLambda.x, 2e-9 * size) << p;
        EXPECT_NEAR(d.lambda.y, byLambda.y, 2e-9 * size) << p;
        // The scale from the partials: the parallel's length over its radius.
        const double s = std::sin(p.latitude), c = std::cos(p.latitude);
        // The parallel's radius, in units of the semi-major axis, is c / sqrt(1 - e2 s²), so
        // dividing by it puts the square root in the numerator. This k rests only on numeric
        // derivatives and does not use the analyzer.
        const double k = byLambda.Length() * std::sqrt(1 - e2 * s * s) / c;
        EXPECT_NEAR(analyzer->ScaleK(p), k, 1e-9 * k) << p;
        EXPECT_EQ(analyzer->ScalesHK(p).h, analyzer->ScaleK(p));
        EXPECT_EQ(analyzer->ScaleKSquared(p), analyzer->ScaleHSquared(p));
    }
}

// One closed path: the parallels 2⁻⁴⁶ off the equator between the branch longitudes ±(1 − e)·π/2
// and ±(1 + e)·π/2, joined by straight pieces.
TEST(TransverseMercator, OutlineRunsRoundTheBranchStretches) {
    const auto tm = TransverseMercator(1);
    const auto& core = dynamic_cast<const Mercator::MercatorTransverseEllipsoidal&>(*tm).GetCore();
    // The outline keeps a off the equator and also stops a short of the branch longitudes, on the
    // side away from the cut, or on the far side at L2 the side nearer the cut; the starts below
    // carry that shift.
    const double a = 0x1p-46, L = core.GetBranchLongitude(), L2 = core.GetFarBranchLongitude();
    const auto curves = ExpectOneClosedPath(*tm);
    ASSERT_EQ(curves.size(), 8u);
    struct Piece {
        double latitude, from, span;
    };
    // Each row is latitude, starting longitude and signed span, negative meaning westward. On WGS
    // 84 L is about 1.4423 and L2 about 1.6993, so a span is about 0.257 in size. The first piece
    // runs west from a - L to a - L2, north of the equator; the join after it crosses the far side
    // to L2 - a, where the second piece starts. The southern pieces return eastward.
    const Piece parallels[] = {{a, a - L, L - L2}, {a, L2 - a, L - L2}, {-a, L - a, L2 - L}, {-a, a - L2, L2 - L}};
    // Parallels sit at the even places and their straight joins at the odd ones, so 2i and 2i + 1
    // belong together.
    for (int i = 0; i < 4; ++i) {
        const auto* parallel = dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[2 * i].get());
        ASSERT_TRUE(parallel) << i;
        EXPECT_EQ(parallel->PointAt(0).latitude, parallels[i].latitude) << i;
        EXPECT_NEAR(parallel->PointAt(0).longitude, parallels[i].from, 1e-15) << i;
        EXPECT_NEAR(parallel->GetSpan(), parallels[i].span, 1e-15) << i;
        EXPECT_TRUE(dynamic_cast<const LineCurve*>(curves[2 * i + 1].get())) << i;
    }
    // The far side's equator: the joins run along x = ∓2E.
    EXPECT_NEAR(curves[1]->Evaluate(0.5).x, -2 * core.GetQuarterMeridian(), 1e-9);
    EXPECT_NEAR(curves[5]->Evaluate(0.5).x, 2 * core.GetQuarterMeridian(), 1e-9);
}

// ---- Wallis 1, Wallis 2, Thompson, Gauss-Schreiber ----

struct Variant {
    // The name under which the factory is looked up; it need not resemble the class name.
    const char* name;
    // A reference is enough, because type_info objects live until the program ends.
    const std::type_info& type;
};

// The type serves twice: it proves that the name leads to the right class, and it lets the loops
// below single out Gauss-Schreiber, whose inverse and domain follow different rules.
const Variant kVariants[] = {{"complex latitude plane", typeid(Mercator::Wallis1TransverseMercator)},
                             {"Wallis 2 transverse Mercator", typeid(Mercator::Wallis2TransverseMercator)},
                             {"Thompson transverse Mercator", typeid(Mercator::ThompsonTransverseMercator)},
                             {"Gauss-Schreiber", typeid(Mercator::GaussSchreiber)}};

// The four differ in what they lay off along the central meridian: the latitude itself for Wallis
// 1, the reduced latitude for Wallis 2, the elliptic integral of the first kind for Thompson and
// the conformal latitude for Gauss-Schreiber. As above, x is the negative of each.
TEST(TransverseVariantAspects, CentralMeridianShowsTheirLatitudes) {
    const Moduli m = Wgs84()->GetModuli();
    const ConformalLatitude conformal(m);
    const auto w1 = Make("Wallis 1 transverse Mercator", Wgs84()), w2 = Make("Wallis 2 transverse Mercator", Wgs84());
    const auto th = Make("Thompson transverse Mercator", Wgs84()), gs = Make("Gauss-Schreiber", Wgs84());
    for (double phi : {0.0, 0.3, 0.9, 1.4, -0.6, kHalfPi}) {
        const Spherical p(phi, 0.0, 0.0);
        // tan β = k' tan φ. The pole gets its value directly instead of through the tangent at
        // π/2.
        const double beta = phi == kHalfPi ? kHalfPi : std::atan(m.GetKPrime() * std::tan(phi));
        EXPECT_NEAR(w1->Forward(p).x, -phi, 1e-15) << phi;
        EXPECT_NEAR(w2->Forward(p).x, -beta, 1e-15) << phi;
        EXPECT_NEAR(th->Forward(p).x, -EllipticIntegrals::F(m, phi), 1e-15) << phi;
        EXPECT_NEAR(gs->Forward(p).x, -conformal.To(phi), 1e-15) << phi;
        for (const auto& v : {w1, w2, th, gs}) EXPECT_EQ(v->Forward(p).y, 0) << phi;
    }
}

TEST(TransverseVariantAspects, WorkedExamplesAtTheirEdges) {
    const Moduli m = Wgs84()->GetModuli();
    // The branch longitude, about 1.4423 rad on WGS 84; here GetK is the modulus.
    const double L1 = (1 - m.GetK()) * kHalfPi;
    const auto w1 = Make("complex latitude plane", Wgs84());
    // Pinned to the last digit because the literals below are chosen round it: 0.001 and 0.0010954
    // fall inside the excluded disc, 0.0012 and 0.0010955 outside. Changing the radius means
    // choosing them again.
    EXPECT_EQ(Mercator::Wallis1Core::kBranchRadius, 0.0010954451697825953);
    EXPECT_FALSE(w1->IsForwardDefined(Spherical(0.001, L1, 0.0)));
    EXPECT_FALSE(w1->Forward(Spherical(0.001, L1, 0.0)).IsValid());
    EXPECT_TRUE(w1->IsForwardDefined(Spherical(0.0012, L1, 0.0)));
    // The disc's edge: just outside and just inside its radius, round each branch point.
    for (double L : {L1, -L1, (1 + m.GetK()) * kHalfPi, -(1 + m.GetK()) * kHalfPi}) {
        EXPECT_TRUE(w1->IsForwardDefined(Spherical(0.0010955, L, 0.0))) << L;
        EXPECT_FALSE(w1->IsForwardDefined(Spherical(0.0010954, L, 0.0))) << L;
    }

    // Cast to the concrete class to reach GetYMax.
    const auto w2 = std::dynamic_pointer_cast<const Mercator::Wallis2TransverseMercator>(Make("Wallis 2 transverse Mercator", Wgs84()));
    EXPECT_FALSE(w2->IsForwardDefined(Spherical(0.0, L1 + 0.01, 0.0)));
    EXPECT_TRUE(w2->IsForwardDefined(Spherical(1e-9, L1 + 0.01, 0.0)));
    EXPECT_TRUE(std::isnan(w2->Inverse(Vector2(0.1, w2->GetYMax() * 1.0001)).latitude));

    const auto th = std::dynamic_pointer_cast<const Mercator::ThompsonTransverseMercator>(Make("Thompson transverse Mercator", Wgs84()));
    // Exactly on the equator at longitude π, the far side's point takes the positive x, the
    // southern end, although points just north of it have negative x.
    const Vector2 back = th->Forward(Spherical(0.0, kPi, 0.0));
    EXPECT_NEAR(back.x, 2 * th->GetK(), 1e-15);
    EXPECT_EQ(back.y, 0);
    // This GetK is the complete elliptic integral, a length in the plane, and not the modulus that
    // m.GetK() returns.
    EXPECT_EQ(th->GetK(), EllipticIntegrals::F(m, kHalfPi));
    EXPECT_LT(AngularError(th->Inverse(back), Spherical(0.0, kPi, 0.0)), 1e-15);  // the seam comes back
    // Unlike Wallis 2, Thompson keeps the equator past the branch longitude in its domain.
    EXPECT_TRUE(th->IsForwardDefined(Spherical(0.0, L1 + 0.01, 0.0)));

    const auto gs = Make("Gauss-Schreiber", Wgs84());
    // The inverse accepts x = π itself but nothing as little as 2e-13 beyond it. The seam may come
    // back as either π or -π, so only the size of its longitude is checked.
    EXPECT_TRUE(std::isnan(gs->Inverse(Vector2(kPi + 2e-13, 0.0)).latitude));
    const Spherical seam = gs->Inverse(Vector2(kPi, 0.0));
    EXPECT_NEAR(seam.latitude, 0, 1e-15);
    EXPECT_NEAR(std::fabs(seam.longitude), kPi, 1e-15);
    // No domain of its own: wherever its forward gives numbers (the equator a quarter turn away
    // lies at infinity, no point of the plane; the height is not read).
    EXPECT_TRUE(std::isnan(gs->Forward(Spherical(0.0, kHalfPi, 0.0)).y));
    EXPECT_FALSE(gs->IsForwardDefined(Spherical(0.0, kHalfPi, 0.0)));
    EXPECT_TRUE(gs->IsForwardDefined(Spherical(0.3, 3.0, 0.0)));
    EXPECT_TRUE(gs->IsForwardDefined(Spherical(0.2, 0.2, std::nan(""))));

    for (const Variant& v : kVariants) {
        const auto p = Make(v.name, Wgs84());
        EXPECT_EQ(typeid(*p), v.type);
        for (const Spherical& q : {Spherical(0.4, 0.3, 0.0), Spherical(-0.4, -0.3, 0.0)})
            EXPECT_LE(AngularError(p->Inverse(p->Forward(q)), q), 1e-15) << v.name << " " << q;
        EXPECT_FALSE(p->Forward(Spherical(std::nan(""), 0.2, 0.0)).IsValid()) << v.name;
        // The other three reject a NaN height, whereas Gauss-Schreiber, as shown above, ignores
        // it.
        if (v.type != typeid(Mercator::GaussSchreiber)) {
            EXPECT_FALSE(p->IsForwardDefined(Spherical(0.2, 0.2, std::nan("")))) << v.name;
        }
    }
}

// On the sphere the four are the spherical transverse Mercator: against its closed form by
// mpmath everywhere, and against PROJ's tmerc +R=1 away from the equator (PROJ takes the
// northing through an arc cosine, which loses up to 5e-8 within a few degrees of it).
TEST(TransverseVariantAspects, OnTheSphereTheyAreTheSphericalTransverseMercator) {
    for (const Variant& v : kVariants) {
        const auto p = MakeFull(v.name, UnitSphere());
        double worst = 0, worstProj = 0, worstProjEquator = 0, worstInverse = 0;
        int count = 0;
        for (const char* table : {"tm_sphere.csv", "tm_sphere_proj.csv"}) {
            const bool proj = std::string(table) == "tm_sphere_proj.csv";
            for (const auto& r : LoadTable(table)) {
                const Spherical q = r.Point();
                const Vector2 want(r.values[0], r.values[1]);
                // Points with very large eastings are left out, since the easting grows without
                // bound towards the equator a quarter turn away.
                if (std::fabs(want.y) > 4.5 || !p->IsForwardDefined(q)) continue;
                ++count;
                const Vector2 got = p->Forward(q);
                // Absolute error up to an easting of 1, relative beyond it: at an easting of 4 the
                // bound 1e-9 allows a distance of 4e-9.
                const double d = std::hypot(got.x - want.x, got.y - want.y) / std::fmax(1, std::fabs(want.y));
                // Besides loosening the bound for PROJ rows, this flag chooses which of the three
                // maxima the next assignment updates. Rows of the mpmath table go to worst
                // whatever their latitude.
                const bool nearEquator = std::fabs(r.latitudeDegrees) < 5;
                EXPECT_LE(d, proj && nearEquator ? 1e-7 : 1e-9) << v.name << " " << table << " " << q;
                (proj ? (nearEquator ? worstProjEquator : worstProj) : worst) =
                    std::fmax(proj ? (nearEquator ? worstProjEquator : worstProj) : worst, d);
                // The inverse is checked only against the mpmath rows, whose northings are good
                // near the equator too. For Gauss-Schreiber it is also limited to eastings within
                // its outline's rectangle, the same number as Y in the outline test.
                if (proj || (v.type == typeid(Mercator::GaussSchreiber) && std::fabs(want.y) > 3.131301331471645)) continue;
                const double a = AngularError(p->Inverse(want), q);
                EXPECT_LE(a, 1e-12) << v.name << " " << want;
                // fmax ignores NaN, so a failed inverse is entered as 1 rad to keep it visible in
                // the printed line.
                worstInverse = std::fmax(worstInverse, std::isnan(a) ? 1 : a);
            }
        }
        // Guards against the skips above quietly removing most of the points.
        EXPECT_GT(count, 1800) << v.name;
        std::printf("%-28s on the unit sphere, %d points: mpmath %.3g, PROJ tmerc %.3g (%.3g within 5 degrees of the "
                    "equator), inverse %.3g rad\n", v.name, count, worst, worstProj, worstProjEquator, worstInverse);
    }
}

TEST(TransverseVariantAspects, GaussSchreiberAgreesWithTheConformalSpherePipeline) {
    const auto gs = MakeFull("Gauss-Schreiber", Wgs84());
    double worst = 0, worstProj = 0;
    const auto rows = LoadTable("gauss_schreiber.csv");
    for (const auto& r : rows) {
        const Spherical p = r.Point();
        const Vector2 got = gs->Forward(p);
        const double d = std::hypot(got.x - r.values[0], got.y - r.values[1]);
        // The first two values are mpmath's. The allowance grows with the easting, so at 3 it is
        // three millimetres, while the printed maximum stays absolute and may exceed one
        // millimetre without a failure.
        EXPECT_LE(d, kMillimetre * std::fmax(1, std::fabs(r.values[1]))) << p;
        worst = std::fmax(worst, d);
        // The last two values are PROJ's, which lose accuracy near the equator and are compared
        // only outside that band.
        if (std::fabs(r.latitudeDegrees) > 5) {
            const double dp = std::hypot(got.x - r.values[2], got.y - r.values[3]);
            EXPECT_LE(dp, kMillimetre) << p;
            worstProj = std::fmax(worstProj, dp);
        }
    }
    std::printf("Gauss-Schreiber on WGS 84, %zu points: mpmath %.3g mm, PROJ's cct pipeline (beyond 5 degrees of the "
                "equator) %.3g mm\n", rows.size(), worst / kMillimetre, worstProj / kMillimetre);
}

// Wallis 1 and 2 and Thompson on the ellipsoid have no reference: forward then inverse over the
// tables' points (poles, the far side, the branch points' neighbourhoods) returns the point.
TEST(TransverseVariantAspects, RoundTripWhereverInvertible) {
    for (const Variant& v : kVariants) {
        const auto p = MakeFull(v.name, Wgs84());
        double worst = 0;
        int count = 0;
        for (const char* table : {"tm_wgs84.csv", "gauss_schreiber.csv"}) {
            for (const auto& r : LoadTable(table)) {
                const Spherical q = r.Point();
                if (!p->IsForwardDefined(q)) continue;
                // Inverting the forward's own image shows that the two directions agree with each
                // other, not that either is right; the central meridian and sphere tests supply
                // the independent values.
                const Vector2 xy = p->Forward(q);
                if (v.type == typeid(Mercator::GaussSchreiber) && std::fabs(xy.y) > 3.131301331471645) continue;
                const double a = AngularError(p->Inverse(xy), q);
                EXPECT_LE(a, 1e-12) << v.name << " " << q;
                worst = std::fmax(worst, std::isnan(a) ? 1 : a);
                ++count;
            }
        }
        std::printf("%-28s on WGS 84, %d points: round trip %.3g rad\n", v.name, count, worst);
    }
}

TEST(TransverseVariantAspects, OutlinesAreClosedOfTheirNamedPieces) {
    const Moduli m = Wgs84()->GetModuli();
    const double L1 = (1 - m.GetK()) * kHalfPi, L2 = (1 + m.GetK()) * kHalfPi;
    const double rho = Mercator::Wallis1Core::kBranchRadius;
    {
        SCOPED_TRACE("Wallis 1");
        const auto w1 = Make("complex latitude plane", Wgs84());
        const auto curves = ExpectOneClosedPath(*w1);
        ASSERT_EQ(curves.size(), 12u);
        // 2⁻⁴⁷, the distance of the parallels from the equator.
        const double a = 64 * 0x1p-53;
        // Parallels at the even places, small-circle arcs round the branch points at the odd.
        const double parallelStarts[6][2] = {{a, -(L2 + rho)}, {a, L2 - rho}, {-a, L1 + rho},
                                             {-a, L2 + rho},   {-a, -L2 + rho}, {a, -(L1 + rho)}};
        // Row i is the middle of the arc that follows parallel i. The path crosses the far side
        // north of the equator to L2 + rho, passes over the disc at L2 by its north, runs west to
        // L1 + rho, rounds the disc at L1 through (0, L1 - rho) into the south, and returns east
        // under the disc at L2. The western half mirrors this.
        const double arcMiddles[6][2] = {{rho, L2}, {0, L1 - rho}, {-rho, L2}, {-rho, -L2}, {0, -L1 + rho}, {rho, -L2}};
        for (int i = 0; i < 6; ++i) {
            const auto* parallel = dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[2 * i].get());
            const auto* arc = dynamic_cast<const BoundingPlaneCurves::SmallCircleCurve*>(curves[2 * i + 1].get());
            ASSERT_TRUE(parallel && arc) << i;
            EXPECT_EQ(parallel->PointAt(0).latitude, parallelStarts[i][0]) << i;
            EXPECT_NEAR(parallel->PointAt(0).longitude, parallelStarts[i][1], 1e-15) << i;
            const Spherical middle = arc->PointAt(0.5);
            EXPECT_NEAR(middle.latitude, arcMiddles[i][0], 1e-9) << i;
            EXPECT_NEAR(middle.longitude, arcMiddles[i][1], 1e-9) << i;
        }
    }
    {
        SCOPED_TRACE("Wallis 2");
        const auto w2 = Make("Wallis 2 transverse Mercator", Wgs84());
        const auto curves = ExpectOneClosedPath(*w2);
        ASSERT_EQ(curves.size(), 4u);
        const double c = 1024 * 0x1p-53;
        const auto* north = dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[0].get());
        const auto* east = dynamic_cast<const BoundingPlaneCurves::Meridian*>(curves[1].get());
        ASSERT_TRUE(north && east);
        // The northern parallel goes the long way, west from -L1 over the seam to L1: a span of
        // about -3.399 rad on WGS 84. The meridian piece then crosses the equator at L1 to the
        // southern side.
        EXPECT_TRUE(Same(north->PointAt(0), Spherical(c, -L1, 0.0)));
        EXPECT_NEAR(north->GetSpan(), -(2 * kPi - 2 * L1), 1e-15);
        EXPECT_TRUE(Same(east->PointAt(0), Spherical(c, L1, 0.0)));
        EXPECT_TRUE(Same(east->PointAt(1), Spherical(-c, L1, 0.0)));
    }
    {
        SCOPED_TRACE("Thompson");
        const auto th = Make("Thompson transverse Mercator", Wgs84());
        const auto curves = ExpectOneClosedPath(*th);
        ASSERT_EQ(curves.size(), 4u);
        const double a = 1024 * 0x1p-53;
        EXPECT_TRUE(dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[0].get()));
        EXPECT_TRUE(dynamic_cast<const LineCurve*>(curves[1].get()));
        // The straight piece joins the two sides of the equator just inside the branch longitude.
        // Its ends must equal the forward's images exactly, or the path would not close on the
        // neighbouring parallels.
        EXPECT_EQ(curves[1]->Evaluate(0), th->Forward(Spherical(a, L1 - a, 0.0)));
        EXPECT_EQ(curves[1]->Evaluate(1), th->Forward(Spherical(-a, L1 - a, 0.0)));
        EXPECT_EQ(curves[3]->Evaluate(0), th->Forward(Spherical(-a, a - L1, 0.0)));
    }
    {
        SCOPED_TRACE("Gauss-Schreiber");
        const auto gs = Make("Gauss-Schreiber", Wgs84());
        const auto curves = ExpectOneClosedPath(*gs);
        ASSERT_EQ(curves.size(), 4u);
        const double Y = 3.131301331471645;
        // Gauss-Schreiber's outline is a plain rectangle in the plane, x within ±π and y within
        // ±Y, so the four starting points are its corners in the order of travel: up the side x =
        // -π, across, down x = π and back.
        EXPECT_EQ(curves[0]->Evaluate(0), Vector2(-kPi, -Y));
        EXPECT_EQ(curves[1]->Evaluate(0), Vector2(-kPi, Y));
        EXPECT_EQ(curves[2]->Evaluate(0), Vector2(kPi, Y));
        EXPECT_EQ(curves[3]->Evaluate(0), Vector2(kPi, -Y));
    }
}

}  // namespace
