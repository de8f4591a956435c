// The inverse problem on the ellipsoid: the shortest geodesic between two points.
//
// The ends are first brought into a canonical arrangement (the start at least as far from the
// equator as the end and south of it, the end east of it), which every symmetry of the ellipsoid
// maps back. Meridians and equatorial lines up to the antipodal limit are solved in closed form.
// Otherwise the initial azimuth α1 in [0, π] is found by Newton's method on the longitude reached
// at the end's parametric latitude, which increases with α1 from 0 (the meridian north) to π (the
// meridian south over the nearer pole): that order makes the root unique and lets a bracket of it
// catch every Newton step that strays. The start value comes from the auxiliary sphere, or next to
// the antipode from the astroid that bounds the region where many geodesics meet.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace geodesy_detail {

namespace {

using lum::kPi;
constexpr double kEps = 0x1p-52;           // spacing of doubles at 1
constexpr double kTolerance1 = 200 * kEps;
constexpr double kTolerance2 = 0x1p-26;    // √kEps
constexpr double kBracketTolerance = kEps * kTolerance2;
constexpr double kCutMargin = 1000 * kTolerance2;
constexpr int kNewtonSteps = 20;
constexpr int kMaxSteps = kNewtonSteps + 53 + 10;  // Newton, then bisection to the last bit

struct Point {
    double sinBeta, cosBeta;
    double dn;  // √(1 + e'² sin² β)
};

// The parametric latitude of φ as (sin β, cos β), symmetric in the sign of φ; cos β ≥ kTiny.
void ParametricLatitude(double phi, double b, double& sinBeta, double& cosBeta) {
    double s, c;
    num::SinCos(std::fabs(phi), s, c);
    s *= b;
    Normalize(s, c);
    sinBeta = phi < 0 ? -s : s;
    cosBeta = std::max(c, kTiny);
}

// The non-negative root μ of μ⁴ + 2μ³ + (1 - x² - y²)μ² - 2y²μ - y² = 0: the point (x, y) seen
// from the astroid x²/(1 + μ)² + y²/μ² = 1 (x, y scaled so that its cusps are at ±1).
double AstroidRoot(double x, double y) {
    const double p = x * x, q = y * y, r = (p + q - 1) / 6;
    if (q == 0 && r <= 0) return 0;  // on the cut between the cusps
    const double S = p * q / 4, r2 = r * r, r3 = r * r2;
    const double disc = S * (S + 2 * r3);
    double u = r;
    if (disc >= 0) {
        double T3 = S + r3;
        T3 += T3 < 0 ? -num::Sqrt(disc) : num::Sqrt(disc);  // no cancellation
        const double T = std::cbrt(T3);
        u += T + (T != 0 ? r2 / T : 0);
    } else {
        const double angle = num::Atan2(num::Sqrt(-disc), -(S + r3));
        u += 2 * r * num::Cos(angle / 3);
    }
    const double v = num::Sqrt(u * u + q);
    const double uv = u < 0 ? q / (v - u) : u + v;
    const double w = (uv - q) / (2 * v);
    return uv / (num::Sqrt(uv + w * w) + w);
}

// The state of the geodesic of one trial azimuth.
struct Trial {
    double sinAlpha2, cosAlpha2;
    double sinSigma1, cosSigma1, sinSigma2, cosSigma2, sigma12;
    double sinAlpha0, cosAlpha0;
    LineIntegrals integrals;
};

class InverseSolver {
public:
    InverseSolver(const GeodesicEllipsoid& g, const Point& p1, const Point& p2, double lambda12)
        : fG(g), fP1(p1), fP2(p2), fLambda12(lambda12) {
        num::SinCos(lambda12, fSinLambda12, fCosLambda12);
    }

    // Distance and azimuths at both ends of the canonical arrangement.
    void Solve(double& s12, double& sinAlpha1, double& cosAlpha1, double& sinAlpha2, double& cosAlpha2);

private:
    // Distance s12/b and reduced length m12/b between the arcs of a trial (integrals need
    // kDistance and kReduced).
    void Lengths(const Trial& t, double& s12b, double& m12b) const;
    // A start azimuth; for a line so short that the auxiliary sphere with the mean scale solves it
    // to rounding, also its solution (returns σ12 ≥ 0, else -1).
    double Start(double& sinAlpha1, double& cosAlpha1, double& sinAlpha2, double& cosAlpha2, double& dnm) const;
    // Longitude reached at the end's latitude, less the end's longitude; with its derivative by α1
    // when wanted.
    double LongitudeMiss(double sinAlpha1, double cosAlpha1, bool derivative, Trial& t, double& slope) const;

