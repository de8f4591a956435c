// The conic family's worked examples: each projection's constants and images at the points its
// definition names, the cylinder and pole cases, the limits of the domains and outlines, the
// presets over their bases and the errors of the factories.

#include "ConicTestSupport.h"

#include "catalogue/factories/Aspect.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/conic/AlbersConic.h"
#include "projections/conic/EquidistantConic.h"
#include "projections/conic/LambertConformalConic.h"
#include "projections/conic/PerspectiveConic.h"
#include "projections/conic/SmallConics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace ConicTest;
using namespace ConicFamily;

// The cast is to a reference, so a projection of another class throws std::bad_cast and fails the
// test at once, where a pointer cast would hand back null. The result refers into the object p
// holds and does not extend its life.
template <class T>
const T& As(const std::shared_ptr<IProjection>& p) {
    return dynamic_cast<const T&>(*p);
}

// Takes degrees, as the worked examples are written, and hands Forward the radians it works in.
// Calls to Forward or Inverse made directly in these tests use radians.
Vector2 At(const std::shared_ptr<IProjection>& p, double latitude, double longitude) {
    return p->Forward({latitude * kDegree, longitude * kDegree, 0});
}

// The number of curves of each path of an outline, every path closed.
std::vector<std::size_t> Pieces(const std::shared_ptr<IProjection>& p) {
    // One entry per path, so comparing with {4} asserts two things at once: a single path, and
    // four curves in it. An empty outline gives an empty vector.
    std::vector<std::size_t> pieces;
    for (const auto& path : *p->GetBoundary()) {
        EXPECT_TRUE(path->IsClosed());
        std::size_t count = 0;
        for (auto it = path->Begin(); !it->Equals(*path->End()); it->Next()) ++count;
        pieces.push_back(count);
    }
    return pieces;
}

TEST(ConicFormulas, LambertConformalConstantsAndImages) {
    const auto lcc = Make("Lambert conformal conic");
    const auto& f = As<LambertEquatorial>(lcc).GetFormulas();
    // These are the constants of standard parallels 30 and 60: n = ln(cos 30 / cos 60) / ln(tan 75
    // / tan 60) = 0.5493 / 0.7677 = 0.7156. With the origin on the equator the tangent in rho0 is
    // tan 45 = 1, which is why rho0 equals F below.
    EXPECT_NEAR(f.n, 0.715566847180628, 1e-15);
    EXPECT_NEAR(f.F, 1.793025625940423, 1e-15);
    EXPECT_NEAR(f.rho0, f.F, 1e-15);
    const Vector2 p = At(lcc, 45, 10);
    // By hand: rho = F / tan(67.5)^n = 0.9543 and theta = n * 10 = 7.156 degrees, so x = rho sin
    // theta = 0.11887 and y = rho0 - rho cos theta = 0.84616. The expected values carry seven
    // decimals, hence the tolerance of half a unit in the last.
    EXPECT_NEAR(p.x, 0.1188729, 5e-8);
    EXPECT_NEAR(p.y, 0.8461583, 5e-8);
    // The apex inverts to the pole; the pole opposite is outside the domain and the outline.
    const Spherical apex = lcc->Inverse({0, f.rho0});
    EXPECT_DOUBLE_EQ(apex.latitude, kHalfPi);
    // The limit lies 1e-5 rad short of the south pole, whose image is at infinity. The next lines
    // step just over it and just inside it: only IsForwardDefined reports the limit, while Forward
    // still computes a finite image beyond it.
    EXPECT_DOUBLE_EQ(f.south, -1.5707863267948965);
    EXPECT_FALSE(lcc->IsForwardDefined({-1.5707864, 0, 0}));
    EXPECT_TRUE(std::isfinite(lcc->Forward({-1.5707864, 0, 0}).y));
    EXPECT_TRUE(lcc->IsForwardDefined({-1.5707863, 0, 0}));
    EXPECT_EQ(Pieces(lcc), std::vector<std::size_t>{4});
    // Longitudes beyond +-180 have no image.
    EXPECT_TRUE(std::isnan(lcc->Forward({0.5, 3.2, 0}).x));

    // With equal parallels the two-parallel formula for n is 0/0, so the tangent cone needs its
    // own case, n = sin(phi1). Cone takes the latitude of origin first, then the two standard
    // parallels, in degrees.
    EXPECT_NEAR(As<LambertEquatorial>(Make("Lambert conformal conic", Cone(0, 40, 40))).GetFormulas().n, std::sin(40 * kDegree), 1e-16);
}

