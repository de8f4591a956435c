// Geodesics on the ellipsoid of revolution (semimajor axis 1): one line, sampled by distance,
// by cycle and by its crossings with meridians and parallels.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "numerics/geodesy/MathRange.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <cstdint>

namespace geodesy_detail {

namespace {

using lum::kPi;
using lum::kHalfPi;
constexpr double kEps = 0x1p-52;

double Sign(double x) { return x < 0 ? -1.0 : 1.0; }  // 0 counts as positive

// The arc δ ∈ [0, π] from a vertex of parametric latitude B to the point of parametric latitude
// β̂ on the same great circle, given p = B - β̂ and q = B + β̂ (both in [0, 2B]): from
// cos δ = sin β̂ / sin B, written with half angles so that it keeps its digits next to the vertex,
// where δ changes as the square root of p.
double ArcFromVertex(double p, double q) {
    return 2 * num::Atan2(num::Sqrt(num::Cos(q / 2) * num::Sin(p / 2)), num::Sqrt(num::Sin(q / 2) * num::Cos(p / 2)));
}

// s - q b exactly (q = s / b rounded), by Dekker's exact product; divided by b.
double QuotientResidual(double s, double b, double q) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double qc = kSplit * q, qh = qc - (qc - q), ql = q - qh;
    const double bc = kSplit * b, bh = bc - (bc - b), bl = b - bh;
    const double p = q * b;
    const double e = ((qh * bh - p) + qh * bl + ql * bh) + ql * bl;
    return ((s - p) - e) / b;
}

}  // namespace

// ---- GeodesicLine -------------------------------------------------------------------------

void GeodesicLine::Init(const GeodesicBase& start, double sinAlpha1, double cosAlpha1, bool unrolled) {
    const GeodesicEllipsoid& g = start.ellipsoid;
    b = g.b;
    f = g.f;
    const double sb1 = start.sinBeta0, cb1 = start.cosBeta0;
    // Clairaut: the azimuth at the node, and the start's arc and auxiliary longitude from it.
    sinAlpha0 = sinAlpha1 * cb1;
    cosAlpha0 = Hypot(cosAlpha1, sinAlpha1 * sb1);
    sense = Sign(sinAlpha0);
    sinSigma1 = sb1;
    // A start on the equator heading due east or west is at the node itself.
    cosSigma1 = sb1 != 0 || cosAlpha1 != 0 ? cb1 * cosAlpha1 : 1;
    Normalize(sinSigma1, cosSigma1);
    sinOmega1 = sinAlpha0 * sinSigma1;
    cosOmega1 = cosSigma1;
    if (unrolled) {
        sigma1 = num::Atan2(sinSigma1, cosSigma1);
        omega1 = num::Atan2(sense * sinOmega1, cosOmega1);
    }
    integrals.Set(g, cosAlpha0, LineIntegrals::kDistance | LineIntegrals::kReverse | LineIntegrals::kLongitude);
    const LineIntegrals& in = integrals;
    b11 = SineSeries(in.c1, in.terms, sinSigma1, cosSigma1);
    double sb, cb;
    num::SinCos(b11, sb, cb);
    sinTau1 = sinSigma1 * cb + cosSigma1 * sb;
    cosTau1 = cosSigma1 * cb - sinSigma1 * sb;
    a3c = -f * sinAlpha0 * in.a3;
    b31 = SineSeries(in.c3, in.terms, sinSigma1, cosSigma1);
}

void GeodesicLine::Arc(double sigma12, double sigma12Low, double& sinSigma2, double& cosSigma2) const {
    double s, c;
    SinCosTurns(sigma12, sigma12Low, s, c);
    sinSigma2 = sinSigma1 * c + cosSigma1 * s;
    cosSigma2 = cosSigma1 * c - sinSigma1 * s;
}

double GeodesicLine::ArcAtDistance(double s12, double* lo) const {
    const LineIntegrals& in = integrals;
    // τ12 = s12 / (b a1) as q + r: q = s12 / b rounded, the rest small.
    const double q = s12 / b;
    const double r = (std::fabs(q) < 0x1p40 ? QuotientResidual(s12, b, q) : 0) - q * (in.a1m1 / in.a1);
    if (!in.sampled) {
        double s, c;
        SinCosTurns(q, r, s, c);
        const double sinTau2 = sinTau1 * c + cosTau1 * s, cosTau2 = cosTau1 * c - sinTau1 * s;
        // σ2 = τ2 + B1'(τ2) and τ2 = σ1 + B1(σ1) + τ12.
        const double rest = r + (b11 + SineSeries(in.c1p, in.terms, sinTau2, cosTau2));
        if (lo == nullptr) return q + rest;
        const double sigma12 = q + rest;
        *lo = rest - (sigma12 - q);
        return sigma12;
    }
    const double tau12 = q + r;
    const double sigma1Here = num::Atan2(sinSigma1, cosSigma1);
    const double tau2 = sigma1Here + b11 + tau12;
    double s, c;
    SinCosTurns(tau2, s, c);
    if (lo != nullptr) *lo = 0;
    return in.SigmaFromTau(tau2, s, c) - sigma1Here;
}

