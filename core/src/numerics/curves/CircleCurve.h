#pragma once
// A circular arc: trace angle θ = a0 + t·sweep, point centre + r·(cos θ, sin θ).

#include "numerics/curves/ParametricCurve.h"

#include <memory>

class CircleCurve final : public IParametricCurvePlus {
public:
    // `start` is the point at t = 0, at trace angle `startAngle` (radians); the centre is derived
    // from it. Throws ParametricCurveError (code 0) for a sweep outside [-2 pi, 2 pi].
    static std::shared_ptr<IParametricCurvePlus> Create(const Vector2& start, double radius, double startAngle,
                                                        double sweep);

    Vector2 Evaluate(UnitInterval t) const override;
    // Crossings inside the arc only, in the order of the two candidate angles (a tangent line
    // gives its point twice). A clockwise arc reports the crossings it passes backwards; a
    // circle of radius 0 reports none.
    void XValuesAtY(double y, std::vector<double>& xs) const override;
    void YValuesAtX(double x, std::vector<double>& ys) const override;

    double StartAngle() const noexcept { return fStartAngle; }  // wrapped into [-pi, pi]
    Vector2 Center() const noexcept { return fCenter; }

    CircleCurve(const Vector2& start, double radius, double startAngle, double sweep);

private:
    void Crossings(double c, double quarterTurn, int coordinate, std::vector<double>& out) const;

    double fStartAngle;
    double fSweep;
    double fRadius;
    Vector2 fCenter;
};