TEST(ConicFormulas, LambertConformalCylinderIsScaledMercator) {
    // Parallels symmetric about the equator give n = 0, where rho = F / t^n has no finite F and
    // the cone becomes a cylinder. The pair 0, 0 is both symmetric and equal, so it meets the two
    // special cases together; its factor k is 1.
    for (const auto& [first, second] : {std::pair{30.0, -30.0}, std::pair{0.0, 0.0}}) {
        const auto lcc = Make("Lambert conformal conic", Cone(0, first, second));
        const auto mercator = Make("Mercator", {});
        for (const double lat : {-80.0, -20.0, 0.0, 35.0, 89.0}) {
            const Vector2 got = At(lcc, lat, 70), want = At(mercator, lat, 70);
            const double k = std::cos(first * kDegree);
            EXPECT_NEAR(got.x, want.x * k, 1e-15);
            // Mercator's y grows without bound towards the pole (about 4.74 at 89 degrees), so the
            // tolerance scales with it once it exceeds 1.
            EXPECT_NEAR(got.y, want.y * k, 1e-14 * std::fmax(1.0, std::fabs(want.y)));
        }
        EXPECT_EQ(At(lcc, 0, 0).y, 0);
    }
    // The ellipsoid's cylinder: the ellipsoidal Mercator scaled by m(phi1).
    const auto lcc = Make("ellipsoidal Lambert conformal conic", Cone(0, 30, -30), 1, WGS84());
    const auto entry = ProjectionManager::FindEntry(UTF8String("ellipsoidal Mercator"));
    const auto mercatorFactory = entry->descriptor->GetAspectList()->At(entry->aspects.at(0));
    const std::shared_ptr<IProjection> mercator = mercatorFactory->Create(WGS84(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), mercatorFactory->GetDefaultValues());
    const double e2 = WGS84()->GetEccentricitySquared(), s = std::sin(30 * kDegree);
    // m(phi) = cos(phi) / sqrt(1 - e2 sin^2(phi)) is the radius of the parallel over the semimajor
    // axis. At 30 degrees on WGS 84 it is about 0.86675, against 0.86603 on the sphere, far more
    // than the tolerances below would hide.
    const double k = std::cos(30 * kDegree) / std::sqrt(1 - e2 * s * s);
    const Vector2 got = At(lcc, 50, 20), want = At(mercator, 50, 20);
    EXPECT_NEAR(got.x, want.x * k, 1e-15);
    EXPECT_NEAR(got.y, want.y * k, 1e-14);
}

TEST(ConicFormulas, LambertConformalLimitsFollowTheCone) {
    const auto southern = Make("Lambert conformal conic", Cone(0, -60, -30));
    const auto& s = As<LambertEquatorial>(southern).GetFormulas();
    // A negative n puts the apex at the south pole, so the limits change sides: the south one is
    // the pole exactly, and the north one now stops 1e-5 rad short.
    EXPECT_LT(s.n, 0);
    EXPECT_EQ(s.south, -kHalfPi);
    EXPECT_DOUBLE_EQ(s.north, 1.5707863267948965);
    EXPECT_EQ(Pieces(southern), std::vector<std::size_t>{4});
    // Both parallels at asin(0.1), about 5.74 degrees, give n = 0.1, a cone close to the cylinder.
    // Here the limit on the apex side leaves the pole too: 2.5e-6 rad short of it for the northern
    // cone and 2.25e-5 rad for the southern, so the two are not mirror images.
    const double tenth = std::asin(0.1) / kDegree;
    const auto& flat = As<LambertEquatorial>(Make("Lambert conformal conic", Cone(0, tenth, tenth))).GetFormulas();
    EXPECT_NEAR(flat.north, 1.5707938267948967, 1e-15);
    const auto& flatSouth = As<LambertEquatorial>(Make("Lambert conformal conic", Cone(0, -tenth, -tenth))).GetFormulas();
    EXPECT_NEAR(flatSouth.south, -1.5707738267948965, 1e-15);
    // A standard parallel at a pole with the other elsewhere: no cone, no image, no outline.
    const auto degenerate = Make("Lambert conformal conic", Cone(0, 30, 90));
    EXPECT_TRUE(std::isnan(At(degenerate, 45, 0).x));
    // A boundary object is returned even when there is no map; it is empty, not null.
    EXPECT_TRUE(degenerate->GetBoundary()->empty());
}

