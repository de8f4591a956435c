#pragma once
// The line classes behind IGeodesic: GreatCircle on the sphere, Geodesic on the ellipsoid.
// Internal to the geodesy folder.

#include "numerics/geodesy/Geodesics.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace geodesy_detail {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double HaversineDistance(double phi1, double lambda1, double phi2, double lambda2);
double SphericalAzimuth(double phi1, double lambda1, double phi2, double lambda2);
// The direct formula as it is (no series, no mirroring).
Spherical SphericalDirect(double phi1, double lambda1, double d, double alpha);
// The walk of great circles and the origin family: negative d mirrors the azimuth, short steps
// use the series.
Spherical SphericalWalk(double phi1, double lambda1, double d, double alpha);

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

// The start of an ellipsoidal line and what follows from it alone.
struct GeodesicBase {
    GeodesicBase(const Spherical& point, const Moduli& moduli);

    Moduli moduli;
    double phi0, beta0, lambda0;
    double sinPhi0, cosPhi0, sinBeta0, cosBeta0, invCosPhi0;
    double e2;
    bool atPole;
};

// Arcs from the vertex (ascending) against sin β, refined as the line is sampled.
struct ArcTable {
    std::vector<double> arcs, sinBeta;
    double span = 0;
    void Reset();
    void Refine(double x, double s);
};

class Geodesic final : public IGeodesic, public GeodesicBase {
public:
    Geodesic(const Spherical& start, const Moduli& moduli) : GeodesicBase(start, moduli) {}
    void InitFromAzimuth(double alpha, double cycles);
    void InitBetween(const Spherical& end);

    Moduli GetModuli() const override { return moduli; }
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
    // The inverse residual at trial azimuth α (longitude mismatch at the end's latitude).
    double LambdaResidual(double alpha);

private:
    void SetAzimuth(double alpha);
    void SeedArcTable();
    void SetVertex();
    void SolveInverse();
    bool SolveInverseByShooting();
    // The length of the line between the ends for the azimuth last set (the inverse's last step).
    double SolutionLength() const;
    // alpha when the residual there is within kRootResidual of 0, else NaN.
    double AcceptedRoot(double alpha);
    // The azimuth of the shortest line to an end near the antipode (bound m as in the inverse);
    // NaN when no azimuth reaches it.
    double NearAntipodalAzimuth(double m);
    double PhiIntegral(double x) const;     // S(sin β): arc from the vertex
    double LambdaIntegral(double x) const;  // Λ(|tan β|): longitude from the vertex
    double CycleToParametricLatitude(double x) const;

    double fLength = kNaN, fQ = kNaN, fA0 = kNaN, fLambdaQ = kNaN, fL0 = kNaN;
    double fPhiV = kNaN, fBetaV = kNaN, fPhi2 = kNaN, fLambda2 = kNaN;
    double fSinAlpha0 = kNaN, fCosAlpha0 = kNaN, fS = kNaN, fC = kNaN;
    double fK2 = kNaN, fKc = kNaN, fKc2 = kNaN, fCotStart = kNaN, fScale = kNaN;
    double fH = kNaN, fCycles = kNaN, fAlpha0 = kNaN, fSense = kNaN;
    bool fTowardEquator = false, fBeyondVertex = false;
    // Inverse problem state: the end's parametric latitude, wrapped Δλ and branch sense.
    double fSinBeta2 = kNaN, fCosBeta2 = kNaN, fDelta = kNaN, fBranch = 1;
    mutable ArcTable fTable;
};

}  // namespace geodesy_detail
