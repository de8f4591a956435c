/*
 * Converts parametric and geocentric latitudes by scaling the tangent, with k' for the first and
 * k'² for the second, and inverts by the reciprocal factor. The static helpers do the same work
 * straight from a moduli pair.
 */
#include "numerics/ellipsoid/AuxiliaryLatitude.h"

#include "numerics/ellipsoid/GeocentricLatitude.h"
#include "numerics/ellipsoid/ParametricLatitude.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "numerics/methods/Elementary.h"

double AuxiliaryLatitude::GeodeticFromRectifying(double mu, const Moduli& moduli) {
    // Builds a converter for each call; for many latitudes, keep one instead.
    return RectifyingLatitude(moduli).From(mu);
}

// For k' = 0.5, φ = 45° gives atan 0.5, about 26.57°.
double AuxiliaryLatitude::ScaledTangent(double phi, const Moduli& moduli) { return num::Atan(moduli.GetKPrime() * num::Tan(phi)); }

double AuxiliaryLatitude::InverseScaledTangent(double beta, const Moduli& moduli) { return num::Atan(num::Tan(beta) / moduli.GetKPrime()); }

double ParametricLatitude::To(double phi) const { return num::Atan(fKPrime * num::Tan(phi)); }

double ParametricLatitude::From(double beta) const { return num::Atan(num::Tan(beta) * fInverseKPrime); }

double GeocentricLatitude::To(double phi) const { return num::Atan(fKPrime2 * num::Tan(phi)); }

double GeocentricLatitude::From(double psi) const { return num::Atan(num::Tan(psi) * fInverseKPrime2); }