TEST(ConicFormulas, AlbersConstantsCylinderAndPoles) {
    const auto& f = As<AlbersEquatorial>(Make("Albers equal-area conic", Cone(0, 30, 60))).GetFormulas();
    // n = (sin 30 + sin 60) / 2 = 0.6830, C = cos^2(30) + 2 n sin(30) = 0.75 + 0.6830 = 1.4330,
    // and with the origin on the equator rho0 = sqrt(C) / n = 1.7527.
    EXPECT_NEAR(f.n, 0.6830127018922193, 1e-16);
    EXPECT_NEAR(f.C, 1.4330127018922192, 1e-15);
    EXPECT_NEAR(f.rho0, 1.7526542071168774, 2e-15);
    const auto& d = As<AlbersEquatorial>(Make("Albers equal-area conic")).GetFormulas();
    EXPECT_NEAR(d.n, (std::sin(29.5 * kDegree) + std::sin(45.5 * kDegree)) / 2, 1e-16);

    const auto cylinder = Make("Albers equal-area conic", Cone(10, 20, -20));
    const Vector2 p = At(cylinder, 35, -50);
    EXPECT_NEAR(p.x, std::cos(20 * kDegree) * -50 * kDegree, 1e-15);
    EXPECT_NEAR(p.y, std::sin(35 * kDegree) / std::cos(20 * kDegree) - std::tan(10 * kDegree), 1e-15);
    // Both parallels on the equator make n = 0, and the conic formulas divide by n. The round trip
    // therefore has to run through the cylinder's formulas, on the sphere and on the ellipsoid.
    for (const auto& [name, aspect, datum] : {std::tuple{"Albers equal-area conic", 0, Sphere()}, std::tuple{"Albers equal-area conic", 1, WGS84()}}) {
        const auto equator = Make(name, Cone(0, 0, 0), aspect, datum);
        EXPECT_FALSE(As<AlbersEquatorial>(Make(name, Cone(0, 0, 0))).GetFormulas().isConic);
        const Spherical back = equator->Inverse(At(equator, 40, 100));
        EXPECT_NEAR(back.latitude, 40 * kDegree, 1e-15);
        EXPECT_NEAR(back.longitude, 100 * kDegree, 1e-15);
    }

    // A pole as standard parallel is the apex: its image is a point, the outline has three edges.
    const auto north = Make("Albers equal-area conic", Cone(0, 45, 90));
    // With phi2 = 90, C equals 2n, so the pole's rho = sqrt(C - 2n) / n is 0 and its image is (0,
    // rho0). The tolerance is strict: a stray 1e-16 under the root would already move the point by
    // about 1e-8.
    EXPECT_NEAR(std::hypot(At(north, 90, 0).x, At(north, 90, 0).y - As<AlbersEquatorial>(north).GetFormulas().rho0), 0, 1e-15);
    EXPECT_EQ(Pieces(north), std::vector<std::size_t>{3});
    EXPECT_EQ(Pieces(Make("Albers equal-area conic", Cone(0, -45, -90))), std::vector<std::size_t>{3});
    EXPECT_EQ(Pieces(Make("Albers equal-area conic")), std::vector<std::size_t>{4});
    // Beyond the outer parallel (the south pole's) there is no point.
    const auto albers = Make("Albers equal-area conic", Cone(0, 30, 60));
    // The south pole has rho = sqrt(C + 2n) / n = 2.4495, so y = 1.7527 - 2.4495 = -0.6968. A
    // point 0.01 lower would need a sine of latitude below -1.
    const Vector2 southPole = At(albers, -90, 0);
    EXPECT_TRUE(std::isnan(albers->Inverse({0, southPole.y - 0.01}).latitude));
    // The arcsine is steep at -1: a roundoff of 1e-16 in the sine becomes about 1e-8 in the
    // latitude, hence the loose 1e-7. The roundoff must also not turn the pole itself into NaN.
    EXPECT_NEAR(albers->Inverse(southPole).latitude, -kHalfPi, 1e-7);
}

