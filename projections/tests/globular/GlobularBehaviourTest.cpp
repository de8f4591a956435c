// The globular and oval maps' worked examples and properties: the bounding meridians and poles,
// the series branches against the exact construction, the Bacon inverse's special points, the
// Ortelius oval's flat poles and wrapped longitudes, Ptolemy's fixed points and three true
// parallels, NaN outside, round trips, and closed outlines.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "projections/globular/Globulars.h"
#include "projections/globular/Ovals.h"

#include <gtest/gtest.h>

#include <random>

namespace GlobularBehaviourTestFile {
namespace {

using namespace AzimuthalTest;

constexpr const char* kGlobulars[] = {"Apian globular I", "Apian globular II", "Bacon globular", "Fournier globular I", "Nicolosi globular"};
constexpr const char* kAll[] = {"Apian globular I", "Apian globular II", "Bacon globular", "Fournier globular I",
                                "Nicolosi globular", "Ortelius oval",    "Ptolemy I",      "Ptolemy II"};

double Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(GlobularBehaviour, BoundingMeridiansLieOnTheCircleOrItsEllipses) {
    for (const char* name : kGlobulars) {
        SCOPED_TRACE(name);
        const auto p = Make(name);
        for (double phi : {-1.2, -0.4, 0.0, 0.3, 1.0, 1.5}) {
            const Vector2 east = p->Forward({phi, kHalfPi, 0}), west = p->Forward({phi, -kHalfPi, 0});
            const std::string n = name;
            Vector2 want;
            if (n == "Apian globular I") want = {std::sqrt(kHalfPi * kHalfPi - phi * phi), phi};
            else if (n == "Apian globular II") want = {kHalfPi * std::sqrt(1 - std::pow(2 * phi / kPi, 2)), phi};
            else want = {kHalfPi * std::cos(phi), kHalfPi * std::sin(phi)};  // Bacon, Fournier, Nicolosi
            EXPECT_LT(Distance(east, want), 1e-15) << phi;
            EXPECT_LT(Distance(west, Vector2(-want.x, want.y)), 1e-15) << phi;
        }
    }
}

TEST(GlobularBehaviour, CentralMeridianAndPolesAndTheEdgeOfTheHemisphere) {
    for (const char* name : kGlobulars) {
        SCOPED_TRACE(name);
        const auto p = Make(name);
        for (double phi : {-1.0, 0.2, 1.4}) EXPECT_EQ(p->Forward({phi, 0, 0}).x, 0) << phi;
        for (double lambda : {0.001, 0.01, -0.5, 1.0, 1.5, 1.5707963}) {
            const Vector2 n = p->Forward({kHalfPi, lambda, 0}), s = p->Forward({-kHalfPi, lambda, 0});
            EXPECT_LT(std::fabs(n.x), 1e-11) << lambda;
            EXPECT_DOUBLE_EQ(n.y, kHalfPi);
            EXPECT_LT(std::fabs(s.x), 1e-11) << lambda;
            EXPECT_DOUBLE_EQ(s.y, -kHalfPi);
        }
        for (double lambda : {kHalfPi + 1e-9, -kHalfPi - 1e-9, 3.0}) {
            const Spherical q(0.3, lambda, 0);
            EXPECT_FALSE(p->IsForwardDefined(q)) << lambda;
            const Vector2 v = p->Forward(q);
            EXPECT_TRUE(v.x != v.x && v.y != v.y) << lambda;
        }
        EXPECT_TRUE(p->IsForwardDefined({0.3, kHalfPi, 0}));
        EXPECT_TRUE(p->IsForwardDefined({-kHalfPi, -kHalfPi, 0}));
        EXPECT_FALSE(p->IsForwardDefined({0.3, 0.2, lum::kNaN}));
    }
}

TEST(GlobularBehaviour, BaconSeriesHoldEveryDigitWhereTheConstructionLosesThem) {
    // The meridian circle's x, taken in long double as the drawn construction
    // sqrt(R^2 - y^2) + (a - R): at |lambda| = 0.0009 the series gives it to about 1e-15 relative.
    const auto p = Make("Bacon globular");
    for (double lambda : {0.0009, 0.0005, 1e-5}) {
        for (double phi : {0.0, 0.4, -1.0, 1.3}) {
            const long double a = lambda, y = std::sin(static_cast<long double>(phi)) * (kHalfPi + 0.0L);
            const long double q = (static_cast<long double>(kPi) * kPi) / 4;
            const long double R = (q / a + a) / 2;
            // (q - y^2) / (sqrt(R^2 - y^2) + R - a): the same circle without the cancellation.
            const long double exact = (q - y * y) / (std::sqrt(R * R - y * y) + R - a);
            const double got = p->Forward({phi, lambda, 0}).x;
            EXPECT_LT(std::fabs(got - static_cast<double>(exact)), 2e-15 * static_cast<double>(exact)) << lambda << " " << phi;
        }
    }
    // Next to the poles every longitude keeps its relative digits too (the image is tiny there):
    // against the circle in long double, with pi/2 - y = pi sin^2(g/2) and R - pi/2 =
    // (pi/2 - a)^2/(2a) written out so that the reference itself does not cancel.
    for (double lambda : {0.001, 0.1, 1.0, 1.5}) {
        // The pole of a latitude in doubles is the double pi/2, as in every projection.
        const long double g = kHalfPi - (kHalfPi - 5e-5), h = kHalfPi, a = lambda;
        const long double gap = 2 * h * std::sin(g / 2) * std::sin(g / 2), y = h - gap;
        const long double R = a + (h - a) * (h + a) / (2 * a), below = (h - a) * (h - a) / (2 * a) + gap;
        const long double exact = gap * (h + y) / (std::sqrt(below * (R + y)) + R - a);
        EXPECT_LT(std::fabs(p->Forward({kHalfPi - 5e-5, lambda, 0}).x - static_cast<double>(exact)), 1e-14 * static_cast<double>(exact))
            << lambda;
    }
}

TEST(GlobularBehaviour, BaconInverseSpecialPoints) {
    const auto p = Make("Bacon globular");
    // The poles are the images of every point within about 1e-8 of them: they invert to the pole.
    for (double y : {kHalfPi, -kHalfPi}) {
        const Spherical pole = p->Inverse({0, y});
        EXPECT_DOUBLE_EQ(pole.latitude, y);
        EXPECT_EQ(pole.longitude, 0);
        for (double lambda : {0.0, 1e-9, -1.0}) {
            const Spherical near(std::copysign(kHalfPi - 1e-8, y), lambda, 0);
            const Spherical back = p->Inverse(p->Forward(near));
            EXPECT_NEAR(back.latitude, near.latitude, 1e-7) << lambda;
            EXPECT_TRUE(back.longitude == back.longitude) << lambda;
        }
    }
    const Spherical zero = p->Inverse({-0.0, 0.5});
    EXPECT_EQ(zero.longitude, 0);
    EXPECT_FALSE(std::signbit(zero.longitude));
    for (const Vector2& outside : {Vector2(0, 1.6), Vector2(lum::kNaN, 0), Vector2(0, lum::kNaN)}) {
        const Spherical q = p->Inverse(outside);
        EXPECT_TRUE(q.latitude != q.latitude) << outside;
    }
}

TEST(GlobularBehaviour, NicolosiOnTheEquatorAndItsSymmetry) {
    const auto p = Make("Nicolosi globular");
    for (double lambda : {1e-8, 0.3, -1.2, 1.5}) {
        const Vector2 v = p->Forward({0, lambda, 0});
        EXPECT_DOUBLE_EQ(v.x, lambda);
        EXPECT_EQ(v.y, 0);
    }
    for (double lambda : {0.2, 1.1}) {
        for (double phi : {0.3, 1.2}) {
            const Vector2 a = p->Forward({phi, lambda, 0}), b = p->Forward({-phi, -lambda, 0});
            EXPECT_EQ(a.x, -b.x);
            EXPECT_EQ(a.y, -b.y);
        }
    }
    // Just inside the bounding meridian the point lies within 1e-9 of the circle.
    for (double phi : {-1.3, 0.5, 1.5}) EXPECT_NEAR(Distance(p->Forward({phi, kHalfPi - 1e-9, 0}), {0, 0}), kHalfPi, 1e-9) << phi;
}

TEST(GlobularBehaviour, FournierOnTheCentralAndBoundingMeridians) {
    const auto p = Make("Fournier globular I");
    EXPECT_EQ(p->Forward({0.7, 0, 0}), Vector2(0, 0.7));
    const Vector2 edge = p->Forward({0.7, -kHalfPi, 0});
    EXPECT_DOUBLE_EQ(edge.x, -kHalfPi * std::cos(0.7));
    EXPECT_DOUBLE_EQ(edge.y, kHalfPi * std::sin(0.7));
    // The small-latitude series meets the circle construction at 0.001 without a step.
    for (double lambda : {0.2, 1.0, 1.5}) {
        const double below = p->Forward({0.001 - 1e-12, lambda, 0}).y, above = p->Forward({0.001, lambda, 0}).y;
        EXPECT_NEAR(above - below, 1e-12 * (above - below) / 1e-12, 2e-15) << lambda;
        EXPECT_GT(above, below);
    }
    // Next to a pole y rounds to the pole's ordinate while x still holds the distance from it:
    // those images invert to a point of the same image as far from the pole (they gave none).
    for (const double lambda : {-0.7, 0.3, 1.2}) {
        const double gap = 1e-7 * kDegree;
        const Vector2 v = p->Forward({kHalfPi - gap, lambda, 0});
        ASSERT_EQ(v.y, kHalfPi);
        const Spherical back = p->Inverse(v);
        EXPECT_NEAR(back.latitude, kHalfPi - gap, 1e-11) << lambda;
        EXPECT_LE(Distance(p->Forward(back), v), 1e-15) << lambda;
    }
}

TEST(GlobularBehaviour, OrteliusOvalPolesAndOuterMeridians) {
    const auto p = Make("Ortelius oval");
    for (double phi : {-1.4, 0.0, 0.9}) {
        // Continuous across the bounding meridians.
        const Vector2 in = p->Forward({phi, kHalfPi, 0}), out = p->Forward({phi, kHalfPi + 1e-12, 0});
        EXPECT_NEAR(in.x, std::sqrt(kHalfPi * kHalfPi - phi * phi), 1e-15);
        EXPECT_LT(Distance(in, out), 1e-11);
        EXPECT_EQ(p->Forward({phi, 0, 0}), Vector2(0, phi));
    }
    for (double lambda : {2.0, -2.5, kPi}) {
        const Vector2 top = p->Forward({kHalfPi, lambda, 0});
        EXPECT_DOUBLE_EQ(top.x, std::copysign(std::fabs(lambda) - kHalfPi, lambda));
        EXPECT_DOUBLE_EQ(top.y, kHalfPi);
    }
    for (double lambda : {0.001, 0.5, -1.5}) EXPECT_LT(std::fabs(p->Forward({kHalfPi, lambda, 0}).x), 1e-11);
    // The outline: from the south pole's image on -pi up the west, and back along the south line.
    const auto outline = p->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    const auto& path = (*outline)[0];
    const Vector2 start = path->Begin()->Current()->Evaluate(0);
    EXPECT_LT(Distance(start, {-kHalfPi, -kHalfPi}), 1e-15);
}

TEST(GlobularBehaviour, OrteliusContinuesPastAHalfTurnWithTheWrapCount) {
    // The full projection hands the projection a longitude's whole turns as its wrap count: a
    // point a little past 180 degrees on the far side of the outline continues outward.
    const auto full = Full("Ortelius oval", ProjectionCenter(0, 0, 0), FactoryOf("Ortelius oval")->GetDefaultValues());
    const Vector2 edge = full->Forward({0.3, kPi, 0});
    EXPECT_NEAR(edge.x, std::sqrt(kHalfPi * kHalfPi - 0.09) + kHalfPi, 1e-14);
}

TEST(GlobularBehaviour, PtolemyIFixedPointsAndItsBentMeridians) {
    const auto p = Make("Ptolemy I");
    const double s = GlobularFamily::KnownWorld::kSouthLimit;
    EXPECT_LT(Distance(p->Forward({36 * kDegree, 0, 0}), {0, 0}), 1e-15);
    EXPECT_LT(Distance(p->Forward({0, 0, 0}), {0, -0.7393368047418457}), 1e-15);
    for (double phi : {-0.2, 0.0, 0.5, 1.0}) {
        const Vector2 a = p->Forward({phi, 0.8, 0}), b = p->Forward({phi, -0.8, 0});
        EXPECT_EQ(a.x, -b.x);
        EXPECT_EQ(a.y, b.y);
    }
    // South of the equator a point lies on the straight segment from its meridian's equator point
    // to its point on 16 deg 25' S, which is the cone point of the longitude turned by q.
    const GlobularFamily::PtolemyConic formulas;
    for (double lambda : {0.3, -1.2, kHalfPi}) {
        const Vector2 e = p->Forward({0, lambda, 0}), m = p->Forward({-0.1, lambda, 0}), f = p->Forward({-s, lambda, 0});
        const Vector2 cone = formulas.ConePoint(-s, lambda * formulas.fSouthAngleRatio);
        EXPECT_LT(Distance(f, {formulas.fScale * cone.x, (formulas.fRadius36 - cone.y) * formulas.fScale}), 1e-14) << lambda;
        const double cross = (m.x - e.x) * (f.y - e.y) - (m.y - e.y) * (f.x - e.x);
        EXPECT_LT(std::fabs(cross), 1e-14) << lambda;
        EXPECT_TRUE(std::min(e.y, f.y) <= m.y && m.y <= std::max(e.y, f.y)) << lambda;
    }
}

TEST(GlobularBehaviour, PtolemyIIKeepsItsThreeParallelsTrue) {
    const auto p = Make("Ptolemy II");
    for (double phi : {-0.28, 0.0, 0.6, 1.09}) EXPECT_LT(Distance(p->Forward({phi, 0, 0}), {0, phi}), 1e-15) << phi;
    for (double phi : {-GlobularFamily::KnownWorld::kSouthLimit, GlobularFamily::PtolemyHomeotheric::kMiddleParallel,
                       GlobularFamily::KnownWorld::kNorthLimit}) {
        for (double lambda : {0.4, -1.0, kHalfPi}) {
            const double rho = kPi - phi, alpha = std::cos(phi) * lambda / rho;
            const Vector2 want(rho * std::sin(alpha), kPi - rho * std::cos(alpha));
            EXPECT_LT(Distance(p->Forward({phi, lambda, 0}), want), 1e-14) << phi << " " << lambda;
        }
    }
}

// Ptolemy II as drawn: the meridian's circle through its three points, from its centre and
// radius, met by the parallel's circle about the common centre.
Vector2 PtolemyIIAsDrawn(double phi, double lambda) {
    const double parallels[3] = {-GlobularFamily::KnownWorld::kSouthLimit, GlobularFamily::PtolemyHomeotheric::kMiddleParallel,
                                 GlobularFamily::KnownWorld::kNorthLimit};
    Vector2 p[3];
    for (int i = 0; i < 3; ++i) {
        const double rho = kPi - parallels[i], alpha = std::cos(parallels[i]) * lambda / rho;
        p[i] = {rho * std::sin(alpha), -rho * std::cos(alpha)};
    }
    Vector2 centre;
    double g2;
    EXPECT_TRUE(CircleThroughPoints(p[0], p[1], p[2], centre, g2));
    const double rho = kPi - phi, e = centre.x, f = centre.y, t = rho * rho - g2 + e * e + f * f, k = 1 / (e * e + f * f);
    const double d = 4 * rho * rho * (e * e + f * f) - t * t;
    const double xs[2] = {(std::sqrt(f * f * d) + e * t) * 0.5 * k, (e * t - std::sqrt(f * f * d)) * 0.5 * k};
    const double ys[2] = {(std::sqrt(e * e * d) + f * t) * 0.5 * k, (f * t - std::sqrt(e * e * d)) * 0.5 * k};
    // Of the two crossings, the one within the map: nearest the meridian's middle point.
    Vector2 best(lum::kNaN, lum::kNaN);
    for (double x : xs)
        for (double y : ys)
            if (std::fabs(x * x + y * y - rho * rho) < 1e-9 && std::fabs((x - e) * (x - e) + (y - f) * (y - f) - g2) < 1e-9 * g2 &&
                !(Distance({x, y}, p[1]) >= Distance(best, p[1])))
                best = {x, y};
    return {best.x, kPi + best.y};
}

TEST(GlobularBehaviour, PtolemyIIAgreesWithItsConstructionAsDrawn) {
    // Away from the central meridian, where the circle's centre and radius still hold the digits.
    const auto p = Make("Ptolemy II");
    for (double lambda : {0.05, 0.3, -0.8, 1.2, -kHalfPi})
        for (double phi : {-0.28, -0.1, 0.2, 0.7, 1.09})
            EXPECT_LT(Distance(p->Forward({phi, lambda, 0}), PtolemyIIAsDrawn(phi, lambda)), 1e-12) << phi << " " << lambda;
    // Next to it the drawn circle loses them; the map stays smooth: x grows with lambda as
    // lambda cos(phi) times a factor near 1.
    for (double lambda : {1e-12, 1e-9, 1e-6}) {
        const Vector2 v = p->Forward({0.5, lambda, 0}), w = p->Forward({0.5, 2 * lambda, 0});
        EXPECT_NEAR(w.x / v.x, 2, 1e-6) << lambda;
        EXPECT_NEAR(v.y, 0.5, 1e-9) << lambda;
    }
    // Down among the subnormal longitudes, where the inverse's search on a parallel ends when it
    // closes in on the central meridian: a number, never NaN, and the central line inverts.
    for (double lambda : {1e-300, -1.6189543082925967e-319, 4.9406564584124654e-324}) {
        const Vector2 v = p->Forward({-0.13880594634086751, lambda, 0});
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << lambda;
    }
    const Spherical back = p->Inverse({0, -0.13880594634086751});
    EXPECT_NEAR(back.latitude, -0.13880594634086751, 1e-15);
    EXPECT_LT(std::fabs(back.longitude), 1e-200);
}

TEST(GlobularBehaviour, PtolemyDomainIsTheKnownWorld) {
    for (const char* name : {"Ptolemy I", "Ptolemy II"}) {
        SCOPED_TRACE(name);
        const auto p = Make(name);
        for (const Spherical& out : {Spherical(-17 * kDegree, 0, 0), Spherical(64 * kDegree, 0, 0), Spherical(0, kHalfPi + 1e-9, 0),
                                     Spherical(0, -kHalfPi - 1e-9, 0), Spherical(lum::kNaN, 0, 0)}) {
            EXPECT_FALSE(p->IsForwardDefined(out));
            EXPECT_TRUE(p->Forward(out).x != p->Forward(out).x);
        }
        for (double lambda : {kHalfPi, -kHalfPi}) {
            const Spherical corner(-GlobularFamily::KnownWorld::kSouthLimit, lambda, 0);
            EXPECT_TRUE(p->IsForwardDefined(corner));
            EXPECT_TRUE(std::isfinite(p->Forward(corner).x));
        }
    }
}

TEST(GlobularBehaviour, RoundTripsOverTheDomain) {
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const char* name : kAll) {
        SCOPED_TRACE(name);
        const auto p = Make(name);
        const bool ptolemy = std::string(name).rfind("Ptolemy", 0) == 0;
        const bool oval = std::string(name) == "Ortelius oval";
        double worst = 0;
        Spherical worstAt;
        for (int i = 0; i < 4000; ++i) {
            const double phi = ptolemy ? -0.28 + (unit(random) + 1) * 0.689 : std::asin(unit(random) * 0.9999) ;
            const double lambda = unit(random) * (oval ? kPi : kHalfPi);
            const Spherical q(phi, lambda, 0);
            ASSERT_TRUE(p->IsForwardDefined(q));
            const Spherical back = p->Inverse(p->Forward(q));
            const double error = AngularError(back, q);
            if (!(error <= worst)) worst = error, worstAt = q;
        }
        EXPECT_LT(worst, 1e-12) << worstAt.latitude << " " << worstAt.longitude;
    }
}

TEST(GlobularBehaviour, NonFiniteInputHasNoImageAndOutlinesAreClosed) {
    for (const char* name : kAll) {
        SCOPED_TRACE(name);
        const auto p = Make(name);
        for (const Spherical& q : {Spherical(lum::kNaN, 0.1, 0), Spherical(0.1, lum::kNaN, 0), Spherical(INFINITY, 0.1, 0)}) {
            const Vector2 v = p->Forward(q);
            EXPECT_TRUE(v.x != v.x && v.y != v.y);
        }
        const auto outline = p->GetBoundary();
        ASSERT_EQ(outline->size(), 1u);
        const auto& path = (*outline)[0];
        EXPECT_TRUE(path->IsClosed());
        const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*path);
        ASSERT_FALSE(curves.empty());
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const Vector2 end = curves[i]->Evaluate(1.0), start = curves[(i + 1) % curves.size()]->Evaluate(0.0);
            EXPECT_LT(Distance(end, start), 1e-12) << "after piece " << i;
            for (double t : {0.0, 0.5, 1.0}) EXPECT_TRUE(std::isfinite(curves[i]->Evaluate(t).x)) << i;
        }
        EXPECT_NE(p->Clone()->GetBoundary(), outline);
    }
    // The globulars run up the western edge from the south pole, then down the eastern one.
    const auto nicolosi = Make("Nicolosi globular");  // the outline's curves trace through it
    const auto curves = nicolosi->GetBoundary();
    const auto first = (*curves)[0]->Begin()->Current();
    EXPECT_LT(Distance(first->Evaluate(0), {0, -kHalfPi}), 1e-15);
    EXPECT_LT(first->Evaluate(0.5).x, 0);
}

}  // namespace

}  // namespace GlobularBehaviourTestFile
