#pragma once
// An elliptic arc with semi-axes a and b, turned by ρ: with θ = a0 + t·sweep, the point is
// centre + (a·cos ρ·cos θ − b·sin ρ·sin θ, a·sin ρ·cos θ + b·cos ρ·sin θ).

#include "numerics/curves/ParametricCurve.h"

#include <memory>

class EllipseCurve final : public IParametricCurvePlus {
public:
    // `start` is the point at t = 0, at trace angle `startAngle` (radians, measured in the frame
    // turned by `rotation`, and kept as given); the centre is derived from it. Throws
    // ParametricCurveError (code 0) for a sweep outside [-2 pi, 2 pi].
    static std::shared_ptr<IParametricCurvePlus> Create(const Vector2& start, double a, double b, double rotation,
                                                        double startAngle, double sweep);

    Vector2 Evaluate(UnitInterval t) const override;
    // Crossings inside the arc only, one per root of the crossing equation. A clockwise arc
    // reports the crossings it passes backwards.
    void XValuesAtY(double y, std::vector<double>& xs) const override;
    void YValuesAtX(double x, std::vector<double>& ys) const override;

    Vector2 Center() const noexcept { return fCenter; }

    EllipseCurve(const Vector2& start, double a, double b, double rotation, double startAngle, double sweep);

private:
    // The points with A·cos θ + B·sin θ = w; appends coordinate (0 x, 1 y) of each one on the arc.
    void Crossings(double A, double B, double w, int coordinate, std::vector<double>& out) const;

    double fStartAngle;
    double fSweep;
    Vector2 fCenter;
    double fA1, fB1, fA2, fB2;  // a·sin ρ, b·sin ρ, a·cos ρ, b·cos ρ
};
