#pragma once
// Two spherical transforms applied one after the other: the second first. The composition keeps
// both parts alive through its shared pointers.

#include "boundaries/transforms/SphericalTransform.h"

#include <utility>

class ComposedSphericalTransform final : public SphericalTransform {
public:
    ComposedSphericalTransform(SharedSphericalTransform first, SharedSphericalTransform second) noexcept
        : fFirst(std::move(first)), fSecond(std::move(second)) {}

    // first.Apply(second.Apply(point)).
    Spherical Apply(const Spherical& point) const noexcept override { return fFirst->Apply(fSecond->Apply(point)); }
    // The second reads the vector, when it can.
    Spherical ApplyToUnitVector(const Vector3& v) const noexcept override { return fFirst->Apply(fSecond->ApplyToUnitVector(v)); }
    bool ReadsUnitVectors() const noexcept override { return fSecond->ReadsUnitVectors(); }
    // The first writes the vector, when it can.
    Vector3 ApplyToUnitVectorOut(const Spherical& point) const noexcept override {
        return fFirst->ApplyToUnitVectorOut(fSecond->Apply(point));
    }
    bool WritesUnitVectors() const noexcept override { return fFirst->WritesUnitVectors(); }

    SharedSphericalTransform First() const { return fFirst; }
    SharedSphericalTransform Second() const { return fSecond; }

private:
    SharedSphericalTransform fFirst;
    SharedSphericalTransform fSecond;
};
