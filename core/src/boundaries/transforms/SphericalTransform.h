#pragma once
// A map from the sphere to the sphere. The full projection holds one before the projection class
// (and its inverse after the class's inverse); rotations of the centre, auxiliary latitudes and
// datum shifts are all spherical transforms. Transforms are shared as pointers to const and used
// from any number of threads.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/UnitVector.h"

#include <memory>

class SphericalTransform;
using SharedSphericalTransform = std::shared_ptr<const SphericalTransform>;

class SphericalTransform {
public:
    virtual ~SphericalTransform() = default;
    // The transformed point: latitude and longitude in radians, height and wrap count as each
    // transform states. Never throws, never changes the transform; NaN in gives NaN out.
    virtual Spherical Apply(const Spherical& point) const noexcept = 0;
    // True only when Apply returns its argument unchanged.
    virtual bool IsIdentity() const noexcept { return false; }
    // The transform of the point whose unit vector is v (as UnitVectorOf makes it), height 0:
    // Apply of its angles, unless the transform reads the vector itself (ReadsUnitVectors).
    virtual Spherical ApplyToUnitVector(const Vector3& v) const noexcept { return Apply(UnitVectorAngles(v)); }
    // True when ApplyToUnitVector spares work that the angles would cost.
    virtual bool ReadsUnitVectors() const noexcept { return false; }
    // The unit vector of Apply(point) (as UnitVectorOf makes it), for a transform that writes it
    // more cheaply than its angles and their sines and cosines would (WritesUnitVectors).
    virtual Vector3 ApplyToUnitVectorOut(const Spherical& point) const noexcept { return UnitVectorOf(Apply(point)); }
    virtual bool WritesUnitVectors() const noexcept { return false; }

    // A transform that applies `second`, then `first` (both non-null). When either is the
    // identity the other is returned itself; otherwise a new ComposedSphericalTransform.
    static SharedSphericalTransform Compose(SharedSphericalTransform first, SharedSphericalTransform second);
};