TEST(ConicFormulas, EquidistantConicConstantsAndMeridians) {
    const auto eqdc = Make("equidistant conic");
    const auto& f = As<EquidistantConicEquatorial>(eqdc).GetFormulas();
    // The defaults are parallels 20 and 60: n = (cos 20 - cos 60) / (60 - 20 degrees in radians) =
    // 0.4397 / 0.6981 = 0.6298, and G = cos(20) / n + 20 degrees = 1.4920 + 0.3491 = 1.8411.
    EXPECT_NEAR(f.n, (std::cos(20 * kDegree) - 0.5) / (kPi / 3 - kPi / 9), 1e-15);
    EXPECT_NEAR(f.n, 0.6298133, 5e-8);
    EXPECT_NEAR(f.G, 1.8410836, 5e-8);
    // rho = G - phi, so with the origin on the equator y on the central meridian is the latitude
    // in radians, poles included.
    for (const double lat : {-90.0, -30.0, 0.0, 44.0, 90.0}) EXPECT_NEAR(At(eqdc, lat, 0).y, lat * kDegree, 1e-15);
    // Equal parallels make the quotient for n 0/0; the tangent cone has n = sin(phi1) and G =
    // cot(phi1) + phi1, which at 45 degrees is 1 + pi/4.
    EXPECT_NEAR(As<EquidistantConicEquatorial>(Make("equidistant conic", Cone(0, 45, 45))).GetFormulas().G, 1 + kPi / 4, 1e-15);

    // On a southern cone n, G and rho are all negative. The inverse must recover the sign of rho,
    // or the angle about the apex, and with it the longitude of 120 degrees, comes out wrong.
    const auto southern = Make("equidistant conic", Cone(-40, -30, -60));
    const Spherical p{-25 * kDegree, 120 * kDegree, 0};
    const Spherical back = southern->Inverse(southern->Forward(p));
    EXPECT_NEAR(back.latitude, p.latitude, 1e-15);
    EXPECT_NEAR(back.longitude, p.longitude, 1e-15);

    const auto north = Make("equidistant conic", Cone(0, 45, 90));
    // cos 90 = 0 leaves G = pi/2, so rho = G - phi vanishes at the pole and the outline loses that
    // edge. With the default parallels the pole keeps rho = 1.8411 - 1.5708 = 0.27 and is an arc.
    EXPECT_NEAR(As<EquidistantConicEquatorial>(north).GetFormulas().G, kHalfPi, 1e-15);
    EXPECT_EQ(Pieces(north), std::vector<std::size_t>{3});

    const auto cylinder = Make("equidistant conic", Cone(0, 20, -20));
    EXPECT_NEAR(At(cylinder, 10, 30).x, std::cos(20 * kDegree) * 30 * kDegree, 1e-16);
    EXPECT_NEAR(cylinder->Inverse(At(cylinder, 10, 30)).latitude, 10 * kDegree, 1e-16);
    // The spherical inverse does not stop at the pole; the map's inverse test does.
    EXPECT_GT(eqdc->Inverse({0, At(eqdc, 90, 0).y + 0.1}).latitude, kHalfPi);
}

TEST(ConicFormulas, TissotAndBraun) {
    const auto tissot = Make("Tissot equal-area conic");
    const auto& t = As<TissotConicEquatorial>(tissot).GetFormulas();
    EXPECT_NEAR(t.n, 0.6016988599606168, 1e-15);
    EXPECT_NEAR(t.C, 1.1195824220744073, 1e-15);
    const auto& band = As<TissotConicEquatorial>(Make("Tissot equal-area conic", {{kSouthernLimit, 35}, {kNorthernLimit, 35}})).GetFormulas();
    // Equal limits leave a band of no width, so C depends on n alone.
    EXPECT_NEAR(band.C, (1 / band.n + band.n) / 2, 1e-15);
    EXPECT_EQ(Pieces(tissot), std::vector<std::size_t>{4});

    const auto braun = Make("Braun stereographic conic");
    // This cone's plane has its origin at the apex, not at a latitude of origin: the pole maps to
    // (0, 0) and the equator lies below it at -3 (sqrt(3) - 1) = -2.19615.
    const Vector2 pole = At(braun, 90, 0), equator = At(braun, 0, 0);
    EXPECT_NEAR(pole.x, 0, 1e-15);
    EXPECT_NEAR(pole.y, 0, 1e-15);
    EXPECT_NEAR(equator.x, 0, 1e-16);
    EXPECT_NEAR(equator.y, -2.1961524227066316, 1e-15);
    EXPECT_EQ(Pieces(braun), std::vector<std::size_t>{3});
    for (const auto& p : {std::shared_ptr<IProjection>(tissot), braun})
        for (const Spherical q : {Spherical{0.3, -2.9, 0}, Spherical{-1.5, 1, 0}, Spherical{1.2, 0.01, 0}}) {
            const Spherical back = p->Inverse(p->Forward(q));
            EXPECT_LT(AngularError(back, q), 1e-14);
        }
}

