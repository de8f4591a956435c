#include "numerics/ellipsoid/AuxiliaryLatitude.h"

#include "numerics/methods/Elementary.h"

namespace AuxiliaryLatitude {

double ScaledTangent(double phi, const Moduli& moduli) { return num::Atan(moduli.GetKPrime() * num::Tan(phi)); }

double InverseScaledTangent(double beta, const Moduli& moduli) { return num::Atan(num::Tan(beta) / moduli.GetKPrime()); }

}  // namespace AuxiliaryLatitude
