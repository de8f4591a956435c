#pragma once
// The standard Molodensky shift of a geodetic position from one datum to another, from the
// source's ellipsoid and the two datums' translations to WGS 84 (rotations and scale are not
// used). Every value comes through the Datum getters, so a datum that is not set throws
// DatumError 0.

#include "numerics/geometry/Spherical.h"

class Datum;

namespace Molodensky {

// The datum shift: the translation is source (dX, dY, dZ) minus target (dX, dY, dZ), since each
// datum stores its shift to WGS 84. Takes latitude and longitude in radians (the height of the
// point is not read) and the ellipsoidal height h in metres; returns (φ + Δφ, λ + Δλ, 0) and
// stores h + Δh in newHeight. Nothing is iterated or wrapped.
Spherical ShiftBySourceMinusTarget(const Spherical& point, double h, const Datum& source, const Datum& target,
                                   double& newHeight);

// The same with the translation of the opposite sign (target minus source): a shift the wrong
// way, kept for the built-in test that prints both.
Spherical ShiftByTargetMinusSource(const Spherical& point, double h, const Datum& source, const Datum& target,
                                   double& newHeight);

}  // namespace Molodensky
