#pragma once
// The line classes behind IGeodesic (GreatCircle on the sphere, Geodesic on the ellipsoid) and the
// solvers they share with the origin families and the free functions. Internal to the geodesy
// folder. Nothing here allocates: a line's solver state is a few kilobytes of plain data.

#include "numerics/geodesy/GeodesicIntegrals.h"
#include "numerics/geodesy/Geodesics.h"

#include <cmath>
#include <limits>

namespace geodesy_detail {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// sin β, cos β and the like never go below this (about 1.5e-154) where a pole would make them 0,
// so that the azimuth at a pole is the limit along the start's meridian.
inline constexpr double kTiny = 0x1p-511;

// Any finite longitude wrapped into [-π, π]; infinities and NaN give NaN.
double WrapLongitude(double lambda);
// λ2 - λ1 for longitudes already in [-π, π], brought into [-π, π].
double LongitudeDifference(double lambda1, double lambda2);

// √(a² + b²), by the plain formula wherever the squares cannot underflow.
inline double Hypot(double a, double b) {
    const double r2 = a * a + b * b;
    return r2 > 0x1p-960 ? std::sqrt(r2) : std::hypot(a, b);
}

// sin x and cos x for x = hi + lo, reduced by whole turns of an exact two-part 2π, so that arcs
// of several turns keep the digits of their fraction.
void SinCosTurns(double hi, double lo, double& sinX, double& cosX);
inline void SinCosTurns(double x, double& sinX, double& cosX) { SinCosTurns(x, 0, sinX, cosX); }

// (s, c) scaled to unit length; callers never pass (0, 0).
inline void Normalize(double& s, double& c) {
    const double r = Hypot(s, c);
    s /= r;
    c /= r;
}

// ---- The sphere ---------------------------------------------------------------------------

// A start point's latitude with its sine and cosine, and its longitude wrapped into [-π, π]: what
// every line from it reads of it, taken once by a family of lines from one origin.
struct SphericalStart {
    SphericalStart(double phi1, double lambda1);
    double phi, sinPhi, cosPhi, lambda;
};

// Central angle between two points, well conditioned from coincident points to antipodes.
double SphericalDistance(double phi1, double lambda1, double phi2, double lambda2);
// Initial azimuth of the great circle from point 1 to point 2; 0 for coincident points.
double SphericalAzimuth(double phi1, double lambda1, double phi2, double lambda2);
// The same from a start taken once.
double SphericalDistance(const SphericalStart& start, double phi2, double lambda2);
double SphericalAzimuth(const SphericalStart& start, double phi2, double lambda2);
// SphericalDistance and SphericalAzimuth from the start to point 2 at once, each bit for bit as
// alone: the two share the sines and cosines of the line's ends.
void SphericalInverse(const SphericalStart& start, double phi2, double lambda2, double& distance, double& azimuth);
// The point at arc d along azimuth α, the formula taken as it is (a negative d walks backwards).
Spherical SphericalDirect(double phi1, double lambda1, double d, double alpha);
// The walk of great circles and the origin family: a negative d walks its magnitude along the
// mirrored azimuth -α; d = 0 gives (φ1, λ1, 0).
Spherical SphericalWalk(double phi1, double lambda1, double d, double alpha);
// The same from a start taken once (its wrapped longitude).
Spherical SphericalWalk(const SphericalStart& start, double d, double alpha);

class GreatCircle final : public IGeodesic {
public:
    explicit GreatCircle(const Spherical& start);
    static GreatCircle MakeBetween(const Spherical& start, const Spherical& end);
    static GreatCircle MakeFromAzimuth(const Spherical& start, double azimuth, double cycles);

    Moduli GetModuli() const override { return Moduli(0.0, 1.0); }
    double GetVertexLatitude() const override { return std::fabs(fPhiV); }
    double GetAzimuth() const override { return fAlpha; }
    double DistanceAt(double t) const override;
    double GetCycles() const override { return fCycles; }
    Spherical PointAt(double t) const override;
    Spherical PointAtCycle(double x) const override;
    Spherical PointAtDistance(double d) const override;
    double LatitudeAtLongitude(double longitude, int index) const override;
    double LongitudeAtLatitude(double latitude, int index) const override;
    double GetMaxLatitude() const override;
    double GetMinLatitude() const override;

private:
    void SetAzimuth(double alpha);

    double fPhi1 = kNaN, fLambda1 = kNaN, fSinPhi1 = kNaN, fCosPhi1 = kNaN, fInvCosPhi1 = kNaN;
    bool fAtPole = false;
    double fPhi2 = kNaN, fLambda2 = kNaN;
    double fAlpha = kNaN, fSinAlpha = kNaN, fCosAlpha = kNaN;
    double fSigma12 = kNaN, fPhiV = kNaN, fCycles = kNaN;
    bool fVertexBetween = false;
};

// ---- The ellipsoid ------------------------------------------------------------------------

// The start of an ellipsoidal line (or an origin) and what follows from it alone.
struct GeodesicBase {
    GeodesicBase(const Spherical& point, const Moduli& moduli);

