#include "projections/pseudoconic/Polyconic.h"

namespace PseudoconicFamily {

namespace {

// The cotangent from phi's sine and cosine, 0 at the poles themselves (where the arc's radius is 0).
double PolyconicCotangent(double phi, double sine, double cosine) noexcept { return std::fabs(phi) == kHalfPi ? 0.0 : cosine / sine; }

// The polyconic point (x, y), given as x and Y = y + M(phi0), on the parallel phi: g(phi) of the
// header, its derivative, and the longitude that puts the point on that parallel's circle (NaN
// where it lies beyond +-pi, or the iteration's latitude is NaN). `arc` gives the meridian arc m, its
// derivative, w = sqrt(1 - e^2 sin^2 phi) and e^2 sin phi cos phi from phi and its sine and cosine.
template <class Arc>
struct PolyconicEquation {
    double x, Y;
    const Arc& arc;

    void At(double phi, double& g, double& dg) const noexcept {
        double m, dm, w, e2sc, s, c;
        lum::SinCos(phi, s, c);
        arc(phi, s, c, m, dm, w, e2sc);
        const double t = s / c, d = Y - m, q = x * x + d * d;
        g = t * q - 2 * d / w;
        dg = q / (c * c) - 2 * t * d * dm + 2 * dm / w - 2 * d * e2sc / (w * w * w);
    }
    double Longitude(double phi) const noexcept {
        if (phi == 0) return x;
        if (std::fabs(phi) == kHalfPi) return 0;
        double m, dm, w, e2sc, s, c;
        lum::SinCos(phi, s, c);
        arc(phi, s, c, m, dm, w, e2sc);
        const double sw = s * w;
        const double lambda = lum::Atan2(x * sw, c - (Y - m) * sw).ToScalar() / s;
        if (std::fabs(lambda) <= kPi) return lambda;
        if (std::fabs(lambda) <= kPi * (1 + 0x1p-48)) return std::copysign(kPi, lambda);
        return lum::kNaN;
    }
    // Newton's method from phi, kept within [lo, hi], where g changes sign: the root, or NaN when
    // it does not settle.
    double Newton(double phi, double lo, double hi) const noexcept {
        double g, dg;
        At(lo, g, dg);
        const bool loNegative = g < 0;
        for (int i = 0; i < 60; ++i) {
            At(phi, g, dg);
            if (g == 0) return phi;
            if ((g < 0) == loNegative)
                lo = phi;
            else
                hi = phi;
            double next = phi - g / dg;
            // Outside the bracket (or a NaN step): bisect what is left of it.
            if (!(next >= lo && next <= hi)) next = 0.5 * (lo + hi);
            // Newton's steps shrink quadratically: away from the poles, after one below 1e-9 what
            // is left is of its square, below the latitude's rounding (a bisection's step is that
            // small only in a bracket as narrow). Next to a pole g's curvature grows as tan phi,
            // and the steps are taken down to the rounding.
            if (std::fabs(next - phi) <= (std::fabs(phi) < 1.5 ? 1e-9 : 1e-15 * std::fabs(phi))) return next;
            phi = next;
        }
        return lum::kNaN;
    }
};

// The tangent of |h| <= 0.1 by its series to h^13: the first term left out is below 4e-17 h.
double TanOfSmall(double h) noexcept {
    const double h2 = h * h;
    return h * (1 + h2 * (1.0 / 3 + h2 * (2.0 / 15 + h2 * (17.0 / 315 + h2 * (62.0 / 2835 + h2 * (1382.0 / 155925 + h2 * (21844.0 / 6081075)))))));
}

// Newton's method on g from phi = Y (kept within 1.5 rad) with the tangent t of phi in hand, for
// g and g' (`step(phi, t)`, Newton's step g / g') need no other function of phi than t and the
// meridian arc. After a step h below 0.1, t follows from the last one, tan(phi - h) = (t - tan h)
// / (1 + t tan h) with tan h by its series (2.3 tangents a point instead of 5.5 on the sphere; t
// keeps 1e-15 of itself, and a root moves by at most half t's error). Once a step falls below
// 1e-9 (away from the poles; what is left is of its square) `longitude(phi, t)` gives the point's
// angle on the root's circle: the header's E over cos phi is atan2(x t w, 1 - (Y - m) t w), and
// lambda = E / sin phi with sin phi = t / sqrt(1 + t^2). False, for the bracketed search, where
// the steps leave 1.5 rad (next to the poles) or do not settle, or the longitude lies beyond +-pi.
template <class Step, class Longitude>
bool TangentNewton(double Y, const Step& step, const Longitude& longitude, Spherical& out) noexcept {
    double phi = std::fmax(-1.5, std::fmin(1.5, Y)), t = lum::Tan(phi);
    for (int i = 0; i < 12; ++i) {
        const double h = step(phi, t);
        phi -= h;
        if (!(std::fabs(phi) < 1.5)) return false;  // NaN too
        if (std::fabs(h) > 1e-9) {
            if (std::fabs(h) > 0.1) {
                t = lum::Tan(phi);
            } else {
                const double th = TanOfSmall(h);
                t = (t - th) / (1 + t * th);
            }
            continue;
        }
        const double lambda = longitude(phi, (t - h) / (1 + t * h));  // tan h is h to within 1e-27
        if (!(std::fabs(lambda) <= kPi)) return false;
        out = {phi, lambda, 0};
        return true;
    }
    return false;
}

// Newton's method from phi = Y serves nearly every point; where it does not settle, or settles on
// another parallel's circle (a longitude beyond +-pi), the parallels are scanned for every change
// of g's sign, each refined, and the one whose longitude lies on the map is taken.
template <class Arc, class Forward>
Spherical PolyconicInverse(double x, double Y, const Arc& arc, const Forward& forward, const Vector2& p) noexcept {
    const PolyconicEquation<Arc> equation{x, Y, arc};
    const double edge = kHalfPi * (1 - 0x1p-52);
    // A root of g with its longitude is the point (the longitude's angle puts it on the circle);
    // next to a pole, where g is steep and Newton's steps are small far from the root, the image
    // is compared with the point as well.
    const auto accepted = [&](double phi, Spherical& out) {
        if (phi != phi) return false;
        const double lambda = equation.Longitude(phi);
        if (lambda != lambda) return false;
        if (std::fabs(phi) < 1.5) {
            out = {phi, lambda, 0};
            return true;
        }
        const Vector2 back = forward(phi, lambda);
        if (!(std::hypot(back.x - p.x, back.y - p.y) <= 1e-9 * std::fmax(1.0, std::hypot(p.x, p.y)))) return false;
        out = {phi, lambda, 0};
        return true;
    };
    Spherical out = kit::kNoPoint;
    // From Y, kept off the poles, where g is too steep to start from.
    if (accepted(equation.Newton(std::fmax(-1.5, std::fmin(1.5, Y)), -edge, edge), out)) return out;
    constexpr int kSteps = 96;
    double previous = -edge, gPrevious, d;
    equation.At(previous, gPrevious, d);
    for (int i = 1; i <= kSteps; ++i) {
        const double phi = -edge + 2 * edge * i / kSteps;
        double g;
        equation.At(phi, g, d);
        if ((g < 0) != (gPrevious < 0) || g == 0) {
            if (accepted(equation.Newton(0.5 * (previous + phi), previous, phi), out)) return out;
        }
        previous = phi;
        gPrevious = g;
    }
    // The poles, points of every parallel circle's family.
    for (const double pole : {kHalfPi, -kHalfPi})
        if (accepted(pole, out)) return out;
    return kit::kNoPoint;
}

// Within this of the equator or a pole the gores take their series.
constexpr double kGoreSeriesBand = 1e-4;

}  // namespace

Vector2 Polyconic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    // Below 1e-150 the parallel's circle is the equator's line to the last bit, and its cotangent
    // overflows (a subnormal latitude gave NaN): x = lambda, y = phi (1 + lambda^2 / 2) - phi0.
    if (std::fabs(phi) < 1e-150) return {lambda, phi * (1 + lambda * lambda * 0.5) - phi0};
    double sp, cp;
    lum::SinCos(phi, sp, cp);
    const double c = PolyconicCotangent(phi, sp, cp);
    // From E/2: sin E = 2 sin(E/2) cos(E/2), and 1 - cos E = 2 sin^2(E/2), for next to the equator
    // cos E rounds to 1 (at 1e-7 degrees y lost lambda^2 phi / 2, 7.8e-10).
    double sH, cH;
    lum::SinCos(sp * lambda * 0.5, sH, cH);
    return {2 * sH * cH * c, 2 * sH * sH * c + (phi - phi0)};
}