TEST(ConicFormulas, PerspectiveConic) {
    const auto pconic = Make("perspective conic");
    const auto& f = As<PerspectiveConicEquatorial>(pconic).GetFormulas();
    // For parallels 20 and 60 the mean is 40 and the half difference 20 degrees, so n = sin 40,
    // cotM = cot 40 and cosDelta = cos 20. With the origin at 40 the tangent term drops out and
    // rho0 = cosDelta * cotM = 1.1199.
    EXPECT_NEAR(f.n, 0.6427876096865393, 1e-16);
    EXPECT_NEAR(f.cotM, 1.19175359259421, 1e-14);
    EXPECT_NEAR(f.cosDelta, 0.9396926207859084, 1e-16);
    EXPECT_NEAR(f.rho0, 1.119882056755875, 1e-14);
    // The limit is the nearer to the cone of two latitudes: -40 degrees and the mean parallel less
    // 90. Here 40 - 90 = -50 lies farther out, so -40 holds. The limit itself is outside the
    // domain, as the strict tests below show.
    EXPECT_NEAR(f.limit, -40 * kDegree, 1e-16);
    struct Case {
        double lat, lon, x, y;
    };
    // rho = cosDelta (cotM - tan(phi - 40)). At 45, 10 that is 0.9397 * (1.1918 - 0.0875) = 1.0377
    // with theta = 6.428 degrees, giving x = 0.1162 and y = 0.0887. At the pole tan 50 equals
    // cotM, rho is 0 and the image is the apex.
    for (const Case& c : {Case{40, 0, 0, 0}, Case{45, 10, 0.1161696, 0.0887357}, Case{90, 0, 0, f.rho0}, Case{-30, -120, -3.6087378, 0.2956583}}) {
        const Vector2 p = At(pconic, c.lat, c.lon);
        EXPECT_NEAR(p.x, c.x, 5e-8) << c.lat << ", " << c.lon;
        EXPECT_NEAR(p.y, c.y, 5e-8) << c.lat << ", " << c.lon;
        const Spherical back = pconic->Inverse(p);
        EXPECT_LT(AngularError(back, {c.lat * kDegree, c.lon * kDegree, 0}), 1e-14);
    }
    EXPECT_TRUE(std::isnan(At(pconic, -50, 0).x));
    EXPECT_FALSE(pconic->IsForwardDefined({-40 * kDegree, 0, 0}));
    EXPECT_TRUE(pconic->IsForwardDefined({-39.9 * kDegree, 0, 0}));
    EXPECT_EQ(Pieces(pconic), std::vector<std::size_t>{3});

    const auto southern = Make("perspective conic", Cone(-40, -20, -60));
    // Negating the latitudes of the cone and of the point must keep x and negate y, compared with
    // the image of 45, 10 above.
    const Vector2 p = At(southern, -45, 10);
    EXPECT_NEAR(p.x, 0.1161696, 5e-8);
    EXPECT_NEAR(p.y, -0.0887357, 5e-8);
    EXPECT_LT(AngularError(southern->Inverse(p), {-45 * kDegree, 10 * kDegree, 0}), 1e-14);
    EXPECT_EQ(Pieces(southern), std::vector<std::size_t>{3});
    EXPECT_TRUE(southern->IsForwardDefined({39.9 * kDegree, 0, 0}));
    EXPECT_FALSE(southern->IsForwardDefined({40 * kDegree, 0, 0}));

    // The mean parallel is 65, and 65 - 90 = -25 is now nearer than -40, so the quarter turn sets
    // the limit.
    EXPECT_NEAR(As<PerspectiveConicEquatorial>(Make("perspective conic", Cone(60, 50, 80))).GetFormulas().limit, -25 * kDegree, 1e-15);
    // A southern cone steeper than 50 degrees stops where its images stop, not at 40 degrees.
    const auto steep = Make("perspective conic", Cone(-70, -60, -80));
    EXPECT_FALSE(steep->IsForwardDefined({21 * kDegree, 0, 0}));
    EXPECT_TRUE(steep->IsForwardDefined({19.9 * kDegree, 0, 0}));
    EXPECT_EQ(Pieces(steep), std::vector<std::size_t>{3});

    // The cylinder: the central cylindric cut at +-phi1, the latitude of origin on the x axis.
    const auto cylinder = Make("perspective conic", Cone(10, 30, -30));
    const Vector2 c = At(cylinder, 50, 60);
    EXPECT_NEAR(c.x, std::cos(30 * kDegree) * 60 * kDegree, 1e-15);
    // 0.75 is cos^2(30), so y = 0.75 * (1.1918 - 0.1763) = 0.7616.
    EXPECT_NEAR(c.y, (std::tan(50 * kDegree) - std::tan(10 * kDegree)) * 0.75, 1e-15);
    EXPECT_EQ(At(cylinder, 10, 0).y, 0);
    EXPECT_LT(AngularError(cylinder->Inverse(c), {50 * kDegree, 60 * kDegree, 0}), 1e-14);
    EXPECT_FALSE(cylinder->IsForwardDefined({85 * kDegree, 0, 0}));
    EXPECT_EQ(Pieces(cylinder), std::vector<std::size_t>{4});
}