    const GeodesicEllipsoid& fG;
    Point fP1, fP2;
    double fLambda12, fSinLambda12, fCosLambda12;
};

void InverseSolver::Lengths(const Trial& t, double& s12b, double& m12b) const {
    const LineIntegrals& in = t.integrals;
    const double b1 = SineSeries(in.c1, in.terms, t.sinSigma2, t.cosSigma2) -
                      SineSeries(in.c1, in.terms, t.sinSigma1, t.cosSigma1);
    const double x = t.sigma12 + b1;
    s12b = x + in.a1m1 * x;
    const double j12 = (in.a1 - in.a2) * t.sigma12 + SineSeries(in.c12, in.terms, t.sinSigma2, t.cosSigma2) -
                       SineSeries(in.c12, in.terms, t.sinSigma1, t.cosSigma1);
    const double dn1 = num::Sqrt(1 + in.k2 * t.sinSigma1 * t.sinSigma1);
    const double dn2 = num::Sqrt(1 + in.k2 * t.sinSigma2 * t.sinSigma2);
    m12b = dn2 * (t.cosSigma1 * t.sinSigma2) - dn1 * (t.sinSigma1 * t.cosSigma2) - t.cosSigma1 * t.cosSigma2 * j12;
}

double InverseSolver::Start(double& sinAlpha1, double& cosAlpha1, double& sinAlpha2, double& cosAlpha2,
                            double& dnm) const {
    const double sb1 = fP1.sinBeta, cb1 = fP1.cosBeta, sb2 = fP2.sinBeta, cb2 = fP2.cosBeta;
    const double sinBeta12 = sb2 * cb1 - cb2 * sb1;   // sin(β2 - β1)
    const double cosBeta12 = cb2 * cb1 + sb2 * sb1;
    const double sinBeta12a = sb2 * cb1 + cb2 * sb1;  // sin(β2 + β1)
    // Short lines: the auxiliary sphere with longitudes scaled by the mean of dλ/dω.
    const bool shortLine = cosBeta12 >= 0 && sinBeta12 < 0.5 && cb2 * fLambda12 < 0.5;
    double sinOmega12 = fSinLambda12, cosOmega12 = fCosLambda12;
    if (shortLine) {
        const double sbm = sb1 + sb2, cbm = cb1 + cb2;
        const double sinBetaM2 = sbm * sbm / (sbm * sbm + cbm * cbm);
        dnm = num::Sqrt(1 + fG.ep2 * sinBetaM2);
        num::SinCos(fLambda12 / (fG.b * dnm), sinOmega12, cosOmega12);
    }
    sinAlpha1 = cb2 * sinOmega12;
    cosAlpha1 = cosOmega12 >= 0 ? sinBeta12 + cb2 * sb1 * sinOmega12 * sinOmega12 / (1 + cosOmega12)
                                : sinBeta12a - cb2 * sb1 * sinOmega12 * sinOmega12 / (1 - cosOmega12);
    const double sinSigma12 = Hypot(sinAlpha1, cosAlpha1);
    const double cosSigma12 = sb1 * sb2 + cb1 * cb2 * cosOmega12;

    // Below this arc the short-line solution is exact to rounding (its error grows as f σ12³).
    const double shortArc = 0.1 * kTolerance2 / num::Sqrt(std::max(0.001, fG.f) * std::min(1.0, 1 - fG.f / 2) / 2);
    if (shortLine && sinSigma12 < shortArc) {
        sinAlpha2 = cb1 * sinOmega12;
        cosAlpha2 = sinBeta12 - cb1 * sb2 * (cosOmega12 >= 0 ? sinOmega12 * sinOmega12 / (1 + cosOmega12) : 1 - cosOmega12);
        Normalize(sinAlpha2, cosAlpha2);
        Normalize(sinAlpha1, cosAlpha1);
        return num::Atan2(sinSigma12, cosSigma12);
    }
    if (fG.n > 0.1 || cosSigma12 >= 0 || sinSigma12 >= 6 * fG.n * kPi * cb1 * cb1) {
        // Not near the antipode: the spherical azimuth is start enough.
    } else {
        // Near the antipode. In units of the longitude lost over half a turn (f π cos β1 A3) the
        // end lies at (x, y) from the antipode; the geodesics through it touch the astroid.
        LineIntegrals at;
        at.Set(fG, std::fabs(sb1), LineIntegrals::kLongitude);
        const double lambdaScale = fG.f * cb1 * at.a3 * kPi;
        const double betaScale = lambdaScale * cb1;
        const double x = num::Atan2(-fSinLambda12, -fCosLambda12) / lambdaScale;  // (λ12 - π) scaled
        const double y = sinBeta12a / betaScale;
        if (y > -kTolerance1 && x > -1 - kCutMargin) {
            // On the cut between the cusps: the line passes next to the pole.
            sinAlpha1 = std::min(1.0, -x);
            cosAlpha1 = -num::Sqrt(1 - sinAlpha1 * sinAlpha1);
        } else {
            // μ gives the geodesic's longitude deficit, and with it ω12 for the spherical azimuth.
            const double mu = AstroidRoot(x, y);
            const double omega12a = lambdaScale * (-x * mu / (1 + mu));
            double s, c;
            num::SinCos(omega12a, s, c);
            sinOmega12 = s;
            cosOmega12 = -c;
            sinAlpha1 = cb2 * sinOmega12;
            cosAlpha1 = sinBeta12a - cb2 * sb1 * sinOmega12 * sinOmega12 / (1 - cosOmega12);
        }
    }
    if (sinAlpha1 > 0) {
        Normalize(sinAlpha1, cosAlpha1);
    } else {
        sinAlpha1 = 1;
        cosAlpha1 = 0;
    }
    return -1;
}

double InverseSolver::LongitudeMiss(double sinAlpha1, double cosAlpha1, bool derivative, Trial& t,
                                    double& slope) const {
    const double sb1 = fP1.sinBeta, cb1 = fP1.cosBeta, sb2 = fP2.sinBeta, cb2 = fP2.cosBeta;
    if (sb1 == 0 && cosAlpha1 == 0) cosAlpha1 = -kTiny;  // a line along the equator has no node
    t.sinAlpha0 = sinAlpha1 * cb1;
    t.cosAlpha0 = Hypot(cosAlpha1, sinAlpha1 * sb1);
    // Arcs and auxiliary longitudes from the node.
    t.sinSigma1 = sb1;
    const double sinOmega1 = t.sinAlpha0 * sb1;
    t.cosSigma1 = cosAlpha1 * cb1;
    const double cosOmega1 = t.cosSigma1;
    Normalize(t.sinSigma1, t.cosSigma1);
    // The azimuth where the line reaches β2 heading north (Clairaut's relation), the difference
    // of squares written so that it does not cancel.
    t.sinAlpha2 = cb2 != cb1 ? t.sinAlpha0 / cb2 : sinAlpha1;
    t.cosAlpha2 =
        cb2 != cb1 || std::fabs(sb2) != -sb1
            ? num::Sqrt(cosAlpha1 * cb1 * cosAlpha1 * cb1 +
                        (cb1 < -sb1 ? (cb2 - cb1) * (cb1 + cb2) : (sb1 - sb2) * (sb1 + sb2))) / cb2
            : std::fabs(cosAlpha1);
    t.sinSigma2 = sb2;
    const double sinOmega2 = t.sinAlpha0 * sb2;
    t.cosSigma2 = t.cosAlpha2 * cb2;
    const double cosOmega2 = t.cosSigma2;
    Normalize(t.sinSigma2, t.cosSigma2);
    t.sigma12 = num::Atan2(std::max(0.0, t.cosSigma1 * t.sinSigma2 - t.sinSigma1 * t.cosSigma2),
                           t.cosSigma1 * t.cosSigma2 + t.sinSigma1 * t.sinSigma2);
    const double sinOmega12 = std::max(0.0, cosOmega1 * sinOmega2 - sinOmega1 * cosOmega2);
    const double cosOmega12 = cosOmega1 * cosOmega2 + sinOmega1 * sinOmega2;
    // ω12 - λ12 as one angle, so that nothing is lost near λ12 = π.
    const double eta = num::Atan2(sinOmega12 * fCosLambda12 - cosOmega12 * fSinLambda12,
                                  cosOmega12 * fCosLambda12 + sinOmega12 * fSinLambda12);
    const unsigned parts = LineIntegrals::kLongitude | (derivative ? LineIntegrals::kDistance | LineIntegrals::kReduced : 0u);
    t.integrals.Set(fG, t.cosAlpha0, parts);
    const LineIntegrals& in = t.integrals;
    const double b312 = SineSeries(in.c3, in.terms, t.sinSigma2, t.cosSigma2) -
                        SineSeries(in.c3, in.terms, t.sinSigma1, t.cosSigma1);
    const double miss = eta - fG.f * t.sinAlpha0 * in.a3 * (t.sigma12 + b312);
    if (derivative) {
        if (t.cosAlpha2 == 0) {
            slope = -2 * fG.b * fP1.dn / sb1;
        } else {
            double s12b, m12b;
            Lengths(t, s12b, m12b);
            slope = fG.b * m12b / (t.cosAlpha2 * cb2);
        }
    }
    return miss;
}

void InverseSolver::Solve(double& s12, double& sinAlpha1, double& cosAlpha1, double& sinAlpha2, double& cosAlpha2) {
    const GeodesicEllipsoid& g = fG;
    const double sb1 = fP1.sinBeta, cb1 = fP1.cosBeta, sb2 = fP2.sinBeta, cb2 = fP2.cosBeta;
    Trial t;

    // A meridian (also every line from the canonical start at the south pole): closed form, taken
    // when it is the shortest line, which it is unless it passes a conjugate point.
    if (sb1 == -1 || fSinLambda12 == 0) {
        cosAlpha1 = fCosLambda12;
        sinAlpha1 = fSinLambda12;
        cosAlpha2 = 1;
        sinAlpha2 = 0;
        t.sinSigma1 = sb1;
        t.cosSigma1 = cosAlpha1 * cb1;
        t.sinSigma2 = sb2;
        t.cosSigma2 = cosAlpha2 * cb2;
        t.sigma12 = num::Atan2(std::max(0.0, t.cosSigma1 * t.sinSigma2 - t.sinSigma1 * t.cosSigma2),
                               t.cosSigma1 * t.cosSigma2 + t.sinSigma1 * t.sinSigma2);
        t.integrals.Set(g, 1.0, LineIntegrals::kDistance | LineIntegrals::kReduced);
        double s12b, m12b;
        Lengths(t, s12b, m12b);
        if (t.sigma12 < 1 || m12b >= 0) {
            if (t.sigma12 < 3 * kTiny || (t.sigma12 < kEps && (s12b < 0 || m12b < 0))) s12b = 0;
            s12 = g.b * s12b;
            return;
        }
    }

    // Along the equator up to the antipodal limit (1 - f)π; beyond it the line leaves the equator.
    if (sb1 == 0 && kPi - fLambda12 >= g.f * kPi) {
        sinAlpha1 = sinAlpha2 = 1;
        cosAlpha1 = cosAlpha2 = 0;
        s12 = fLambda12;
        return;
    }

    double dnm = kNaN;
    const double sigma12 = Start(sinAlpha1, cosAlpha1, sinAlpha2, cosAlpha2, dnm);
    if (sigma12 >= 0) {
        s12 = sigma12 * g.b * dnm;
        return;
    }

    // Newton on the longitude miss, which grows with α1; [α1lo, α1hi] keeps a bracket of the
    // root (as sines and cosines, α in (0, π)) for the steps Newton cannot take.
    double sLo = kTiny, cLo = 1, sHi = kTiny, cHi = -1;
    bool polish = false, bracketClosed = false;
    bool haveDistance = false;
    for (int step = 0; step < kMaxSteps; ++step) {
        const bool newton = step < kNewtonSteps;
        double slope = 0;
        const double miss = LongitudeMiss(sinAlpha1, cosAlpha1, newton, t, slope);
        haveDistance = newton;
        if (bracketClosed || !(std::fabs(miss) >= (polish ? 8 : 1) * kEps)) break;
        if (miss > 0 && (!newton || cosAlpha1 / sinAlpha1 > cHi / sHi)) {
            sHi = sinAlpha1;
            cHi = cosAlpha1;
        } else if (miss < 0 && (!newton || cosAlpha1 / sinAlpha1 < cLo / sLo)) {
            sLo = sinAlpha1;
            cLo = cosAlpha1;
        }
        if (newton && slope > 0) {
            const double dAlpha = -miss / slope;
            if (std::fabs(dAlpha) < kPi) {
                double sd, cd;
                num::SinCos(dAlpha, sd, cd);
                const double s = sinAlpha1 * cd + cosAlpha1 * sd;
                if (s > 0) {
                    cosAlpha1 = cosAlpha1 * cd - sinAlpha1 * sd;
                    sinAlpha1 = s;
                    Normalize(sinAlpha1, cosAlpha1);
                    polish = std::fabs(miss) <= 16 * kEps;
                    continue;
                }
            }
        }
        // Newton would leave (0, π) or runs uphill: bisect the bracket.
        sinAlpha1 = (sLo + sHi) / 2;
        cosAlpha1 = (cLo + cHi) / 2;
        Normalize(sinAlpha1, cosAlpha1);
        polish = false;
        bracketClosed = std::fabs(sLo - sinAlpha1) + (cLo - cosAlpha1) < kBracketTolerance ||
                        std::fabs(sinAlpha1 - sHi) + (cosAlpha1 - cHi) < kBracketTolerance;
    }
    if (!haveDistance) t.integrals.Set(g, t.cosAlpha0, LineIntegrals::kDistance | LineIntegrals::kReduced);
    double s12b, m12b;
    Lengths(t, s12b, m12b);
    s12 = g.b * s12b;
    sinAlpha2 = t.sinAlpha2;
    cosAlpha2 = t.cosAlpha2;
}

}  // namespace

