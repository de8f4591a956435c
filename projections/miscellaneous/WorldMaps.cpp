#include "projections/miscellaneous/WorldMaps.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/miscellaneous/GilbertConstants.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/kit/NewtonRoot.h"
#include "runtime/angles/Angle.h"

namespace MiscellaneousFamily {

// ---- Denoyer, Larrivée, lateral equidistant, TsNIIGAiK ----

Vector2 Denoyer::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double a = std::fabs(lambda);
    const double u = (a * a * 0.0016666666666666668 - 0.08333333333333333) * a + 0.95;
    const double v = (phi * phi * phi * phi * 0.03 + 0.9) * phi;
    return {lambda * lum::Cos(u * v), phi};
}

Vector2 Larrivee::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude;
    return {WrappedLongitude::Value(p) * 0.5 * (lum::Sqrt(lum::Cos(phi)) + 1),
            phi / (lum::Cos(p.longitude * 0.16666666666666666) * lum::Cos(phi * 0.5))};
}

Vector2 LateralEquidistant::Forward(const Spherical& p) const noexcept {
    // The distance by its half chord, 2 asin(cos phi |sin(lambda/2)|), which equals the arc cosine
    // of cos lambda cos^2 phi + sin^2 phi but keeps its digits where that cosine is near 1 (next to
    // the poles and the central meridian).
    const double chord = lum::Cos(p.latitude) * std::fabs(lum::Sin(p.longitude * 0.5));
    return {std::copysign(2.0, p.longitude) * lum::Asin(std::fmin(1.0, chord)).ToScalar(), p.latitude};
}

Vector2 TsNIIGAiK::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double l2 = lambda * lambda;
    return {(1 - 0.162388 * phi * phi) * lambda * (0.87 - 0.000952426 * l2 * l2), (phi * phi * 0.08333333333333333 + 1) * phi};
}

namespace {

// The relative tolerance of the inverses' Newton iterations: the square root of 2^-53, after which
// one more step reaches the root's last bits.
constexpr double kNewtonTolerance = 1.0536712127723509e-08;

// How far beyond a side meridian a longitude that a rounded x gives may lie and still be taken as
// on it: some units of 2^-53 of pi.
constexpr double kSideSlack = 16 * lum::kUnitRoundoff;

// Denoyer's parallel at phi, v = 0.9 phi + 0.03 phi^5, as a function of lambda >= 0 less the
// target: lambda cos(u(lambda) v) - target.
class DenoyerParallel final : public ScalarFunction {
public:
    DenoyerParallel(double v, double target) : fV(v), fTarget(target) {}
    double Evaluate(double lambda) const override { return X(lambda) - fTarget; }
    double X(double lambda) const {
        const double u = (lambda * lambda * 0.0016666666666666668 - 0.08333333333333333) * lambda + 0.95;
        return lambda * lum::Cos(u * fV);
    }

private:
    double fV, fTarget;
};

}  // namespace

Spherical Denoyer::Inverse(const Vector2& p) const {
    const double phi = p.y;
    if (!(std::fabs(phi) <= kHalfPi) || p.x != p.x) return kit::kNoPoint;
    if (p.x == 0) return {phi, 0, 0};
    // x is odd in lambda: the root for |x| on [0, pi], where the parallel, after the fold next to
    // the poles (where it is negative), grows to its side meridian's x.
    const DenoyerParallel parallel((phi * phi * phi * phi * 0.03 + 0.9) * phi, std::fabs(p.x));
    const double side = parallel.X(kPi);
    if (!(std::fabs(p.x) <= side * (1 + kSideSlack))) return kit::kNoPoint;
    if (std::fabs(p.x) >= side) return {phi, std::copysign(kPi, p.x), 0};
    const double lambda =
        NumericalMethods::FindRoot(0, std::fabs(p.x) * (kPi / side), kPi, 4 * lum::kUnitRoundoff, parallel, -std::fabs(p.x), side - std::fabs(p.x));
    if (lambda != lambda) return kit::kNoPoint;
    return {phi, std::copysign(lambda, p.x), 0};
}