    GeodesicEllipsoid ellipsoid;
    double phi0;                 // geodetic latitude as given
    double lambda0;              // longitude wrapped into [-π, π]
    double sinBeta0, cosBeta0;   // parametric latitude β0 (cos β0 ≥ kTiny)
    bool atPole;                 // |φ0| = π/2 exactly
    bool valid;                  // |φ0| ≤ π/2, finite longitude, usable moduli
};

// The shortest geodesic from a start to an end.
struct InverseSolution {
    double distance = kNaN;               // units of the semimajor axis
    double sinAlpha = kNaN, cosAlpha = kNaN;  // initial azimuth, exact to rounding
    double azimuth = kNaN;                // atan2 of those, in [-π, π]
};
// NaN for an invalid start or end (a latitude beyond ±π/2, NaN, an infinite longitude). A start
// at a pole takes the azimuth of the pole rule (the meridian of the end: α + π = λ2 from the north
// pole, α = λ2 from the south pole).
InverseSolution SolveInverse(const GeodesicBase& start, double phi2, double lambda2);

// A geodesic from a start along an initial azimuth: the integrals along it and the place of the
// start on its auxiliary great circle. Arcs σ12 and distances are measured from the start and may
// be any real number (negative ones walk backwards, large ones go round again).
struct GeodesicLine {
    // The azimuth by its sine and cosine (normalized); at a pole, the limit along the meridian the
    // caller means. `unrolled`: also what longitudes continuous along the line need.
    void Init(const GeodesicBase& start, double sinAlpha1, double cosAlpha1, bool unrolled);

    // The arc, as hi + lo when `lo` is given (long lines need more digits than a double holds).
    double ArcAtDistance(double s12, double* lo = nullptr) const;
    double DistanceAtArc(double sigma12) const;
    // Latitude and the longitude change from the start at arc σ12 (+ sigma12Low): continuous along
    // the line when unrolled, else right only up to whole turns.
    void PositionAtArc(double sigma12, bool unrolled, double& phi, double& lambda12, double sigma12Low = 0) const;
    double LongitudeAtArc(double sigma12) const;  // unrolled
    // The arc at which the unrolled longitude change from the start is lambda12; not for
    // meridians (sin α0 = 0).
    double ArcAtLongitude(double lambda12) const;

    double b = kNaN, f = kNaN;
    double sinAlpha0 = kNaN, cosAlpha0 = kNaN;  // equator azimuth (cos α0 ≥ 0)
    double sense = 1;                           // sign of sin α0: +1 east, -1 west
    double sinSigma1 = kNaN, cosSigma1 = kNaN;  // arc from the node to the start
    double sinOmega1 = kNaN, cosOmega1 = kNaN;  // longitude on the auxiliary sphere, same scale
    double sigma1 = kNaN, omega1 = kNaN;        // atan2 of those (unrolled lines only; ω1 with |sin α0|)
    double sinTau1 = kNaN, cosTau1 = kNaN;      // τ1 = σ1 + B1(σ1)
    double b11 = kNaN, b31 = kNaN, a3c = kNaN;
    LineIntegrals integrals;

private:
    void Arc(double sigma12, double sigma12Low, double& sinSigma2, double& cosSigma2) const;
    double Longitude(double sigma12, double sinSigma2, double cosSigma2, bool unrolled) const;
};

class Geodesic final : public IGeodesic, public GeodesicBase {
public:
    Geodesic(const Spherical& start, const Moduli& moduli) : GeodesicBase(start, moduli) {}
    void InitFromAzimuth(double alpha, double cycles);
    void InitBetween(const Spherical& end);

    Moduli GetModuli() const override { return ellipsoid.moduli; }
    double GetVertexLatitude() const override { return std::fabs(fPhiV); }
    double GetAzimuth() const override { return fAlpha0; }
    double DistanceAt(double t) const override;
    double GetCycles() const override { return fCycles; }
    Spherical PointAt(double t) const override { return PointAtCycle(t * fCycles); }
    Spherical PointAtCycle(double x) const override;
    Spherical PointAtDistance(double d) const override;
    double LatitudeAtLongitude(double longitude, int index) const override;
    double LongitudeAtLatitude(double latitude, int index) const override;
    double GetMaxLatitude() const override;
    double GetMinLatitude() const override;

    double Length() const { return fLength; }

    // The point at distance d from `start` along azimuth α, with the conventions of
    // PointAtDistance. `line`, when given, is the line from that start along α (see LineFor);
    // otherwise one is built on the stack as far as it is needed.
    static Spherical Walk(const GeodesicBase& start, const GeodesicLine* line, double alpha, double d);
    // The line from `start` along α: at a pole, down the meridian of the pole rule.
    static void LineFor(const GeodesicBase& start, double alpha, bool unrolled, GeodesicLine& line);

private:
    void SetAzimuth(double alpha, double sinAlpha, double cosAlpha);
    // The arc from the start at fraction y ∈ [0, 1] of a cycle.
    double ArcAtCycle(double y) const;

    GeodesicLine fLine;
    double fAlpha0 = kNaN;  // initial azimuth as given, wrapped
    // The longitude every longitude result is counted from: λ0, or at a pole start the meridian
    // the line leaves along.
    double fStartLongitude = kNaN;
    double fLength = kNaN;
    double fA0 = kNaN;       // distance from the start to the first vertex ahead
    double fLambdaQ = kNaN;  // longitude change from a node to the next vertex (signed east/west)
    double fL0 = kNaN;       // longitude change from the start to the first vertex ahead
    double fPhiV = kNaN, fBetaV = kNaN;  // geodetic and parametric latitude of that vertex, signed
    double fPhi2 = kNaN, fLambda2 = kNaN, fCycles = kNaN;
    double fBeta0 = kNaN;       // parametric latitude of the start
    double fVertexSign = 1;     // +1 when the first vertex ahead is the northern one
    double fSigmaV = kNaN;      // arc from the start to that vertex
    bool fBeyondVertex = false;
};

}  // namespace geodesy_detail
