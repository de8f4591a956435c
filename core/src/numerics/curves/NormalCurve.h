#pragma once
// A curve running beside a sampled base curve at a signed distance along its normal; positive
// distances lie to the left of the direction of travel. Used for the edges of strokes drawn to
// one side of a path or centred on it.

#include "numerics/curves/ParametricCurve.h"

#include <utility>
#include <vector>

class NormalCurve final : public IParametricCurve {
public:
    // One sample of the base curve: its parameter and point.
    struct Sample {
        UnitInterval t;
        Vector2 point;
    };

    // `samples` in ascending order of t. The tangent at each sample comes from the quadratic
    // through it and its neighbours (the chord for two samples); each sample is stored moved by
    // `distance` along the unit normal there. One sample is stored as it is; a sample with a NaN
    // parameter cannot be looked up and is not stored. Coincident parameters give NaN points.
    NormalCurve(const std::vector<Sample>& samples, double distance);

    // The offset curve interpolated quadratically through the stored samples (linearly with
    // two). (NaN, NaN) for a NaN t or one outside the sampled range.
    Vector2 Evaluate(UnitInterval t) const override;

    double Distance() const noexcept { return fDistance; }
    // The stored (offset) samples in ascending order of t.
    const std::vector<std::pair<double, Vector2>>& Samples() const noexcept { return fSamples; }

private:
    double fDistance;
    std::vector<std::pair<double, Vector2>> fSamples;
    double fFirst;
    double fLast;
};

// One sample of a flattened curve: the curve parameter and the point there (NaN coordinates
// where the curve is undefined). Flattening, path cleaning and offset curves share this type.
using ParameterVector = NormalCurve::Sample;