Spherical TsNIIGAiK::Inverse(const Vector2& p) const noexcept {
    const double poleY = (kHalfPi * kHalfPi * 0.08333333333333333 + 1) * kHalfPi;
    if (!(std::fabs(p.y) <= poleY) || p.x != p.x) return kit::kNoPoint;
    // y = phi (1 + phi^2 / 12), slope 1 + phi^2 / 4, from phi = y (within 0.35 of the root).
    const double y = p.y;
    double phi = kit::NewtonRoot(y, kNewtonTolerance, [y](double f) { return ((f * f * 0.08333333333333333 + 1) * f - y) / (f * f * 0.25 + 1); });
    phi = std::clamp(phi, -kHalfPi, kHalfPi);
    if (std::fabs(p.y) == poleY) phi = std::copysign(kHalfPi, p.y);
    // x = a lambda (0.87 - c lambda^4), a = 1 - 0.162388 phi^2, slope a (0.87 - 5 c lambda^4), from
    // lambda = x / (0.87 a), which lies inside the side meridians wherever x does.
    const double a = 1 - 0.162388 * phi * phi, x = p.x;
    const double side = a * kPi * (0.87 - 0.000952426 * (kPi * kPi) * (kPi * kPi));
    if (!(std::fabs(x) <= side * (1 + kSideSlack))) return kit::kNoPoint;
    if (std::fabs(x) >= side) return {phi, std::copysign(kPi, x), 0};
    const double lambda = kit::NewtonRoot(x / (0.87 * a), kNewtonTolerance, [a, x](double l) {
        const double l4 = l * l * (l * l);
        return (a * l * (0.87 - 0.000952426 * l4) - x) / (a * (0.87 - 5 * 0.000952426 * l4));
    });
    return {phi, std::clamp(lambda, -kPi, kPi), 0};
}

// ---- pseudorthographic ----

Vector2 Pseudorthographic::Forward(const Spherical& p) const noexcept {
    const double lambda = Angle::NormalizedRadians(p.longitude);
    return {lum::Sin(lambda * 0.5) * 2 * lum::Cos(p.latitude), lum::Sin(p.latitude)};
}

namespace {

// x / (2 cos phi) of a pseudorthographic point, cos phi = sqrt((1 - y)(1 + y)). Next to a pole
// cos phi comes from the few digits 1 - |y| keeps (y = sin phi rounded), so the rim's own images
// land beyond 1 by up to 2^-52 / (1 - |y|): those are taken in as the rim.
double PseudorthographicSine(const Vector2& p) noexcept {
    const double q = p.x * 0.5 / lum::Sqrt((1 - p.y) * (1 + p.y));
    if (std::fabs(q) > 1 && std::fabs(q) <= 1 + 0x1p-52 * (1 + 1 / (1 - std::fabs(p.y)))) return std::copysign(1.0, q);
    return q;
}

}  // namespace

Spherical Pseudorthographic::Inverse(const Vector2& p) const noexcept {
    if (!(std::fabs(p.y) <= 1)) return kit::kNoPoint;
    const double phi = lum::Asin(p.y).ToScalar();
    if (std::fabs(phi) == kHalfPi) {
        // y = sin phi rounds to +-1 on the parallels next to a pole too: x is on the first of them
        // wide enough, or off the map.
        const kit::ParallelOfPoint q = kit::ParallelReaching([this](double f, double l) { return Forward({f, l, 0}); }, p, phi);
        if (q.latitude != q.latitude) return kit::kNoPoint;
        const double width = std::fabs(q.edge.x - q.middle.x);
        return {q.latitude, width == 0 ? 0 : 2 * lum::Asin(std::fmin(1.0, std::fabs(p.x) / width)).ToScalar() * (p.x < 0 ? -1 : 1), 0};
    }
    const double q = PseudorthographicSine(p);
    const double lambda = std::fabs(q) <= 1 ? 2 * lum::Asin(q).ToScalar() : lum::kNaN;
    return {phi, lambda, 0};
}

bool Pseudorthographic::InEllipse(const Vector2& p) const noexcept {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return false;
    // At y = +-1 the parallels next to the pole decide (Inverse).
    if (std::fabs(p.y) == 1) return Inverse(p).longitude == Inverse(p).longitude;
    return std::fabs(p.y) <= 1 && std::fabs(PseudorthographicSine(p)) <= 1;
}

// ---- armadillo ----

namespace {

// The southern edge of the armadillo, its limit pulled toward the equator by the relative margin
// m, from longitude pi - m westward to -pi.
class ArmadilloBottom final : public IParametricCurve {
public:
    ArmadilloBottom(const ForwardTransformation& projection, const Armadillo& formulas) noexcept
        : fProjection(projection), fFormulas(formulas) {}
    Vector2 Evaluate(UnitInterval t) const override {
        constexpr double m = Armadillo::kMargin;
        const double lambda = (kPi - m) - (2 * kPi - m) * t.Value();
        return fProjection.Forward({(1 - m) * fFormulas.SouthernLimit(lambda), lambda, 0});
    }

private:
    const ForwardTransformation& fProjection;
    Armadillo fFormulas;
};

}  // namespace