double GeodesicLine::DistanceAtArc(double sigma12) const {
    double s2, c2;
    Arc(sigma12, 0, s2, c2);
    const LineIntegrals& in = integrals;
    const double x = sigma12 + (SineSeries(in.c1, in.terms, s2, c2) - b11);
    return b * (x + in.a1m1 * x);
}

double GeodesicLine::Longitude(double sigma12, double s2, double c2, bool unrolled) const {
    // ω12 from the difference formula keeps full precision for short arcs; the unrolled
    // estimate only decides the whole turns.
    const double sinOmega2 = sinAlpha0 * s2, cosOmega2 = c2;
    double omega12 = num::Atan2(sinOmega2 * cosOmega1 - cosOmega2 * sinOmega1, cosOmega2 * cosOmega1 + sinOmega2 * sinOmega1);
    if (unrolled) {
        const double coarse = sense * (sigma12 - (num::Atan2(s2, c2) - sigma1) + (num::Atan2(sense * sinOmega2, cosOmega2) - omega1));
        omega12 += 2 * kPi * std::nearbyint((coarse - omega12) / (2 * kPi));
    }
    const LineIntegrals& in = integrals;
    return omega12 + a3c * (sigma12 + (SineSeries(in.c3, in.terms, s2, c2) - b31));
}

void GeodesicLine::PositionAtArc(double sigma12, bool unrolled, double& phi, double& lambda12, double sigma12Low) const {
    double s2, c2;
    Arc(sigma12, sigma12Low, s2, c2);
    const double sinBeta2 = cosAlpha0 * s2;
    double cosBeta2 = Hypot(sinAlpha0, cosAlpha0 * c2);
    if (cosBeta2 == 0) cosBeta2 = kTiny;
    phi = num::Atan2(sinBeta2, b * cosBeta2);
    lambda12 = Longitude(sigma12, s2, c2, unrolled);
}

double GeodesicLine::LongitudeAtArc(double sigma12) const {
    double s2, c2;
    Arc(sigma12, 0, s2, c2);
    return Longitude(sigma12, s2, c2, true);
}

double GeodesicLine::ArcAtLongitude(double lambda12) const {
    // In ω the longitude λ = ω - f sin α0 I3(σ) has the slope dλ/dω = 1 - f g3(σ) cos² β, between
    // 1 - f and 1: Newton in ω converges at once from ω = λ. σ follows from ω on the auxiliary
    // sphere, tan ω = |sin α0| tan σ, within the same half turn.
    const double absSinAlpha0 = std::fabs(sinAlpha0);
    double omega12 = lambda12, sigma12 = kNaN;
    for (int i = 0; i < 30; ++i) {
        const double omega2 = omega1 + sense * omega12;
        const double m = std::nearbyint(omega2 / kPi);
        double sw, cw;
        num::SinCos(omega2 - m * kPi, sw, cw);
        sigma12 = m * kPi + num::Atan2(sw, absSinAlpha0 * cw) - sigma1;
        double s2, c2;
        Arc(sigma12, 0, s2, c2);
        const double residual = Longitude(sigma12, s2, c2, true) - lambda12;
        const double k2s2 = integrals.k2 * s2 * s2;
        const double g3 = (2 - f) / (1 + b * num::Sqrt(1 + k2s2));
        const double cos2Beta = 1 - cosAlpha0 * cosAlpha0 * s2 * s2;
        omega12 -= residual / (1 - f * g3 * cos2Beta);
        if (!(std::fabs(residual) > 2 * kEps * std::max(1.0, std::fabs(lambda12)))) break;
    }
    return sigma12;
}

// ---- Geodesic -----------------------------------------------------------------------------

void Geodesic::LineFor(const GeodesicBase& start, double alpha, bool unrolled, GeodesicLine& line) {
    if (start.atPole) {
        // Away from the pole; cos β0 = kTiny makes this the meridian the longitude rule names.
        line.Init(start, 0, start.phi0 > 0 ? -1 : 1, unrolled);
        return;
    }
    double s, c;
    num::SinCos(alpha, s, c);
    line.Init(start, s, c, unrolled);
}

