#pragma once
// A map of plane points to plane points, such as the plane transform a full projection applies
// to everything its projection class produces. Handed around by shared pointer; immutable.

#include "numerics/geometry/Vector2.h"

class Vector2Transform {
public:
    virtual ~Vector2Transform() = default;
    // The transformed point; NaN in gives NaN out.
    virtual Vector2 Apply(const Vector2& point) const = 0;
    // True when the transform is not a similarity (it changes shapes).
    virtual bool AltersProperties() const = 0;
    // True when it reverses orientation.
    virtual bool IsMirrored() const = 0;
};
