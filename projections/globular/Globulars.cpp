#include "projections/globular/Globulars.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/kit/TinyAngles.h"
#include "projection/object/Outline.h"

namespace GlobularFamily {

IProjection::Boundary Formulas::Outline(const ForwardTransformation& projection) {
    return kit::OutlineOf({BoundingPlaneCurves::MakeMeridian(projection, -kHalfPi, -kHalfPi, kHalfPi),
                           BoundingPlaneCurves::MakeMeridian(projection, kHalfPi, kHalfPi, -kHalfPi)});
}

double CircularMeridianLongitude(double x, double y) noexcept {
    const double c = std::fabs(x);
    const double ay = std::fabs(y);
    const double d = 4 * (c * c - (kHalfPi - ay) * (kHalfPi + ay));
    if (!(d * d >= -4 * 4 * kPiSquared * c * c)) return lum::kNaN;
    double r1, r2;
    lum::SolveQuadratic(-4 * c, d, kPiSquared * c, r1, r2);
    // The roots have opposite signs; the circle through (c, y) meets the equator on c's side at
    // the positive one, within pi/2 for a point of the disc and beyond it for a point outside
    // (whose negative root, the circle's far crossing, is no meridian of the point).
    const double e = std::fmax(r1, r2);
    if (!(e <= kPi)) return lum::kNaN;
    return x < 0 ? -e : e;
}

// ---- Apian ----

Spherical ApianGlobularI::Inverse(const Vector2& p) noexcept {
    if (!(std::fabs(p.y) <= kHalfPi)) return kit::kNoPoint;
    if (p.x == 0) return {p.y, 0, 0};
    const double lambda = WithinHemisphere(CircularMeridianLongitude(p.x, p.y), p);
    if (lambda != lambda) return kit::kNoPoint;
    return PoleAtItsImage({p.y, lambda, 0}, p);
}

Spherical ApianGlobularII::Inverse(const Vector2& p) noexcept { return EllipticMeridianPoint(p, p.y); }

Spherical EllipticMeridianPoint(const Vector2& p, double phi) noexcept {
    if (!(std::fabs(p.y) <= kHalfPi)) return kit::kNoPoint;
    const double w = lum::Sqrt((kHalfPi - std::fabs(p.y)) * (kHalfPi + std::fabs(p.y)));
    // At the poles every meridian meets: longitude 0.
    double lambda = p.x == 0 ? 0.0 : p.x * kHalfPi / w;
    // Next to a pole w holds few digits; a point of the disc is never past its rim.
    if (std::fabs(lambda) > kHalfPi && std::hypot(p.x, p.y) <= kHalfPi + 1e-14) lambda = std::copysign(kHalfPi, lambda);
    if (!(std::fabs(lambda) <= kHalfPi)) return kit::kNoPoint;
    return {phi, lambda, 0};
}

// ---- Bacon ----

Vector2 BaconGlobular::Forward(const Spherical& p) noexcept {
    const double lambda = Wrapped(p.longitude);
    const double a = std::fabs(lambda);
    if (!(a <= kHalfPi)) return kit::kNoImage;
    const double phi = p.latitude;
    double s, c;
    lum::SinCos(phi, s, c);
    const double y = s * kHalfPi;
    double x;
    if (a < 0.001) {
        // The circle's x for a small longitude, to the fifth power of a: the exact form takes the
        // difference of two radii of order 1/a.
        const double k = 1 - 2 * s * s;
        const double a2 = a * a;
        x = (a2 * ((k * k * k - k) * 4 * (kOneOverPiSquared * kOneOverPiSquared) * a2 + kOneOverPiSquared - kOneOverPiSquared * k * k) +
             c * c) *
            a;
    } else {
        // pi/2 - |y| = (pi/2)(1 - |sin phi|) = (pi/2) cos^2 phi / (1 + |sin phi|), exact next to
        // the poles without a second sine, where the meridian's circle then needs no series:
        // CircularMeridian keeps every digit there. Given as the quotient, it costs no division
        // of its own.
        x = CircularMeridianOfQuotient(a, y, kHalfPi * (c * c), 1 + std::fabs(s));
    }
    return {std::copysign(x, lambda), y};
}

Spherical BaconGlobular::Inverse(const Vector2& p) noexcept {
    const double t = (2 / kPi) * p.y;
    if (!(std::fabs(t) <= 1)) return kit::kNoPoint;
    // The central meridian, and the poles, where every meridian meets and the quadratic has no
    // root to give: a point next to a pole has its image there once y rounds to pi/2.
    if (p.x == 0) return {lum::Asin(t).ToScalar(), 0, 0};
    const double lambda = WithinHemisphere(CircularMeridianLongitude(p.x, p.y), p);
    if (lambda != lambda) return kit::kNoPoint;
    return PoleAtItsImage({lum::Asin(t).ToScalar(), lambda, 0}, p);
}

// ---- Fournier ----

namespace {

// pi/2 - q for q = (pi/2) sin phi, 0 <= phi <= pi/2, s = sin phi and c = cos phi: the
// (pi/2)(1 - s) = (pi/2) c^2 / (1 + s) keeps its digits next to the pole.
double PoleGap(double s, double c) noexcept { return kHalfPi * (c * c) / (1 + s); }

// (q - phi) for q = (pi/2) sin phi, 0 <= phi < pi/2, without cancelling: about the pole it is
// g - (pi/2 - q), g = pi/2 - phi.
double ArcGap(double phi, double q, double s, double c) noexcept {
    if (phi < 0.5) return q - phi;
    return (kHalfPi - phi) - PoleGap(s, c);
}

// Fournier's (x, y) for 0 < phi < pi/2 and 0 < a < pi/2 (the map is symmetric in both axes). The
// parallel is the circle about (0, F) through (0, phi) and ((pi/2) cos phi, q), q = (pi/2) sin phi,
// with 2 F (q - phi) = pi^2/4 - phi^2; the meridian the ellipse x^2 = a^2 (1 - (2y/pi)^2). With
// A = 1 - (2a/pi)^2 and y = q - t they meet where A t^2 + 2 (F - A q) t - A (pi/2)^2 cos^2 phi = 0,
// at its root t >= 0, taken without cancelling (the textbook form divides by A, which vanishes at
// the bounding meridians, and loses half the digits next to the poles).
Vector2 FournierQuadrant(double phi, double a) noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double q = kHalfPi * s;
    const double f = (kHalfPi - phi) * (kHalfPi + phi) / (2 * ArcGap(phi, q, s, c));
    const double A = (kHalfPi - a) * (kHalfPi + a) / kQuarterPiSquared;
    const double cc = kHalfPi * c;
    const double b = f - A * q;
    const double root = lum::Sqrt(b * b + A * A * cc * cc);
    const double t = b >= 0 ? A * cc * cc / (b + root) : (root - b) / A;
    // pi/2 - y = (pi/2 - q) + t.
    const double below = PoleGap(s, c) + t;
    const double y = q - t;
    return {a * lum::Sqrt(NonNegative(below * (kHalfPi + y))) / kHalfPi, y};
}

}  // namespace