TEST(ConicFormulas, NoImageOfNonFiniteInputAndNoPointOfNaN) {
    for (const char* name : {"Lambert conformal conic", "Albers equal-area conic", "equidistant conic", "Tissot equal-area conic",
                             "Braun stereographic conic", "perspective conic", "Herschel conformal conic", "Lambert equal-area conic"}) {
        const auto p = Make(name);
        // Comparisons with NaN are false, so a domain check that merely rejects values beyond a
        // limit would let NaN through. Each coordinate is spoiled on its own, and both x and y
        // must come out NaN.
        for (const Spherical bad : {Spherical{lum::kNaN, 0, 0}, Spherical{0.5, lum::kNaN, 0}, Spherical{INFINITY, 0, 0}, Spherical{0.2, -INFINITY, 0}}) {
            const Vector2 v = p->Forward(bad);
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << name;
            EXPECT_FALSE(p->IsForwardDefined(bad)) << name;
        }
        // This holds for the Herschel conic too, although its HasInverse is false.
        EXPECT_TRUE(std::isnan(p->Inverse({lum::kNaN, 0.1}).latitude)) << name;
        EXPECT_TRUE(std::isnan(p->Inverse({0.1, lum::kNaN}).latitude)) << name;
    }
}

TEST(ConicFormulas, PresetsLockTheirParallels) {
    const double third = std::asin(1.0 / 3) / kDegree;
    const auto herschel = FactoryOf("Herschel conformal conic");
    const auto defaults = herschel->GetDefaultValues();
    // All three values, the latitude of origin included, default to asin(1/3) = 19.47 degrees,
    // which makes n = 1/3 below.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(dynamic_cast<const ScalarParameterValue&>(*defaults->Value(i)).GetValue(), third, 1e-13);
    // The comparison is of the whole value, so an additional property flag would fail it as well.
    EXPECT_EQ(herschel->GetProperties(), Projection::kConformal);
    const auto h = Make("Herschel conformal conic");
    EXPECT_NEAR(As<LambertEquatorial>(h).GetFormulas().n, 1.0 / 3, 1e-15);
    EXPECT_FALSE(h->HasInverse());

    const auto lambertEA = FactoryOf("Lambert equal-area conic");
    EXPECT_EQ(lambertEA->GetProperties(), Projection::kEqualArea);
    EXPECT_EQ(Pieces(Make("Lambert equal-area conic")), std::vector<std::size_t>{3});

    // The latitude of origin is free; a locked parallel refuses a change with code 5.
    struct Change {
        const char* preset;
        const char* label;
        bool refused;
    };
    // Each case changes one parameter to 50 degrees and leaves the others at their defaults. The
    // Lambert equal-area conic locks just its second parallel, so its first may move.
    for (const Change& c : {Change{"Herschel conformal conic", kLatitudeOfOrigin, false}, Change{"Herschel conformal conic", kStandardParallel1, true},
                            Change{"Herschel conformal conic", kStandardParallel2, true}, Change{"Lambert equal-area conic", kLatitudeOfOrigin, false},
                            Change{"Lambert equal-area conic", kStandardParallel1, false}, Change{"Lambert equal-area conic", kStandardParallel2, true}}) {
        const auto factory = FactoryOf(c.preset);
        const auto parameters = Parameters(c.preset, {{c.label, 50}});
        const ProjectionCenter centre(0, 0, 0);
        if (!c.refused) {
            EXPECT_NO_THROW(factory->Create(Sphere(), centre, centre, parameters)) << c.preset << " " << c.label;
            continue;
        }
        try {
            factory->Create(Sphere(), centre, centre, parameters);
            // Reached only when Create returns without throwing. It records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << c.preset << " accepted " << c.label;
        } catch (const ProjectionFactoryError& error) {
            EXPECT_EQ(error.Code(), 5);
            EXPECT_STREQ(error.what(), "ProjectionFactoryError: Parameter value is outside of legal range for projection.");
        }
    }
}

