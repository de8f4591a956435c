#pragma once
// Finds the rotation of a projection about one of its points numerically: the seeker's function
// of a trial rotation measures how far the image of a short step north from the point is turned
// away from the plane's +y axis, and ProjectionCenter::FromSeeker finds its root. Used for
// projections defined by other points, whose centre and spin are not given directly.

#include "numerics/geometry/Spherical.h"
#include "numerics/methods/ScalarFunction.h"
#include "projectionbase/ForwardTransformation.h"

class ProjectionCenterSeeker : public ScalarFunction {
public:
    // The transformation is not owned and must outlive the seeker; `point` is the centre whose
    // rotation is sought (latitude, longitude in radians).
    ProjectionCenterSeeker(const ForwardTransformation& transformation, const Spherical& point) noexcept
        : fTransformation(&transformation), fPoint(point) {}

    // For a trial rotation x: the probe 1e-4 north of the point (south, at the north pole, with
    // the image's y negated) is carried by the rotation of the point's centre with rotation x
    // onto the centre with rotation 0, projected to (X, Y), and atan2(Y, X) - pi/2 returned. Zero
    // when the image lies straight above the image of the point; NaN when the probe maps to NaN.
    double Evaluate(double x) const override;

    const Spherical& GetPoint() const noexcept { return fPoint; }
    const ForwardTransformation& GetTransformation() const noexcept { return *fTransformation; }

private:
    const ForwardTransformation* fTransformation;
    Spherical fPoint;
};
