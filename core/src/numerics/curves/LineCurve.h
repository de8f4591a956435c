#pragma once
// The straight segment from a start point to an end point.

#include "numerics/curves/ParametricCurve.h"

#include <memory>

class LineCurve final : public IParametricCurvePlus {
public:
    static std::shared_ptr<IParametricCurvePlus> Create(const Vector2& start, const Vector2& end);

    // start + t·(end − start).
    Vector2 Evaluate(UnitInterval t) const override;
    // Crossings with 0 <= t <= 1 only; a line parallel to the asked line reports nothing.
    void XValuesAtY(double y, std::vector<double>& xs) const override;
    void YValuesAtX(double x, std::vector<double>& ys) const override;

    LineCurve(const Vector2& start, const Vector2& end) noexcept : fStart(start), fDelta(end - start) {}

private:
    Vector2 fStart;
    Vector2 fDelta;
};