Spherical Geodesic::Walk(const GeodesicBase& start, const GeodesicLine* line, double alpha, double d) {
    alpha = WrapLongitude(alpha);
    if (d < 0) {
        // A negative distance walks its magnitude forward; only an equatorial line and a pole
        // start take the mirrored azimuth (they depend on the azimuth's sign alone).
        d = -d;
        alpha = -alpha;
    }
    if (d == 0) return {start.phi0, start.lambda0, 0.0};
    if (!start.valid || std::isnan(d) || std::isnan(alpha) || std::isinf(d)) return {kNaN, kNaN, 0.0};
    if (start.phi0 == 0 && std::fabs(alpha) == kHalfPi)
        return {0.0, WrapLongitude(start.lambda0 + Sign(alpha) * d), 0.0};
    double base = start.lambda0;
    if (start.atPole) base = start.phi0 > 0 ? alpha + kPi : alpha;
    GeodesicLine local;
    if (line == nullptr) {
        LineFor(start, alpha, false, local);
        line = &local;
    }
    double phi, lambda12, low;
    const double sigma12 = line->ArcAtDistance(d, &low);
    line->PositionAtArc(sigma12, false, phi, lambda12, low);
    return {phi, WrapLongitude(base + lambda12), 0.0};
}

void Geodesic::SetAzimuth(double alpha, double sinAlpha, double cosAlpha) {
    fAlpha0 = WrapLongitude(alpha);
    if (atPole) {
        fStartLongitude = WrapLongitude(phi0 > 0 ? fAlpha0 + kPi : fAlpha0);
        fVertexSign = phi0 > 0 ? 1 : -1;  // the first vertex is the pole itself
    } else {
        fStartLongitude = lambda0;
        fVertexSign = Sign(cosAlpha);
    }
    if (atPole) LineFor(*this, fAlpha0, true, fLine);
    else fLine.Init(*this, sinAlpha, cosAlpha, true);
    const GeodesicLine& L = fLine;
    fBeta0 = num::Atan2(sinBeta0, cosBeta0);
    // The first vertex ahead: the first arc from the node at or after the start whose sine is
    // the vertex sign.
    const double s1 = L.sigma1;
    double sigmaV;
    if (fVertexSign > 0) sigmaV = s1 <= kHalfPi ? kHalfPi : 5 * kHalfPi;
    else sigmaV = s1 <= -kHalfPi ? -kHalfPi : 3 * kHalfPi;
    fSigmaV = sigmaV - s1;
    const double absSinAlpha0 = std::fabs(L.sinAlpha0);
    fBetaV = fVertexSign * num::Atan2(L.cosAlpha0, absSinAlpha0);
    fPhiV = fVertexSign * num::Atan2(L.cosAlpha0, ellipsoid.b * absSinAlpha0);
    fA0 = L.DistanceAtArc(fSigmaV);
    fLambdaQ = kHalfPi * (L.sense + L.a3c);
    fL0 = L.LongitudeAtArc(fSigmaV);
}

void Geodesic::InitFromAzimuth(double alpha, double cycles) {
    fLength = kNaN;
    double s, c;
    num::SinCos(WrapLongitude(alpha), s, c);
    SetAzimuth(alpha, s, c);
    fCycles = cycles;
}

void Geodesic::InitBetween(const Spherical& end) {
    fPhi2 = end.latitude;
    fLambda2 = WrapLongitude(end.longitude);
    const InverseSolution solution = SolveInverse(*this, fPhi2, fLambda2);
    SetAzimuth(solution.azimuth, solution.sinAlpha, solution.cosAlpha);
    fLength = solution.distance;
    fBeyondVertex = fLength >= fA0;
    const double B = std::fabs(fBetaV);
    if (B > 0) {
        double sinBeta2, cosBeta2;
        num::SinCos(std::fabs(fPhi2), sinBeta2, cosBeta2);
        const double beta2 = std::copysign(num::Atan2(ellipsoid.b * sinBeta2, cosBeta2), fPhi2);
        const double walk = fBeyondVertex ? (fBetaV - fBeta0) + (fBetaV - beta2) : beta2 - fBeta0;
        fCycles = walk / (4 * fBetaV);
    } else {
        // Along the equator the latitude does not move: a cycle is then a whole turn of arc.
        fCycles = fLine.ArcAtDistance(fLength) / (2 * kPi);
    }
}

