#pragma once
// The two halves of a map projection as the rest of the program sees them: a forward mapping from
// the sphere to the plane and its inverse. Projections, full projections, numeric inverters and
// the bounding curves of outlines all speak through these. A point that cannot be mapped gives
// NaN components, never an exception.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"

class ForwardTransformation {
public:
    virtual ~ForwardTransformation() = default;
    // The plane point of a spherical input point: latitude and longitude in radians, the height
    // as a fraction of the radius and the longitude's wrap count (0 unless a caller set it; see
    // WrappedLongitude). (NaN, NaN) where the mapping is undefined.
    virtual Vector2 Forward(const Spherical& point) const = 0;
};

class InverseTransformation {
public:
    virtual ~InverseTransformation() = default;
    // The spherical point whose forward image is the plane point; NaN latitude and longitude
    // where there is none.
    virtual Spherical Inverse(const Vector2& point) const = 0;
};

// A forward mapping with a range test that each caller switches on or off (a full projection,
// whose user boundary the numeric inverter must not apply). Forward applies the mapping's own
// setting; ForwardChecked the caller's.
class CheckedForwardTransformation : public virtual ForwardTransformation {
public:
    virtual Vector2 ForwardChecked(const Spherical& point, bool test) const = 0;
};

// Both directions in one object. The halves are virtual bases, so a class that implements both
// and also inherits interfaces built on either has one of each.
class IProjectionBase : public virtual ForwardTransformation, public virtual InverseTransformation {};