Spherical Polyconic::Inverse(const Vector2& p) const noexcept {
    // g = t q - 2d, g' = q (1 + t^2) - 2 t d + 2; E = atan2(x t, 1 - d t), sin phi = t / sqrt(1 + t^2).
    const double x = p.x, Y = p.y + phi0, xx = x * x;
    const auto step = [Y, xx](double phi, double t) {
        const double d = Y - phi, q = xx + d * d;
        return (t * q - 2 * d) / (q * (1 + t * t) - 2 * t * d + 2);
    };
    const auto longitude = [x, Y](double phi, double t) {
        // Within 1e-150 of the equator E / sin phi is x / (1 - d t) to the last bit, x itself.
        if (std::fabs(t) < 1e-150) return x;
        return lum::Atan2(x * t, 1 - (Y - phi) * t).ToScalar() * lum::Sqrt(1 + t * t) / t;
    };
    Spherical out = kit::kNoPoint;
    if (TangentNewton(Y, step, longitude, out)) return out;
    const auto arc = [](double phi, double, double, double& m, double& dm, double& w, double& e2sc) {
        m = phi;
        dm = 1;
        w = 1;
        e2sc = 0;
    };
    return PolyconicInverse(p.x, p.y + phi0, arc, [this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p);
}

EllipsoidalPolyconic::EllipsoidalPolyconic(const kit::Inputs& in)
    : arcs(std::make_shared<const RectifyingLatitude>(in.datum.GetModuli())), e(in.datum.GetModuli().GetK()),
      ba(in.datum.GetModuli().GetKPrime()), M0(0), arcScale(arcs->QuarterMeridian() / kHalfPi) {
    M0 = Arc(in.parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree);
}

Spherical EllipsoidalPolyconic::Inverse(const Vector2& p) const noexcept {
    // From t alone: cos^2 phi = 1 / (1 + t^2), w = sqrt(e^2 cos^2 phi + (b/a)^2); g = t q - 2d / w,
    // g' = q (1 + t^2) - 2 t d m' + 2 m' / w - 2 d e^2 sin phi cos phi / w^3 with m' = (b/a)^2 / w^3.
    const double x = p.x, Y = p.y + M0, xx = x * x, ee = e * e, bb = ba * ba;
    const auto step = [this, Y, xx, ee, bb](double phi, double t) {
        const double cc = 1 / (1 + t * t), iw = 1 / lum::Sqrt(ee * cc + bb), iw3 = iw * iw * iw;
        const double d = Y - Arc(phi), q = xx + d * d, dm = bb * iw3;
        return (t * q - 2 * d * iw) / (q * (1 + t * t) - 2 * t * d * dm + 2 * dm * iw - 2 * d * ee * t * cc * iw3);
    };
    const auto longitude = [this, x, Y, ee, bb](double phi, double t) {
        if (std::fabs(t) < 1e-150) return x;  // as on the sphere
        const double tw = t * lum::Sqrt(ee / (1 + t * t) + bb);
        return lum::Atan2(x * tw, 1 - (Y - Arc(phi)) * tw).ToScalar() * lum::Sqrt(1 + t * t) / t;
    };
    Spherical out = kit::kNoPoint;
    if (TangentNewton(Y, step, longitude, out)) return out;
    const auto arc = [this](double phi, double s, double c, double& m, double& dm, double& w, double& e2sc) {
        w = lum::Sqrt((e * c) * (e * c) + ba * ba);
        m = Arc(phi);
        dm = ba * ba / (w * w * w);
        e2sc = e * e * s * c;
    };
    return PolyconicInverse(p.x, p.y + M0, arc, [this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p);
}

Vector2 EllipsoidalPolyconic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    // Below 1e-150 as the sphere's (1/N is 1 at the equator).
    if (std::fabs(phi) < 1e-150) return {lambda, phi * (lambda * lambda * 0.5) + (Arc(phi) - M0)};
    double sp, cp;
    lum::SinCos(phi, sp, cp);
    // 1 / N = sqrt(1 - e^2 sin^2 phi), taken as sqrt((e cos phi)^2 + (b/a)^2) without the cancellation.
    const double R = PolyconicCotangent(phi, sp, cp) / lum::Sqrt((e * cp) * (e * cp) + ba * ba);
    double sH, cH;  // of E/2, as on the sphere
    lum::SinCos(sp * lambda * 0.5, sH, cH);
    return {2 * sH * cH * R, 2 * sH * sH * R + (Arc(phi) - M0)};
}

RectangularPolyconic::RectangularPolyconic(const kit::Inputs& in)
    : phi0(in.parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree),
      s(lum::Sin(std::fabs(in.parameters.Latitude(kStandardParallel)) * kRadiansPerDegree)), invS(1 / s) {}

Vector2 RectangularPolyconic::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double A = s != 0 ? lum::Tan(lambda * 0.5 * s) * invS : lambda * 0.5;
    // With t = A sin phi, E = 2 atan t has sin E = 2t / (1 + t^2) and 1 - cos E = 2t^2 / (1 + t^2),
    // so x = R sin E and the arc's rise R (1 - cos E), R = cot phi, are 2 A cos phi / (1 + t^2)
    // and t times that: no cotangent to overflow at the equator, and no 1 - cos E, which rounded
    // to 0 within 1e-8 rad of it and lost the rise (1e-7 degrees north at 180: 7e-11 rad).
    double sPhi, cPhi;
    lum::SinCos(phi, sPhi, cPhi);
    if (std::fabs(phi) == kHalfPi) cPhi = 0;  // the pole is a point
    const double t = sPhi * A, x = 2 * A * cPhi / (1 + t * t);
    return {x, x * t + (phi - phi0)};
}

