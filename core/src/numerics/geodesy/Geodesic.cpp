// Geodesics on the ellipsoid of revolution (semimajor axis 1), through elliptic integrals.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "runtime/angles/Angle.h"
#include "numerics/ellipsoid/AuxiliaryLatitude.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/geodesy/MathRange.h"
#include "numerics/methods/Elementary.h"
#include "numerics/methods/NumericalMethods.h"

#include <cmath>

namespace geodesy_detail {

namespace {

constexpr double kU = 0x1p-53;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = num::kPi;
// The largest longitude residual (radians) a root of the inverse may leave.
constexpr double kRootResidual = 1e-12;

double Wrap(double a) { return Angle::NormalizeRadians(a); }
double Sign(double x) { return x < 0 ? -1.0 : 1.0; }  // 0 counts as positive

using EllipticIntegrals::Cel;
using EllipticIntegrals::El2;
using EllipticIntegrals::El3;

// S(x): arc length from the vertex to the point with sin β = x on the vertex's side.
double PhiIntegralOf(double x, double c, double scale, double kc, double kc2) {
    if (std::fabs(x) > std::fabs(c)) x = std::copysign(std::fabs(c), x);
    double b;
    if (c == 0) b = (x == 0) ? 0 : std::copysign(kInf, x);
    else b = num::Sqrt(c * c - x * x) / x;
    return scale * El2(std::fabs(b), kc, 1, kc2);
}

// Λ(x), x = |tan β|: longitude change from the vertex to the point, signed by the sense σ.
// q, when given, is cos² β - s² known without cancellation (at the start: (cos β0 cos α0)²).
double LambdaIntegralOf(double x, double e2, double c, double s, double kc, double k2, double sigma,
                        double knownQ = std::numeric_limits<double>::quiet_NaN()) {
    if (c == 1) return num::kHalfPi;
    const double r = c * c / (s * s);
    double f = num::Sqrt(r * e2 / k2), w = k2 / r;
    if (r == k2) f = num::Sqrt(e2), w = 1;
    // cos² β - s²; below 45° written so that a tiny x (next to the equator) is not lost against 1.
    const double x2 = x * x;
    double q = x2 < 1 ? (1 - s * s) - x2 / (1 + x2) : 1 / (1 + x2) - s * s;
    if (!std::isnan(knownQ)) q = knownQ;
    if (!(q > 0)) q = 0;
    const double sq = num::Sqrt(q);
    const double b = sq / std::fabs(x / num::Sqrt(1 + x2));
    const double p = r + 1;
    // The complete integral only on the equator itself (b infinite): next to it, cos σ rounds to 1
    // while the incomplete integral still differs from the complete one by about x/c.
    const double Pi = std::isinf(b) ? Cel(kc, p, 1, 1) : El3(b, kc, p);
    const double F = El2(b, kc, 1, 1);
    return sigma * f * (Pi + w * (Pi - F));
}

class Residual final : public ScalarFunction {
public:
    explicit Residual(Geodesic& g) : fG(g) {}
    double Evaluate(double alpha) const override { return fG.LambdaResidual(alpha); }

private:
    Geodesic& fG;
};

// target - S(x), offering every evaluation to the arc table.
class PhiRoot final : public ScalarFunction {
public:
    PhiRoot(double target, double c, double scale, double kc, double kc2, ArcTable& table)
        : fTarget(target), fC(c), fScale(scale), fKc(kc), fKc2(kc2), fTable(table) {}
    double Evaluate(double x) const override {
        const double s = PhiIntegralOf(x, fC, fScale, fKc, fKc2);
        fTable.Refine(x, s);
        return fTarget - s;
    }

private:
    double fTarget, fC, fScale, fKc, fKc2;
    ArcTable& fTable;
};

}  // namespace

GeodesicBase::GeodesicBase(const Spherical& point, const Moduli& m)
    : moduli(m), phi0(point.latitude), lambda0(Wrap(point.longitude)), e2(m.GetK() * m.GetK()) {
    beta0 = AuxiliaryLatitude::ScaledTangent(phi0, m);
    num::SinCos(phi0, sinPhi0, cosPhi0);
    num::SinCos(beta0, sinBeta0, cosBeta0);
    invCosPhi0 = 1 / cosPhi0;
    atPole = std::fabs(phi0) == num::kHalfPi;
}

void ArcTable::Reset() {
    arcs.clear();
    sinBeta.clear();
    arcs.reserve(20);
    sinBeta.reserve(20);
}

void ArcTable::Refine(double x, double s) {
    const std::size_t n = arcs.size();
    if (n <= 1 || !(s > arcs[0] && s < arcs[n - 1])) return;
    const std::size_t hi = std::upper_bound(arcs.begin(), arcs.end(), s) - arcs.begin();
    const std::size_t lo = hi - 1;
    const double gap = arcs[hi] - arcs[lo];
    if (!(s > arcs[lo] + gap / 10 && s < arcs[hi] - gap / 10)) return;
    if (!(3 * gap > span / static_cast<double>(n - 1))) return;
    arcs.insert(arcs.begin() + static_cast<std::ptrdiff_t>(hi), s);
    sinBeta.insert(sinBeta.begin() + static_cast<std::ptrdiff_t>(hi), x);
}

double Geodesic::PhiIntegral(double x) const { return PhiIntegralOf(x, fC, fScale, fKc, fKc2); }

double Geodesic::LambdaIntegral(double x) const {
    return LambdaIntegralOf(x, e2, std::fabs(fC), fS, fKc, fK2, fSense);
}

void Geodesic::SetAzimuth(double alpha) {
    fAlpha0 = Wrap(alpha);
    num::SinCos(fAlpha0, fSinAlpha0, fCosAlpha0);
    fSense = Sign(fSinAlpha0);
    if (atPole) {
        // A pole start is a meridian: give it the meridian's integral constants, so that every
        // sampling operation is defined, not only the walk by distance.
        fQ = RectifyingLatitude(moduli).QuarterMeridian();
        fLambdaQ = 0;
        fS = 0;
        fC = std::copysign(1.0, fAlpha0);
        fTowardEquator = Sign(fC) != Sign(sinBeta0);
        fK2 = e2;
        fKc2 = 1 - e2;
        fKc = moduli.GetKPrime();
        fScale = 1;
        fCotStart = 0;
        fA0 = fQ - RectifyingLatitude(moduli).MeridianArc(std::fabs(phi0));
        fL0 = 0;
        return;
    }
    fS = std::fabs(fAlpha0) == kPi ? 0.0 : std::fabs(cosBeta0 * fSinAlpha0);
    fC = std::copysign(std::max(num::Sqrt(1 - fS * fS), std::fabs(sinBeta0)), fCosAlpha0);
    fTowardEquator = Sign(fC) != Sign(sinBeta0);
    const double denominator = 1 - e2 * fS * fS;
    fK2 = e2 * fC * fC / denominator;
    fKc2 = (1 - e2) / denominator;
    fKc = num::Sqrt(fKc2);
    if (sinPhi0 == 0) fCotStart = fC != 0 ? kInf : 0;
    // cos² β0 - s² is (cos β0 cos α0)²: taken so, a start at or next to a vertex keeps its full
    // accuracy (the difference would leave √u of rounding in the arc and longitude to the vertex).
    else fCotStart = std::fabs(cosBeta0 * fCosAlpha0 / sinBeta0);
    fScale = num::Sqrt(denominator);
    fQ = fScale * Cel(fKc, 1, 1, fKc2);
    const double aStar = fScale * El2(fCotStart, fKc, 1, fKc2);
    fA0 = fTowardEquator ? 2 * fQ - aStar : aStar;
    if (fS == 0) {
        fLambdaQ = fSense * num::kHalfPi;
    } else {
        const double rho = (fC / fS) * (fC / fS);
        double f = num::Sqrt(rho * e2 / fK2), w = fK2 / rho;
        if (rho == fK2) f = num::Sqrt(e2), w = 1;
        const double PiC = Cel(fKc, rho + 1, 1, 1);
        const double K = Cel(fKc, 1, 1, 1);
        fLambdaQ = fSense * f * (PiC + w * (PiC - K));
    }
    const double q0 = (cosBeta0 * fCosAlpha0) * (cosBeta0 * fCosAlpha0);
    const double lStar = LambdaIntegralOf(std::fabs(sinBeta0 / cosBeta0), e2, std::fabs(fC), fS, fKc, fK2, fSense, q0);
    fL0 = fTowardEquator ? 2 * fLambdaQ - lStar : lStar;
}

void Geodesic::SeedArcTable() {
    fTable.Reset();
    fTable.arcs = {0.0, PhiIntegral(fC / 2), fQ};
    fTable.sinBeta = {fC, fC / 2, 0.0};
    fTable.span = std::fabs(fTable.arcs.front() - fTable.arcs.back());
}

void Geodesic::SetVertex() {
    fBetaV = fS == 0 ? std::copysign(num::kHalfPi, fC) : num::Atan(fC / fS);
    fPhiV = num::Atan(fC / (fS * moduli.GetKPrime()));
}

void Geodesic::InitFromAzimuth(double alpha, double cycles) {
    fLength = kNaN;
    SetAzimuth(alpha);
    SeedArcTable();
    SetVertex();
    fCycles = cycles;
    fH = std::fabs((fBetaV - beta0) / (4 * fBetaV));
}

void Geodesic::InitBetween(const Spherical& end) {
    fPhi2 = end.latitude;
    fLambda2 = Wrap(end.longitude);
    SolveInverse();
    SeedArcTable();
    SetVertex();
    const double beta2 = AuxiliaryLatitude::ScaledTangent(fPhi2, moduli);
    fBeyondVertex = fLength >= fA0;
    const double walk = fBeyondVertex ? (fBetaV - beta0) + (fBetaV - beta2) : beta2 - beta0;
    fCycles = walk / (4 * fBetaV);
    fH = std::fabs((fBetaV - beta0) / (4 * fBetaV));
}

double Geodesic::LambdaResidual(double alpha) {
    SetAzimuth(alpha);
    double x2 = fSinBeta2;
    if (std::fabs(x2) > std::fabs(fC)) x2 = std::copysign(std::fabs(fC), x2);
    const double y2 = std::max(fCosBeta2, fS);
    double lambda2 = LambdaIntegral(std::fabs(x2) / y2);
    if (Sign(x2) != Sign(fC)) lambda2 = 2 * fLambdaQ - lambda2;
    return fBranch * lambda2 + fL0 - fDelta;
}

void Geodesic::SolveInverse() {
    const double dl = fLambda2 - lambda0;
    double sp2, cp2, sd, cd;
    num::SinCos(fPhi2, sp2, cp2);
    num::SinCos(dl, sd, cd);
    fDelta = Wrap(dl);
    const double beta2 = AuxiliaryLatitude::ScaledTangent(fPhi2, moduli);
    num::SinCos(beta2, fSinBeta2, fCosBeta2);

    if (fDelta == 0 && fPhi2 == phi0) {  // coincident ends
        SetAzimuth(0);
        fLength = 0;
        return;
    }
    const double kp = moduli.GetKPrime();
    // Meridional lines (an end at a pole, or both ends on one meridian or on opposite ones) are
    // meridian arcs; the elliptic solution degenerates there.
    const RectifyingLatitude rect(moduli);
    const bool endAtPole = std::fabs(fPhi2) == num::kHalfPi;
    if (atPole || endAtPole || fDelta == 0 || std::fabs(fDelta) == kPi) {
        const double q = rect.QuarterMeridian();
        const double m0 = rect.MeridianArc(phi0), m2 = rect.MeridianArc(fPhi2);
        if (atPole) {
            // The line leaves the pole down meridian α + π (north) or α (south).
            SetAzimuth(phi0 > 0 ? Wrap(fLambda2 - kPi) : fLambda2);
            fLength = std::fabs(m0 - m2);
            return;
        }
        if (endAtPole || fDelta == 0) {
            SetAzimuth(m2 >= m0 ? 0.0 : kPi);
            fLength = std::fabs(m2 - m0);
            return;
        }
        const double north = 2 * q - m0 - m2, south = 2 * q + m0 + m2;
        if (std::min(north, south) <= kp * kPi) {  // over a pole, not across the equator
            SetAzimuth(north <= south ? 0.0 : kPi);
            fLength = std::min(north, south);
            return;
        }
    }
    if (phi0 == 0 && fPhi2 == 0 && std::fabs(fDelta) <= kp * kPi) {
        // Along the equator, the shortest line up to (1 - f)·π.
        SetAzimuth(std::copysign(num::kHalfPi, fDelta));
        fLength = std::fabs(fDelta);
        return;
    }
    const double alphaStar = num::Atan2(sd * cp2, cosPhi0 * sp2 - sinPhi0 * cp2 * cd);
    const double back = num::Atan2(-cosPhi0 * sd, cp2 * sinPhi0 - cosPhi0 * sp2 * cd);
    fBranch = ((num::Cos(alphaStar) >= 0) == (num::Cos(back) >= 0)) ? 1 : -1;

    double ratio = fCosBeta2 / cosBeta0;
    if (std::isnan(ratio)) ratio = 1;
    const double m = num::Asin(std::min(1.0, ratio));
    double lo = 0, hi = m;
    if (num::Cos(alphaStar) < 0) lo = kPi - m, hi = kPi;
    lo = std::copysign(lo, alphaStar);
    hi = std::copysign(hi, alphaStar);
    const double w = Math::ClampToRange(lo, alphaStar, hi);
    const Residual residual(*this);
    double alpha = kNaN;
    const double e = moduli.GetK();
    if (std::fabs(fDelta) >= kPi - e) {
        // Near the antipode several azimuths bring a line to the end's longitude, so a root search
        // over a whole half of the azimuths may miss them all or close in on a jump of the residual.
        alpha = NearAntipodalAzimuth(m);
    } else if (!std::isnan(w + lo + hi)) {
        const double up = Math::ClampToRange(lo, w + 0.1, hi);
        const double down = Math::ClampToRange(lo, w - 0.1, hi);
        const double G = residual.Evaluate(up);
        const double F = residual.Evaluate(down);
        if (G * F < 0) alpha = AcceptedRoot(NumericalMethods::FindRoot(down, w, up, 10 * kU, residual, F, G));
        if (std::isnan(alpha)) {
            if (!SolveInverseByShooting()) {
                fLength = kNaN;
                SetAzimuth(kNaN);
            }
            return;
        }
    }
    if (std::isnan(alpha)) {
        fLength = kNaN;
        SetAzimuth(kNaN);
        return;
    }
    SetAzimuth(alpha);  // leave the constants of the solution in place
    fLength = SolutionLength();
}

double Geodesic::SolutionLength() const {
    double n2 = PhiIntegralOf(fSinBeta2, std::fabs(fC), fScale, fKc, fKc2);
    if (Sign(fSinBeta2) != Sign(fC)) n2 = 2 * fQ - n2;
    return std::fabs(fDelta) > std::fabs(fL0) ? fA0 + n2 : fA0 - n2;
}

double Geodesic::AcceptedRoot(double alpha) {
    // A root search without a sign change, or one that closed in on a jump of the residual,
    // ends where the residual is least but not 0: that is no solution.
    if (std::isnan(alpha)) return alpha;
    const double r = LambdaResidual(alpha);
    return std::fabs(r) <= kRootResidual ? alpha : kNaN;
}

double Geodesic::NearAntipodalAzimuth(double m) {
    // The western half first, then the eastern, each only within the azimuths whose lines reach
    // the end's latitude (outside them the clamped residual only looks as if it had roots). Each
    // stretch is sampled so that neighbouring roots are not missed; every true root is a geodesic
    // to the end, and the shortest of them is the solution (the first found of equal ones).
    constexpr int kSamples = 32;
    const Residual residual(*this);
    double best = kInf, alpha = kNaN;
    const auto consider = [&](double candidate) {
        if (std::isnan(candidate)) return;
        SetAzimuth(candidate);
        const double length = SolutionLength();
        if (length < best) best = length, alpha = candidate;
    };
    for (const double half : {-1.0, 1.0}) {
        for (const double from : {0.0, kPi - m}) {
            const double to = from == 0 ? m : kPi;
            double a = half * from, fa = residual.Evaluate(a);
            if (fa == 0) consider(AcceptedRoot(a));
            for (int i = 1; i <= kSamples; ++i) {
                const double b = half * (from + (to - from) * i / kSamples), fb = residual.Evaluate(b);
                if (fb == 0) consider(AcceptedRoot(b));
                else if (fa * fb < 0)
                    consider(AcceptedRoot(a < b ? NumericalMethods::FindRoot(a, kNaN, b, 10 * kU, residual, fa, fb)
                                                : NumericalMethods::FindRoot(b, kNaN, a, 10 * kU, residual, fb, fa)));
                a = b, fa = fb;
            }
        }
    }
    return alpha;
}

bool Geodesic::SolveInverseByShooting() {
    // Aim by the spherical distance and azimuth of the miss, until the miss stops shrinking; the
    // answer stands only if it lands on the end to the accuracy of the direct solution.
    const Spherical start(phi0, lambda0, 0.0);
    const double sigmaStar = HaversineDistance(phi0, lambda0, fPhi2, fLambda2);
    const double alphaStar = SphericalAzimuth(phi0, lambda0, fPhi2, fLambda2);
    double d = sigmaStar, alpha = alphaStar;
    double previous = kInf;
    double bestD = kNaN, bestAlpha = kNaN, bestMiss = kInf;
    for (int i = 0; i < 100; ++i) {
        Geodesic probe(start, moduli);
        probe.InitFromAzimuth(alpha, 1);
        const Spherical p = probe.PointAtDistance(d);
        const double miss = HaversineDistance(p.latitude, p.longitude, fPhi2, fLambda2);
        if (miss < bestMiss) bestMiss = miss, bestD = d, bestAlpha = alpha;
        const double dd = sigmaStar - HaversineDistance(phi0, lambda0, p.latitude, p.longitude);
        const double da = alphaStar - SphericalAzimuth(phi0, lambda0, p.latitude, p.longitude);
        const double err = dd * dd + da * da;
        if (err == 0 || !(err < previous)) break;
        previous = err;
        d += dd;
        alpha += da;
    }
    if (!(bestMiss <= 1e-13)) return false;
    SetAzimuth(bestAlpha);
    fLength = bestD;
    return true;
}

Spherical Geodesic::PointAtDistance(double d) const {
    double alpha = fAlpha0;
    if (d < 0) {
        d = -d;
        alpha = -fAlpha0;
    }
    if (d == 0) return {phi0, lambda0, 0.0};
    if (std::isnan(d) || std::isnan(fQ)) return {kNaN, kNaN, 0.0};
    const double P = 2 * fQ;
    if (phi0 == 0 && std::fabs(alpha) == num::kHalfPi) return {0.0, Wrap(lambda0 + Sign(alpha) * d), 0.0};
    if (atPole) {
        bool g = false;
        while (d > P) {
            d -= P;
            g = !g;
        }
        const bool north = phi0 > 0;
        const double lon = ((north && !g) || (!north && g)) ? Wrap(alpha + kPi) : Wrap(alpha);
        const RectifyingLatitude rect(moduli);
        const double mu = (fQ - d) * (g ? -1 : 1) * kPi / (2 * fQ);
        return {Sign(phi0) * rect.Inverse(mu), lon, 0.0};
    }
    const double n = std::floor(d / P);
    const double r = d - n * P;
    double a = fA0 - r;
    const bool past = a < 0;
    a = std::fabs(a);
    const bool beyond = a > fQ;
    if (beyond) a = P - a;

    // Invert S: a start value from the table, then a bracketed search whose ends are known.
    ArcTable& t = fTable;
    double start = kNaN, error = kNaN;
    std::uint64_t lo = 0, hi = 0;
    const std::uint64_t count = t.arcs.size();
    if (!NumericalMethods::InterpolateTable(t.arcs.data(), t.sinBeta.data(), count, std::min<std::uint64_t>(count - 1, 3),
                                            a, start, &error, &lo, &hi) ||
        std::isnan(error))
        return {kNaN, kNaN, 0.0};
    if (hi >= count) hi = count - 1, lo = hi - 1;
    const PhiRoot root(a, fC, fScale, fKc, fKc2, t);
    double xa = t.sinBeta[lo], xb = t.sinBeta[hi], fa = a - t.arcs[lo], fb = a - t.arcs[hi];
    if (xa > xb) std::swap(xa, xb), std::swap(fa, fb);
    double x = fa == 0 ? xa : fb == 0 ? xb : NumericalMethods::FindRoot(xa, start, xb, 64 * kU, root, fa, fb);

    double lambdaPrime = LambdaIntegral(std::fabs(x) / num::Sqrt(1 - x * x));
    if (beyond) lambdaPrime = 2 * fLambdaQ - lambdaPrime;
    if ((static_cast<std::int64_t>(n) & 1) != static_cast<std::int64_t>(beyond)) x = -x;
    const double v = past ? fL0 + lambdaPrime : fL0 - lambdaPrime;
    const double lat = num::Atan(num::Tan(num::Asin(x)) / moduli.GetKPrime());
    return {lat, Wrap(2 * n * fLambdaQ + v + lambda0), 0.0};
}

double Geodesic::CycleToParametricLatitude(double x) const {
    if (std::isnan(x)) return x;
    const double y = x - std::trunc(x);
    double b = beta0 + 4 * fBetaV * y;
    const double bound = std::fabs(fBetaV);
    for (int i = 0; i < 8 && !(b >= -bound && b <= bound); ++i) b = b > bound ? 2 * bound - b : -2 * bound - b;
    return b;
}

double Geodesic::DistanceAt(double t) const {
    if (t == 0) return 0;
    if (t == 1) return fLength;
    double y = 0;
    UnitInterval::Scale(UnitInterval(t), fCycles, y);
    const double beta = CycleToParametricLatitude(y);
    const double sb = num::Sin(beta);
    double s = PhiIntegral(sb);
    // A point on the far side of the equator from the first vertex lies more than Q from it.
    if (Sign(sb) != Sign(fC) && sb != 0) s = 2 * fQ - s;
    if (y < fH) return fA0 - s;
    // Past the second vertex (2Q beyond the first) the arc keeps growing, to 4Q at the cycle's end.
    return y > fH + 0.5 ? fA0 + 4 * fQ - s : fA0 + s;
}

Spherical Geodesic::PointAtCycle(double x) const {
    x = std::fabs(x);
    const double whole = std::trunc(x);
    const double y = x - whole;
    const double beta = CycleToParametricLatitude(x);
    const double tb = num::Tan(beta);
    const double lat = num::Atan(tb / moduli.GetKPrime());
    double lp = LambdaIntegral(std::fabs(tb));
    if (Sign(tb) != Sign(fC)) lp = 2 * fLambdaQ - lp;
    double v;
    if (y > fH + 0.5) {
        // Past the second vertex: continue from its longitude L0 + 2Λq, so that the cycle ends at
        // 4Λq and the next one joins on.
        double after = LambdaIntegral(std::fabs(tb));
        if (Sign(tb) == Sign(fC)) after = 2 * fLambdaQ - after;
        v = fL0 + 2 * fLambdaQ + after;
    } else {
        v = y > fH ? fL0 + lp : fL0 - lp;
    }
    return {lat, Wrap(4 * whole * fLambdaQ + v + lambda0), 0.0};
}

double Geodesic::LatitudeAtLongitude(double lambda, int k) const {
    if (fSinAlpha0 == 0) return kNaN;
    const double lp = lambda - 4 * k * fLambdaQ;
    double sd, cd;
    num::SinCos(lp - lambda0, sd, cd);
    double phi = num::Atan((sd * fCosAlpha0 / fSinAlpha0 + cd * sinPhi0) / cosPhi0);
    const double kp = moduli.GetKPrime();
    const double phiVPlus = num::Atan(num::Tan(num::Acos(fS)) / kp);
    phi = std::fabs(Math::Clamp(-phiVPlus, phi, phiVPlus));
    double o = Wrap(lp - (fL0 + lambda0));
    if (fC < 0) o += 2 * fLambdaQ;
    const double p = std::fabs(2 * fLambdaQ);
    double j = std::floor(o / p);
    o -= j * p;
    if (!Math::IsBetween(-fLambdaQ, o, fLambdaQ)) {
        o -= std::copysign(1.0, o) * p;
        j += 1;
    }
    const double target = std::fabs(o);
    const double sign = (static_cast<std::int64_t>(j) & 1) ? -1 : 1;
    double G = kInf;
    for (int i = 0; i < 100; ++i) {
        double sp, cp;
        num::SinCos(phi, sp, cp);
        const double W = 1 - e2 * sp * sp;
        double q = cp * cp / W - fS * fS;
        if (!(q > 0)) q = 0;
        const double beta = num::Atan(kp * num::Tan(phi));
        const double L = LambdaIntegralOf(std::fabs(num::Sin(beta)) / num::Cos(beta), e2, std::fabs(fC), fS, fKc, fK2, 1);
        double step = (L - target) * W * cp * num::Sqrt(q) / ((1 - e2) * fS);
        if (G * G + phi == phi) {
            phi += step;
            break;
        }
        if (std::isnan(step)) break;
        if (std::fabs(step) >= std::fabs(G) && (std::fabs(step) > num::kHalfPi || Sign(step) != Sign(G))) break;
        for (int h = 0; h < 60 && !Math::IsBetween(-phiVPlus, phi + step, phiVPlus); ++h) step /= 2;
        phi += step;
        G = step;
    }
    return sign * phi;
}

double Geodesic::LongitudeAtLatitude(double phi, int k) const {
    double sp, cp;
    num::SinCos(phi, sp, cp);
    const double root = num::Sqrt(1 - e2 * sp * sp);
    const double x = moduli.GetKPrime() * sp / root;
    if (std::fabs(x) > std::fabs(fC)) return kNaN;
    if (fSinAlpha0 == 0) return lambda0;
    double lp = LambdaIntegral(std::fabs(x) * root / cp);
    if (Sign(x) != Sign(fC)) lp = std::copysign(1.0, lp) * (2 * std::fabs(fLambdaQ) - std::fabs(lp));
    const double before = fL0 - lp, after = fL0 + lp;
    const bool odd = (k & 1) != 0;
    const int m = odd ? (k > 0 ? k - 1 : k + 1) : k;
    const bool beforeAhead = Sign(before) == fSense, afterAhead = Sign(after) == fSense;
    double chosen;
    if (beforeAhead && afterAhead) {
        const bool beforeSmaller = std::fabs(before) < std::fabs(after);
        chosen = (beforeSmaller != odd) ? before : after;
    } else if (afterAhead) {
        chosen = odd ? before : after;
    } else if (beforeAhead) {
        chosen = odd ? after : before;
    } else {
        chosen = lp;
    }
    return Wrap(chosen + 2 * m * fLambdaQ + lambda0);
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