double FournierGlobularI::Height(double phi, double lambda) noexcept {
    if (lambda == 0 || std::fabs(phi) == kHalfPi) return phi;
    if (std::fabs(lambda) == kHalfPi) return lum::Sin(phi) * kHalfPi;
    if (phi == 0) return phi;
    const double l2 = lambda * lambda;
    if (std::fabs(phi) < 0.001) {
        // The parallel's circle to the third power of phi.
        constexpr double g1 = 4 * (kPi - 2) / kPiSquared;
        constexpr double g3 = (4 / kPiSquared) * (g1 - kPi / 6);
        const double L = 4 * l2 / kPiSquared - 1;
        const double q = 2 + g1 * l2;
        const double A = 1 + g1 * l2 * 0.5;
        const double B = g3 * l2 * 0.5 - g1 * 0.5 - (L * g1 * 0.125) * (q * q);
        return (A + B * phi * phi) * phi;
    }
    return std::copysign(FournierQuadrant(std::fabs(phi), std::fabs(lambda)).y, phi);
}

Vector2 FournierGlobularI::Forward(const Spherical& p) noexcept {
    const double lambda = Wrapped(p.longitude);
    if (!(std::fabs(lambda) <= kHalfPi)) return kit::kNoImage;
    const double phi = p.latitude;
    if (lambda == 0 || std::fabs(phi) == kHalfPi) return {0, phi};
    if (std::fabs(lambda) == kHalfPi) {
        double s, c;
        lum::SinCos(phi, s, c);
        return {lambda * c, s * kHalfPi};
    }
    if (std::fabs(phi) < 0.001) {
        const double y = Height(phi, lambda);
        return {lambda * lum::Sqrt((kHalfPi - std::fabs(y)) * (kHalfPi + std::fabs(y))) / kHalfPi, y};
    }
    const Vector2 v = FournierQuadrant(std::fabs(phi), std::fabs(lambda));
    return {std::copysign(v.x, lambda), std::copysign(v.y, phi)};
}