Armadillo::Armadillo() {
    lum::SinCos(kPhi0, sin0, cos0);
    cot0 = cos0 / sin0;
    k = (sin0 + 1 - cos0) * 0.5;
}

double Armadillo::SouthernLimit(double lambda) const noexcept {
    // The cosine as the forward takes it, so that the domain and the forward agree to the last bit.
    double s2, c2;
    lum::SinCos(lambda * 0.5, s2, c2);
    return -lum::Atan(c2 * cot0).ToScalar();
}

bool Armadillo::InDomain(const Spherical& p) const noexcept { return p.latitude >= SouthernLimit(p.longitude); }

Vector2 Armadillo::Forward(const Spherical& p) const noexcept {
    double s2, c2, s, c;
    lum::SinCos(p.longitude * 0.5, s2, c2);
    if (!(p.latitude >= -lum::Atan(c2 * cot0).ToScalar())) return kit::kNoImage;
    lum::SinCos(p.latitude, s, c);
    return {(c + 1) * s2, s * cos0 + k - (c + 1) * sin0 * c2};
}

IProjection::Boundary Armadillo::Outline(const ForwardTransformation& projection) const {
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, 0, kHalfPi), MakeParallel(projection, kHalfPi, -kPi, kPi, 1),
                           MakeMeridian(projection, kPi - kMargin, kHalfPi, 0), std::make_shared<ArmadilloBottom>(projection, *this)});
}

// ---- Gilbert two-world ----

namespace {

struct GilbertView {
    double T, C, s2, c2, cosc;
};

// The sine T and cosine C of the Gilbert latitude asin(tan(phi/2)), the half longitude's sine and
// cosine, and the cosine of the distance from the view's centre on the auxiliary sphere.
GilbertView GilbertHorizonCosine(double phi, double lambda) noexcept {
    const ::Gilbert::Constants& k = ::Gilbert::GetConstants();
    double s, c;
    lum::SinCos(phi, s, c);
    GilbertView v;
    v.T = std::fabs(s) < 0.1 ? s / (c + 1) : (1 - c) / s;
    v.C = lum::Sqrt(2 * c / (c + 1));
    lum::SinCos(lambda * 0.5, v.s2, v.c2);
    v.cosc = k.g2 * v.C * v.c2 + k.g1 * v.T;
    return v;
}

// The horizon's edge, east (side 0, latitude phi_lim down to -phi_lim) or west (back up), just
// inside the visible longitudes.
class GilbertEdge final : public IParametricCurve {
public:
    GilbertEdge(const ForwardTransformation& projection, bool west) noexcept : fProjection(projection), fWest(west) {}
    Vector2 Evaluate(UnitInterval t) const override {
        const double limit = ::Gilbert::GetConstants().g6;
        const double phi = fWest ? -limit + 2 * limit * t.Value() : limit - 2 * limit * t.Value();
        const double L = MiscellaneousFamily::Gilbert::LongitudeLimit(phi) * 0.99999999999;
        return fProjection.Forward({phi, fWest ? -L : L, 0});
    }

private:
    const ForwardTransformation& fProjection;
    bool fWest;
};

}  // namespace

Vector2 Gilbert::Forward(const Spherical& p) const noexcept {
    const ::Gilbert::Constants& k = ::Gilbert::GetConstants();
    const GilbertView v = GilbertHorizonCosine(p.latitude, p.longitude);
    if (0 > v.cosc) return kit::kNoImage;
    return {v.C * v.s2 * kScale, (k.g2 * v.T - k.g1 * v.C * v.c2) * kScale};
}

bool Gilbert::InDomain(const Spherical& p) const noexcept { return GilbertHorizonCosine(p.latitude, p.longitude).cosc >= 0; }

double Gilbert::LongitudeLimit(double phi) noexcept {
    const ::Gilbert::Constants& k = ::Gilbert::GetConstants();
    double s, c;
    lum::SinCos(phi, s, c);
    const double d = k.g4 * k.g5 * s / lum::Sqrt(c * c + c);
    if (d < -1 || d > 1) return kPi;
    return std::fmin(kPi, 2 * kPi - 2 * lum::Acos(d).ToScalar());
}

IProjection::Boundary Gilbert::Outline(const ForwardTransformation& projection) const {
    using BoundingPlaneCurves::MakeMeridian;
    const double limit = ::Gilbert::GetConstants().g6;
    return kit::OutlineOf({MakeMeridian(projection, -kPi + 1e-12, limit, kHalfPi), MakeMeridian(projection, kPi - 1e-12, kHalfPi, limit),
                           std::make_shared<GilbertEdge>(projection, false), std::make_shared<GilbertEdge>(projection, true)});
}

}  // namespace MiscellaneousFamily
