#pragma once
// The rectifying latitude of an ellipsoid (semimajor axis 1) and the meridian arcs behind it:
// μ = π/2 · m(φ)/M, with m(φ) the meridian arc from the equator and M the quarter meridian.
// Immutable once built; share freely between threads.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"
#include "numerics/ellipsoid/AuxiliarySeries.h"

class RectifyingLatitude final : public AuxiliaryLatitude {
public:
    // M = E(π/2, e) for the pair as given.
    explicit RectifyingLatitude(const Moduli& moduli);

    // Geodetic latitude φ to rectifying latitude μ: where AuxiliarySeries serves the ellipsoid
    // (every terrestrial one) by its series, else as MeridianArc(φ) π/(2M); exact to rounding.
    double To(double phi) const override { return fBySeries ? fSeries.FromGeodetic(phi) : MeridianArc(phi) * fPiOverTwoM; }
    // Rectifying latitude μ to geodetic latitude, by the series where they serve, exact to
    // rounding. Otherwise Newton's method from SeriesFrom to the last digits, a root search to
    // 100u where Newton does not settle; NaN gives NaN and a failed search gives NaN; this search
    // ends with cancel_exception when the thread is cancelled.
    double From(double mu) const override { return fBySeries ? fSeries.ToGeodetic(mu) : SearchedFrom(mu); }
    // The geodetic latitude of μ by the series in the third flattening n to n⁴, clamped to
    // [-π/2, π/2]; no search. Its error is the first term dropped, at most 6.9 n⁵ (near 45°):
    // 1e-15 rad at f = 1/1000, 9.2e-14 on WGS 84, 2.9e-12 at f = 1/150, 2.8e-6 at f = 0.1, 0.025 at
    // f = 0.5. 0 and ±π/2 give themselves (to f = 0.5 at least); NaN gives NaN.
    double SeriesFrom(double mu) const;
    // dμ/dφ = π/(2M) · (1 - e²) / (1 - e² sin² φ)^{3/2}, in closed form: π/(2M) (1 - e²) at the
    // equator, rising to π/(2M) / k' at the poles (never 0 for k' > 0); to 1e-15 relative up to
    // f = 0.5. NaN gives NaN.
    double Slope(double phi) const;
    // The same as From: the geodetic latitude of rectifying latitude μ.
    double Inverse(double mu) const { return From(mu); }

    // Meridian arc from the equator to geodetic latitude φ, in units of the semimajor axis:
    // E(φ, e) - e² sin φ cos φ / √(1 - e² sin² φ); k'² φ below 2^-500, subnormal φ included.
    double MeridianArc(double phi) const;
    // The latitude reached by meridian arc m from the equator.
    double FromMeridianArc(double m) const;
    // The same as FromMeridianArc.
    double LatitudeFromMeridianArc(double m) const { return FromMeridianArc(m); }
    // The quarter meridian M (π/2 on the unit sphere).
    double QuarterMeridian() const { return fQuarterMeridian; }

private:
    double SearchedFrom(double mu) const;

    Moduli fModuli;
    double fE;
    double fE2;
    double fKPrime;
    double fQuarterMeridian;
    double fPiOverTwoM;
    double fSlopeNumerator;  // π/(2M) k'²
    // The coefficients of sin 2μ, sin 4μ, sin 6μ and sin 8μ in SeriesFrom.
    double fSeries2 = 0, fSeries4 = 0, fSeries6 = 0, fSeries8 = 0;
    bool fBySeries;
    AuxiliarySeries fSeries;
};
