#pragma once
// A cubic curve in power form: point(t) = c0 + c1·t + c2·t² + c3·t³.

#include "numerics/curves/ParametricCurve.h"

class BezierCurve final : public IParametricCurvePlus {
public:
    // The power-basis coefficients of t⁰ .. t³.
    BezierCurve(const Vector2& c0, const Vector2& c1, const Vector2& c2, const Vector2& c3) noexcept
        : fX0(c0.x), fY0(c0.y), fX3(c3.x), fY3(c3.y), fX2(c2.x), fY2(c2.y), fX1(c1.x), fY1(c1.y) {}

    Vector2 Evaluate(UnitInterval t) const override;
    // Crossings at parameters in [0, 1], in the order the root solver gives them. A polynomial
    // of lower degree in that coordinate is solved as such; a constant one reports nothing.
    void XValuesAtY(double y, std::vector<double>& xs) const override;
    void YValuesAtX(double x, std::vector<double>& ys) const override;

private:
    double fX0, fY0, fX3, fY3, fX2, fY2, fX1, fY1;
};
