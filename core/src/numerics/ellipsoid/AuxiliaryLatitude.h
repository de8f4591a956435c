#pragma once
// Auxiliary latitudes of an ellipsoid given by its Moduli pair (e, k' = b/a): the conformal,
// authalic, rectifying, parametric (reduced) and geocentric latitudes. Each converter is built
// from a pair, keeps only constants, and is immutable: share it freely between threads. Angles
// are radians; NaN in gives NaN out. No converter throws, except that the rectifying inverse
// ends with the thread's cancellation (its root search checks for it).

#include "numerics/elliptic/Moduli.h"

#include <cstdint>

// The auxiliary-latitude code a map keeps.
enum class AuxiliaryLatitudes : std::int32_t {
    kDisabled = 0,
    kUnspecified = 1,  // the builder picks conformal, authalic or rectifying by the projection
    kNone = 2,
    kConformal = 3,
    kAuthalic = 4,
    kRectifying = 5,
    kParametric = 6,
    kGeocentric = 7,
};

class AuxiliaryLatitude {
public:
    virtual ~AuxiliaryLatitude() = default;

    // Geodetic latitude φ to the auxiliary latitude.
    virtual double To(double phi) const = 0;
    // Auxiliary latitude back to the geodetic latitude.
    virtual double From(double x) const = 0;

    // The same two under the names the spherical transforms and rhumb lines use.
    double FromGeodetic(double phi) const { return To(phi); }
    double ToGeodetic(double x) const { return From(x); }

    // The conformal latitude of φ for e = k of the pair (ConformalLatitude's To).
    static double ConformalFromGeodetic(double phi, const Moduli& moduli);
    // The geodetic latitude of rectifying latitude μ (RectifyingLatitude's From).
    static double GeodeticFromRectifying(double mu, const Moduli& moduli);
    // atan(k' tan φ): the parametric latitude of geodetic latitude φ; ±π/2 stays ±π/2.
    static double ScaledTangent(double phi, const Moduli& moduli);
    // atan(tan β / k'): the geodetic latitude of parametric latitude β.
    static double InverseScaledTangent(double beta, const Moduli& moduli);

protected:
    AuxiliaryLatitude() = default;
    AuxiliaryLatitude(const AuxiliaryLatitude&) = default;
    AuxiliaryLatitude& operator=(const AuxiliaryLatitude&) = default;
};