GeodesicBase::GeodesicBase(const Spherical& point, const Moduli& moduli)
    : ellipsoid(moduli), phi0(point.latitude), lambda0(WrapLongitude(point.longitude)) {
    valid = std::fabs(phi0) <= lum::kHalfPi && !std::isnan(lambda0) && !std::isnan(ellipsoid.b);
    ParametricLatitude(phi0, ellipsoid.b, sinBeta0, cosBeta0);
    atPole = std::fabs(phi0) == lum::kHalfPi;
}

InverseSolution SolveInverse(const GeodesicBase& start, double phi2, double lambda2) {
    InverseSolution out;
    const GeodesicEllipsoid& g = start.ellipsoid;
    const double lambda2w = WrapLongitude(lambda2);
    if (!start.valid || !(std::fabs(phi2) <= lum::kHalfPi) || std::isnan(lambda2w)) return out;

    // Canonical arrangement: |φ1| ≥ |φ2|, φ1 ≤ 0, 0 ≤ λ12 ≤ π.
    double lambda12 = LongitudeDifference(start.lambda0, lambda2w);
    double lonSign = std::signbit(lambda12) ? -1 : 1;
    lambda12 *= lonSign;
    Point p1{start.sinBeta0, start.cosBeta0, 0}, p2{0, 0, 0};
    ParametricLatitude(phi2, g.b, p2.sinBeta, p2.cosBeta);
    double phi1 = start.phi0, phiEnd = phi2;
    const bool swapped = std::fabs(phi1) < std::fabs(phiEnd);
    if (swapped) {  // from the end to the start the longitude runs the other way
        std::swap(p1, p2);
        std::swap(phi1, phiEnd);
        lonSign = -lonSign;
    }
    const double latSign = std::signbit(phi1) ? 1 : -1;
    p1.sinBeta *= latSign;
    p2.sinBeta *= latSign;
    p1.dn = num::Sqrt(1 + g.ep2 * p1.sinBeta * p1.sinBeta);
    p2.dn = num::Sqrt(1 + g.ep2 * p2.sinBeta * p2.sinBeta);

    double s12, sa1, ca1, sa2, ca2;
    InverseSolver(g, p1, p2, lambda12).Solve(s12, sa1, ca1, sa2, ca2);

    // Back from the canonical arrangement; swapping the ends reverses the line.
    if (swapped) {
        std::swap(sa1, sa2);
        std::swap(ca1, ca2);
    }
    const double swapSign = swapped ? -1 : 1;
    sa1 *= swapSign * lonSign;
    ca1 *= swapSign * latSign;
    out.distance = s12;
    if (start.atPole) {
        // The pole rule: the azimuth names the meridian the line leaves along.
        double alpha = start.phi0 > 0 ? lambda2w - lum::kPi : lambda2w;
        out.azimuth = WrapLongitude(alpha);
        num::SinCos(out.azimuth, out.sinAlpha, out.cosAlpha);
        return out;
    }
    out.sinAlpha = sa1;
    out.cosAlpha = ca1;
    out.azimuth = num::Atan2(sa1, ca1);
    return out;
}

}  // namespace geodesy_detail
