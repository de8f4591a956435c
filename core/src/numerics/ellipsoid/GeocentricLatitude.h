#pragma once
// The geocentric latitude ψ = atan(k'² tan φ): the angle at the centre. ±π/2 map onto ±π/2;
// beyond 1000 radians the tangent, and so the result, is NaN.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"

class GeocentricLatitude final : public AuxiliaryLatitude {
public:
    explicit GeocentricLatitude(const Moduli& moduli) noexcept
        : fKPrime2(moduli.GetKPrime() * moduli.GetKPrime()), fInverseKPrime2(1 / fKPrime2) {}

    double To(double phi) const override;
    double From(double psi) const override;

private:
    double fKPrime2;
    double fInverseKPrime2;
};
