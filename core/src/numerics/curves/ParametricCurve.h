#pragma once
// Plane curves traced by a parameter t running over the unit interval, from the curve's start
// (t = 0) to its end (t = 1): the segment type of every plane path.

#include "runtime/exceptions/CodedError.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <exception>
#include <vector>

class IParametricCurve {
public:
    // Raised by the curve constructors for an argument out of range (code 0).
    class ParametricCurveError : public lum::CodedError<ParametricCurveError, std::uint32_t> {
    public:
        enum : std::uint32_t { kConstructionParameterOutOfRange = 0 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kConstructionParameterOutOfRange, "ParametricCurveError: ConstructionParameterOutOfRange"},
        };
        static constexpr const char* kUnknownText = "ParametricCurveError: unknown error";
    };

    virtual ~IParametricCurve() = default;
    // The point of the curve at t. Callers that compute t convert it to a UnitInterval first,
    // which throws IntRangeError outside [0, 1]; a NaN t gives a NaN point.
    virtual Vector2 Evaluate(UnitInterval t) const = 0;
};

// A curve that can also report where it crosses horizontal and vertical lines.
class IParametricCurvePlus : public IParametricCurve {
public:
    // Empties `xs`, then appends the x coordinate of every point of the curve whose y is `y`.
    virtual void XValuesAtY(double y, std::vector<double>& xs) const = 0;
    // Empties `ys`, then appends the y coordinate of every point of the curve whose x is `x`.
    virtual void YValuesAtX(double x, std::vector<double>& ys) const = 0;
};
