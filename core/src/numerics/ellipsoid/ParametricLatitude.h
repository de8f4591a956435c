#pragma once
// The parametric (reduced) latitude β = atan(k' tan φ). ±π/2 map onto ±π/2; beyond 1000
// radians the tangent, and so the result, is NaN.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"

class ParametricLatitude final : public AuxiliaryLatitude {
public:
    explicit ParametricLatitude(const Moduli& moduli) noexcept
        : fKPrime(moduli.GetKPrime()), fInverseKPrime(1 / moduli.GetKPrime()) {}

    double To(double phi) const override;
    double From(double beta) const override;

private:
    double fKPrime;
    double fInverseKPrime;
};
