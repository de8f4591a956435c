#pragma once
// The rectifying latitude of an ellipsoid (semimajor axis 1) and the meridian arcs behind it:
// μ = π/2 · m(φ)/M, with m(φ) the meridian arc from the equator and M the quarter meridian.
// Immutable once built; share freely between threads.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"

class RectifyingLatitude final : public AuxiliaryLatitude {
public:
    // M = E(π/2, e) for the pair as given.
    explicit RectifyingLatitude(const Moduli& moduli);

    // Geodetic latitude φ to rectifying latitude μ.
    double To(double phi) const override;
    // Rectifying latitude μ to geodetic latitude (a root search to 100u); NaN gives NaN and a failed
    // search gives NaN. Ends with cancel_exception when the thread is cancelled.
    double From(double mu) const override;
    // The same as From: the geodetic latitude of rectifying latitude μ.
    double Inverse(double mu) const { return From(mu); }

    // Meridian arc from the equator to geodetic latitude φ, in units of the semimajor axis:
    // E(φ, e) - e² sin φ cos φ / √(1 - e² sin² φ).
    double MeridianArc(double phi) const;
    // The latitude reached by meridian arc m from the equator.
    double FromMeridianArc(double m) const;
    // The same as FromMeridianArc.
    double LatitudeFromMeridianArc(double m) const { return FromMeridianArc(m); }
    // The quarter meridian M (π/2 on the unit sphere).
    double QuarterMeridian() const { return fQuarterMeridian; }

private:
    Moduli fModuli;
    double fE;
    double fE2;
    double fKPrime;
    double fQuarterMeridian;
    double fTwoMOverPi;
    double fPiOverTwoM;
};
