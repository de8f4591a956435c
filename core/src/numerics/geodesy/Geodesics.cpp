// The factories, the origin families and the free functions of the geodesics.

#include "numerics/geodesy/GeodesicsImpl.h"

#include "numerics/methods/Elementary.h"

#include <cmath>

using namespace geodesy_detail;

namespace {

// Picks between spherical and ellipsoidal geodesy at run time, for line objects, origin families
// and one-off calls. Each entry point tests the moduli once: k equal to exactly 0 takes the closed
// great-circle formulas, and any other value, however small or NaN, goes to the ellipsoid solver.
// The origin families prepare the start in their constructor and reuse it in each call, while the
// free functions rebuild it every time. The haversine helper at the end is separate and purely
// spherical.
bool IsSphere(const Moduli& moduli) { return moduli.GetK() == 0; }

class GreatCirclesFromOrigin final : public IGeodesicsFromOrigin {
public:
    explicit GreatCirclesFromOrigin(const Spherical& origin)
        : fOrigin(origin),
          fStart(origin.latitude, origin.longitude) {}
    Moduli GetModuli() const override { return Moduli(0.0, 1.0); }
    Spherical GetOrigin() const override { return fOrigin; }
    void Inverse(const Spherical& p, double& distance, double& azimuth) const override {
        SphericalInverse(fStart, p.latitude, p.longitude, distance, azimuth);
    }
    Spherical Destination(double distance, double azimuth) const override {
        return SphericalWalk(fStart, distance, azimuth);
    }
    double Distance(const Spherical& p) const override { return SphericalDistance(fStart, p.latitude, p.longitude); }
    double Azimuth(const Spherical& p) const override { return SphericalAzimuth(fStart, p.latitude, p.longitude); }

private:
    // Kept as given for GetOrigin, because fStart holds a wrapped longitude and no height.
    Spherical fOrigin;
    SphericalStart fStart;  // the origin's sine and cosine, taken once for every line from it
};

// The origin's parametric latitude and the ellipsoid's constants are built once; every call
// works on the stack.
class GeodesicsFromOrigin final : public IGeodesicsFromOrigin {
public:
    GeodesicsFromOrigin(const Spherical& origin, const Moduli& moduli) : fOrigin(origin), fBase(origin, moduli) {}
    Moduli GetModuli() const override { return fBase.ellipsoid.moduli; }
    Spherical GetOrigin() const override { return fOrigin; }
    void Inverse(const Spherical& p, double& distance, double& azimuth) const override {
        const InverseSolution s = SolveInverse(fBase, p.latitude, p.longitude);
        distance = s.distance;
        azimuth = s.azimuth;
    }
    Spherical Destination(double distance, double azimuth) const override {
        // The null line makes Walk build one on the stack for this azimuth; only fBase is shared
        // between calls, and it is not modified.
        return Geodesic::Walk(fBase, nullptr, azimuth, distance);
    }
    // Distance and Azimuth each run a complete solve and drop half of it, so a caller needing both
    // should use Inverse.
    double Distance(const Spherical& p) const override { return SolveInverse(fBase, p.latitude, p.longitude).distance; }
    double Azimuth(const Spherical& p) const override { return SolveInverse(fBase, p.latitude, p.longitude).azimuth; }

private:
    Spherical fOrigin;
    GeodesicBase fBase;
};

}  // namespace

std::shared_ptr<IGeodesic> IGeodesic::Between(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (IsSphere(moduli)) return std::make_shared<GreatCircle>(GreatCircle::MakeBetween(start, end));
    auto g = std::make_shared<Geodesic>(start, moduli);
    // The constructor fills only the start; the line's own fields stay NaN until this call, so it
    // must come before the pointer is handed out.
    g->InitBetween(end);
    return g;
}

std::shared_ptr<IGeodesic> IGeodesic::FromAzimuth(const Spherical& start, double azimuth, double cycles,
                                                  const Moduli& moduli) {
    // Here the circle gets an azimuth and a cycle count but no end, so its arc length stays NaN
    // and DistanceAt(1) returns NaN.
    if (IsSphere(moduli)) return std::make_shared<GreatCircle>(GreatCircle::MakeFromAzimuth(start, azimuth, cycles));
    auto g = std::make_shared<Geodesic>(start, moduli);
    g->InitFromAzimuth(azimuth, cycles);
    return g;
}

std::shared_ptr<IGeodesicsFromOrigin> IGeodesicsFromOrigin::Create(const Spherical& origin, const Moduli& moduli) {
    if (IsSphere(moduli)) return std::make_shared<GreatCirclesFromOrigin>(origin);
    return std::make_shared<GeodesicsFromOrigin>(origin, moduli);
}

namespace Geodesics {

Spherical Destination(const Spherical& start, double distance, double azimuth, const Moduli& moduli) {
    if (IsSphere(moduli)) {
        // Returns the start with its height and unwrapped longitude, unlike the origin family,
        // whose zero walk gives height 0 and the wrapped longitude.
        if (distance == 0) return start;
        const double lambda = WrapLongitude(start.longitude);
        // Negating the azimuth is a mirror, not a reversal: from latitude 0, distance -0.1 at
        // azimuth 0 walks 0.1 north and ends at latitude +0.1.
        if (distance < 0) return SphericalDirect(start.latitude, lambda, -distance, -azimuth);
        return SphericalDirect(start.latitude, lambda, distance, azimuth);
    }
    return Geodesic::Walk(GeodesicBase(start, moduli), nullptr, azimuth, distance);
}

double Azimuth(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (IsSphere(moduli)) return SphericalAzimuth(start.latitude, start.longitude, end.latitude, end.longitude);
    return SolveInverse(GeodesicBase(start, moduli), end.latitude, end.longitude).azimuth;
}

double Distance(const Spherical& start, const Spherical& end, const Moduli& moduli) {
    if (IsSphere(moduli)) return SphericalDistance(start.latitude, start.longitude, end.latitude, end.longitude);
    return SolveInverse(GeodesicBase(start, moduli), end.latitude, end.longitude).distance;
}

void Inverse(const Spherical& start, const Spherical& end, double& distance, double& azimuth, const Moduli& moduli) {
    if (IsSphere(moduli)) {
        // One call shares the sines and cosines between both results, which equal those of the
        // separate functions.
        SphericalInverse(SphericalStart(start.latitude, start.longitude), end.latitude, end.longitude, distance, azimuth);
        return;
    }
    const InverseSolution s = SolveInverse(GeodesicBase(start, moduli), end.latitude, end.longitude);
    distance = s.distance;
    azimuth = s.azimuth;
}

}  // namespace Geodesics

SphericalOrigin::SphericalOrigin(const Spherical& origin) : fLatitude(origin.latitude), fLongitude(origin.longitude) {
    num::SinCos(fLatitude, fSin, fCos);
}

double SphericalOrigin::Haversine(const Spherical& p, double cosLatitude) const {
    // NaN marks the cosine as not supplied; a caller looping along one parallel can pass it once
    // computed.
    if (std::isnan(cosLatitude)) cosLatitude = num::Cos(p.latitude);
    const double a = num::Sin((p.latitude - fLatitude) / 2);
    // The longitudes need no wrapping: a difference off by 2π only flips the sign of b, which is
    // squared.
    const double b = num::Sin((p.longitude - fLongitude) / 2);
    // The result is sin² of half the central angle, not a distance. From (0, 0) to latitude 0,
    // longitude π/2: a = 0, b² = 0.5, giving 0.5 = sin²(π/4).
    return a * a + cosLatitude * fCos * b * b;
}