double Geodesic::ArcAtCycle(double y) const {
    // A cycle walks the parametric latitude evenly: from β0 to the first vertex, then from vertex
    // to vertex, 4B in all. Equatorial lines (B = 0) walk the arc instead.
    const double B = std::fabs(fBetaV);
    if (!(B > 0)) return 2 * kPi * y;
    const double walk = 4 * B * y;
    const double start = Math::Clamp(-B, fVertexSign * fBeta0, B);  // β0 on the first vertex's side
    const double toVertex = B - start;
    if (walk <= toVertex) {
        const double p = toVertex - walk;
        return fSigmaV - ArcFromVertex(p, 2 * B - p);
    }
    const double rest = walk - toVertex;
    const double j = std::floor(rest / (2 * B));
    const double r = rest - 2 * B * j;
    return fSigmaV + j * kPi + ArcFromVertex(r, 2 * B - r);
}

double Geodesic::DistanceAt(double t) const {
    if (t == 0) return 0;
    if (t == 1) return fLength;
    double y = 0;
    UnitInterval::Scale(UnitInterval(t), fCycles, y);
    return fLine.DistanceAtArc(ArcAtCycle(y));
}

Spherical Geodesic::PointAtCycle(double x) const {
    x = std::fabs(x);
    if (std::isnan(x) || std::isinf(x)) return {kNaN, kNaN, 0.0};
    const double whole = std::trunc(x);
    double phi, lambda12;
    fLine.PositionAtArc(ArcAtCycle(x - whole), false, phi, lambda12);
    return {phi, WrapLongitude(fStartLongitude + lambda12 + 4 * whole * fLambdaQ), 0.0};
}

Spherical Geodesic::PointAtDistance(double d) const { return Walk(*this, &fLine, fAlpha0, d); }

double Geodesic::LatitudeAtLongitude(double lambda, int k) const {
    if (std::isnan(lambda) || fLine.sinAlpha0 == 0) return kNaN;  // a meridian crosses no meridian
    // The crossing whose longitude, counted from the first vertex, lies within half a turn of it.
    const double target = fL0 + WrapLongitude(lambda - 4 * k * fLambdaQ - fStartLongitude - fL0);
    double phi, lambda12;
    fLine.PositionAtArc(fLine.ArcAtLongitude(target), true, phi, lambda12);
    return phi;
}

double Geodesic::LongitudeAtLatitude(double phi, int k) const {
    if (std::isnan(phi)) return kNaN;
    double sp, cp;
    num::SinCos(phi, sp, cp);
    const double e2 = ellipsoid.e2;
    const double x = ellipsoid.b * sp / num::Sqrt(1 - e2 * sp * sp);  // sin β
    const double c = fLine.cosAlpha0;
    if (std::fabs(x) > c) return kNaN;  // beyond the vertex
    if (fLine.sinAlpha0 == 0) return fStartLongitude;
    // The two crossings next to the first vertex lie δ before and after it.
    const double xs = fVertexSign * x;
    const double delta = num::Atan2(num::Sqrt((c - xs) * (c + xs)), xs);
    const double lambdaPrime = fLine.LongitudeAtArc(fSigmaV + delta) - fL0;
    const double before = fL0 - lambdaPrime, after = fL0 + lambdaPrime;
    const bool odd = (k & 1) != 0;
    const int m = odd ? (k > 0 ? k - 1 : k + 1) : k;
    const double sense = fLine.sense;
    const bool beforeAhead = Sign(before) == sense, afterAhead = Sign(after) == sense;
    double chosen;
    if (beforeAhead && afterAhead) {
        const bool beforeSmaller = std::fabs(before) < std::fabs(after);
        chosen = (beforeSmaller != odd) ? before : after;
    } else if (afterAhead) {
        chosen = odd ? before : after;
    } else if (beforeAhead) {
        chosen = odd ? after : before;
    } else {
        chosen = lambdaPrime;
    }
    return WrapLongitude(chosen + 2 * m * fLambdaQ + fStartLongitude);
}

double Geodesic::GetMaxLatitude() const {
    double m = Math::MaxIgnoringNaN(phi0, fPhi2);
    if (fBeyondVertex) m = std::max(m, fPhiV);
    return m;
}

double Geodesic::GetMinLatitude() const {
    double m = Math::MinIgnoringNaN(phi0, fPhi2);
    if (fBeyondVertex) m = std::min(m, fPhiV);
    return m;
}

}  // namespace geodesy_detail