Spherical FournierGlobularI::Inverse(const Vector2& p) noexcept {
    const Spherical meridian = EllipticMeridianPoint(p, 0);
    if (meridian.longitude != meridian.longitude) return kit::kNoPoint;
    const double lambda = meridian.longitude;
    // The bounding meridians are the circle of radius pi/2, where the latitude is the polar
    // angle. Next to a pole y rounds to the pole's ordinate (the parallels' arcs squash the
    // neighbourhood into 1e-17 of y) and the meridian's ellipse then gives its edge; there x
    // alone keeps the distance from the pole (1e-7 degrees from it, y gave the pole and none).
    if (std::fabs(lambda) == kHalfPi) return {std::atan2(p.y, std::fabs(p.x)), lambda, 0};
    const double phi = kit::LatitudeAtOrdinate(p.y, [lambda](double v) { return Height(v, lambda); });
    return phi == phi ? PoleAtItsImage({phi, lambda, 0}, p) : kit::kNoPoint;
}

// ---- Nicolosi ----

namespace {

// Nicolosi's (x, y) off the special lines, for 0 < a < pi/2 and 0 <= phi < pi/2 (the map is
// symmetric in both axes). The meridian is the circle x^2 + 2 D x + y^2 = pi^2/4 (centre (-D, 0),
// D = (pi^2/4 - a^2)/(2a)); the parallel the circle about (0, F) through (0, phi) and
// ((pi/2) cos phi, q), q = (pi/2) sin phi, with 2 F (q - phi) = pi^2/4 - phi^2. Their radical
// line is D x + F y = F q, so y = q - k x with k = D/F, and x is the positive root of
// (1 + k^2) x^2 + 2 (D - k q) x - (pi^2/4) cos^2 phi = 0. Every difference here is taken without
// cancelling, next to the poles and the bounding meridians too (the textbook formulas lose half
// the digits there); on the equator k = 0 and the root is x = a.
Vector2 NicolosiQuadrant(double phi, double a) noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double w = kHalfPi - a;
    const double d = w * (kHalfPi + a) / (2 * a);
    const double q = kHalfPi * s;
    const double k = d * 2 * ArcGap(phi, q, s, c) / ((kHalfPi - phi) * (kHalfPi + phi));
    const double b = d - k * q;
    const double cc = kHalfPi * c;
    const double root = lum::Sqrt(b * b + (1 + k * k) * cc * cc);
    const double x = b >= 0 ? cc * cc / (b + root) : (root - b) / (1 + k * k);
    return {x, q - k * x};
}

Vector2 NicolosiPoint(double phi, double lambda) noexcept {
    if (lambda == 0) return {0, phi};
    // Below 1e-100 the meridian's circle is so large that its squares overflow (a subnormal
    // longitude gave NaN): x is the longitude times its slope there.
    if (std::fabs(lambda) < 1e-100) return kit::AtTinyLongitude(lambda, 1e-100, [phi](double l) { return NicolosiPoint(phi, l); });
    if (std::fabs(lambda) == kHalfPi) {
        double s, c;
        lum::SinCos(phi, s, c);
        return {lambda * c, s * kHalfPi};
    }
    if (std::fabs(phi) == kHalfPi) return {0, phi};
    const Vector2 v = NicolosiQuadrant(std::fabs(phi), std::fabs(lambda));
    return {std::copysign(v.x, lambda), std::copysign(v.y, phi)};
}

}  // namespace

Vector2 NicolosiGlobular::Forward(const Spherical& p) noexcept {
    const double lambda = Wrapped(p.longitude);
    if (!(std::fabs(lambda) <= kHalfPi)) return kit::kNoImage;
    return NicolosiPoint(p.latitude, lambda);
}

Spherical NicolosiGlobular::Inverse(const Vector2& p) noexcept {
    // The meridians are Apian's circles through both poles and (lambda, 0).
    if (!(std::fabs(p.y) <= kHalfPi)) return kit::kNoPoint;
    const double lambda = p.x == 0 ? 0.0 : WithinHemisphere(CircularMeridianLongitude(p.x, p.y), p);
    if (lambda != lambda) return kit::kNoPoint;
    const double phi = kit::LatitudeAtOrdinate(p.y, [lambda](double v) { return NicolosiPoint(v, lambda).y; });
    return phi == phi ? PoleAtItsImage({phi, lambda, 0}, p) : kit::kNoPoint;
}

}  // namespace GlobularFamily
