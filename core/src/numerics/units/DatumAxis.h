#pragma once
// The one thing distance units need of a datum: the semimajor axis of its ellipsoid. The datum
// class implements this; ellipsoidal lengths are made from it.

#include "numerics/units/DistanceUnits.h"

class IDatumAxis {
public:
    virtual ~IDatumAxis() = default;
    // A copy of the semimajor axis, with its unit.
    virtual DistanceUnits GetSemiMajorAxis() const = 0;
};
