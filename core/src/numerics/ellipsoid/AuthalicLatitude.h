#pragma once
// The authalic latitude β: the latitude on the sphere of equal area, sin β = q(φ)/q_p, with
//   q(φ) = k'² (sin φ / (1 - e² sin² φ) + ln((1 + e sin φ)/(1 - e sin φ)) / (2e)),  q_p = q(π/2).
// On the sphere (e = 0) q_p is 0/0: every result is NaN.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"
#include "numerics/ellipsoid/AuxiliarySeries.h"

class AuthalicLatitude final : public AuxiliaryLatitude {
public:
    explicit AuthalicLatitude(const Moduli& moduli) noexcept;

    // Where AuxiliarySeries serves the ellipsoid (every terrestrial one), by its series, exact to
    // rounding up to the poles. Otherwise asin(q(φ)/q_p), the quotient kept within [-1, 1]:
    // accurate to about 1e-14 up to 89°; asin next to 1 loses digits nearer the poles, up to
    // about 2e-8 at the poles themselves.
    double To(double phi) const override { return fBySeries ? fSeries.FromGeodetic(phi) : ClosedTo(phi); }
    // By the series where they serve, exact to rounding. Otherwise Newton steps on q from
    // φ = asin(β/2), until a step no longer shrinks: accurate to about 1e-14 up to 89°, 2e-13 up
    // to 89.9°; where sin β is flat, next to the poles, to about 2e-8.
    double From(double beta) const override { return fBySeries ? fSeries.ToGeodetic(beta) : NewtonFrom(beta); }
    // The sine and cosine of To(φ): by the series where they serve, else of the closed form.
    void ToSineCosine(double phi, double& sinX, double& cosX) const {
        if (fBySeries) fSeries.FromGeodeticSineCosine(phi, sinX, cosX);
        else num::SinCos(ClosedTo(phi), sinX, cosX);
    }
    // From(x) given also sin x and cos x (of a unit vector, say), which the series take instead of
    // evaluating them.
    double FromSineCosine(double x, double sinX, double cosX) const {
        return fBySeries ? fSeries.ToGeodetic(x, sinX, cosX) : NewtonFrom(x);
    }

    // q(φ) as above.
    double Q(double phi) const;
    // q_p, q at the pole.
    double QPole() const noexcept { return fQPole; }
    // √(q_p / 2): the radius of the sphere of equal area over the semimajor axis.
    double RadiusRatio() const;

private:
    double ClosedTo(double phi) const;
    double NewtonFrom(double beta) const;

    double fQPole;
    double fInverseQPole;
    double fE;
    double fE2;
    double fKPrime2;
    double fInverseTwoE;
    double fInverseKPrime2;
    bool fBySeries;
    AuxiliarySeries fSeries;
};