TEST(ConicFormulas, FactoriesRefuseWrongParameterArrays) {
    const auto factory = FactoryOf("Albers equal-area conic");
    const ProjectionCenter centre(0, 0, 0);
    auto shorter = std::make_shared<ProjectionParameterArray>();
    shorter->Append(std::make_shared<LatitudeParameterValue>(UTF8String(kLatitudeOfOrigin), 0.0), 1, 1);
    // Despite its name this is a copy of the valid defaults. The swapped array takes its first and
    // third values from it and replaces the middle one with a plain real of 30, a legal number
    // under the right label, so that the type alone is at fault.
    auto wrongKind = factory->GetDefaultValues()->Clone();
    auto swapped = std::make_shared<ProjectionParameterArray>();
    swapped->Append(wrongKind->Value(0), 1, 1);
    swapped->Append(std::make_shared<RealParameterValue>(UTF8String(kStandardParallel1), 30.0), 1, 1);
    swapped->Append(wrongKind->Value(2), 1, 1);
    const std::pair<std::shared_ptr<ProjectionParameterArray>, std::pair<int, const char*>> cases[] = {
        {shorter, {3, "ProjectionFactoryError: Wrong number of parameters supplied."}},
        {swapped, {4, "ProjectionFactoryError: Incorrect parameter type supplied."}}};
    for (const auto& [parameters, expected] : cases) {
        try {
            factory->Create(Sphere(), centre, centre, parameters);
            ADD_FAILURE() << "accepted";
        } catch (const ProjectionFactoryError& error) {
            EXPECT_EQ(error.Code(), expected.first);
            EXPECT_STREQ(error.what(), expected.second);
        }
    }
}

}  // namespace

namespace {

// The ellipsoidal equidistant conic's meridian arc by its series agrees with the integral, and
// its inverse with the series, over the whole meridian, on the Earth's ellipsoids.
TEST(ConicFormulas, MeridianArcSeriesAgreesWithTheIntegral) {
    // Number 0 of TableDatum is the sphere, which has no need of a series, so the loop starts at
    // 1.
    for (int datum = 1; datum <= 3; ++datum) {
        const auto p = Make("equidistant conic", {}, 1, TableDatum(datum));
        const auto& f = dynamic_cast<const EllipsoidalEquidistantConicEquatorial&>(*p).GetFormulas();
        // Fatal on purpose: if the formulas did not use the series, the comparisons below would
        // prove nothing about it.
        ASSERT_TRUE(f.bySeries);
        double worstArc = 0, worstInverse = 0;
        for (int i = -1000; i <= 1000; ++i) {
            // The step is pi/2000, so i = -1000 and 1000 land on the poles and the sweep takes in
            // 2,001 latitudes.
            const double phi = i * 0.0015707963267948966;
            worstArc = std::fmax(worstArc, std::fabs(f.Arc(phi) - f.arcs->MeridianArc(phi)));
            worstInverse = std::fmax(worstInverse, std::fabs(f.LatitudeOfArc(f.Arc(phi), 0) - phi));
        }
        EXPECT_LT(worstArc, 1.5e-15) << datum;  // a few units of roundoff of arcs up to pi/2
        EXPECT_LT(worstInverse, 1e-15) << datum;
    }
}

}  // namespace
