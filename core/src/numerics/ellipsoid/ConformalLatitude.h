#pragma once
// The conformal latitude χ: the latitude on the sphere onto which the ellipsoid maps conformally.
//   χ = 2 atan(√(((1 + s)/(1 - s)) · ((1 - e s)/(1 + e s))^e)) - π/2,  s = sin φ.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"
#include "numerics/ellipsoid/AuxiliarySeries.h"

class ConformalLatitude final : public AuxiliaryLatitude {
public:
    explicit ConformalLatitude(const Moduli& moduli) noexcept;

    // ±π/2 come back exactly. Where AuxiliarySeries serves the ellipsoid (every terrestrial one),
    // by its series, exact to rounding up to the poles; otherwise by the formula above, accurate
    // to a few 1e-15 up to 89.9°, where 1 - sin φ loses digits nearer the poles (about 2e-11 at
    // 89.9999°).
    double To(double phi) const override { return fBySeries ? fSeries.FromGeodetic(phi) : ClosedTo(phi); }
    // By the series where they serve, exact to rounding; otherwise fixed-point iteration from
    // φ = χ until two passes agree to 10 units of roundoff (at most 100 passes, then the last
    // value), where an iterate that turns NaN (NaN moduli) gives NaN.
    double From(double chi) const override { return fBySeries ? fSeries.ToGeodetic(chi) : IteratedFrom(chi); }
    // The sine and cosine of To(φ): by the series where they serve, else of the closed form.
    void ToSineCosine(double phi, double& sinX, double& cosX) const {
        if (fBySeries) fSeries.FromGeodeticSineCosine(phi, sinX, cosX);
        else num::SinCos(ClosedTo(phi), sinX, cosX);
    }
    // From(x) given also sin x and cos x (of a unit vector, say), which the series take instead of
    // evaluating them.
    double FromSineCosine(double x, double sinX, double cosX) const {
        return fBySeries ? fSeries.ToGeodetic(x, sinX, cosX) : IteratedFrom(x);
    }

private:
    double ClosedTo(double phi) const;
    double IteratedFrom(double chi) const;

    double fE;
    bool fBySeries;
    AuxiliarySeries fSeries;
};