GlobeGores::GlobeGores(const kit::Inputs& in)
    : arcs(std::make_shared<const RectifyingLatitude>(in.datum.GetModuli())), k(in.parameters.Real(kWarpage)), invK(1 / k) {}

Vector2 GlobeGores::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double M = arcs->MeridianArc(phi);
    if (std::fabs(phi) < kGoreSeriesBand) {
        const double lk = lambda * invK;
        return {lambda - ((lk * lk + 1) * lambda / 6 + lambda / 3) * phi * phi, (lambda / 2) * lk * phi + M};
    }
    if (kHalfPi - phi < kGoreSeriesBand || phi + kHalfPi < kGoreSeriesBand) {
        const bool north = kHalfPi - phi < kGoreSeriesBand;
        const double d = north ? phi - kHalfPi : phi + kHalfPi;
        const double d3 = d * d * d;
        double S, C;
        lum::SinCos(lambda * invK, S, C);
        const double y = ((lambda / 2) * S - k * (1 - C) / 3) * d3 + M - k * (1 - C) * d;
        const double x = north ? ((lambda / 2) * C - k * S / 3) * d3 - k * S * d : (k * S / 3 - (lambda / 2) * C) * d3 + k * S * d;
        return {x, y};
    }
    const double R = k / lum::Tan(phi);
    double sH, cH;  // of E/2, as for the polyconic
    lum::SinCos(lum::Sin(phi) * lambda * invK * 0.5, sH, cH);
    return {2 * sH * cH * R, 2 * sH * sH * R + M};
}

}  // namespace PseudoconicFamily
