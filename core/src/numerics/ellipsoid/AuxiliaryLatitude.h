#pragma once
// Auxiliary latitudes of an ellipsoid given by its Moduli pair (e, k' = b/a). This file holds
// the conversions the geodesics need: the parametric (reduced) latitude and its inverse.

#include "numerics/ellipsoid/Moduli.h"

namespace AuxiliaryLatitude {

// atan(k' tan φ): the parametric latitude of geodetic latitude φ (radians); ±π/2 stays ±π/2.
double ScaledTangent(double phi, const Moduli& moduli);
// atan(tan β / k'): the geodetic latitude of parametric latitude β.
double InverseScaledTangent(double beta, const Moduli& moduli);

}  // namespace AuxiliaryLatitude
