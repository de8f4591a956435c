#include "numerics/curves/ParametricCurve.h"

const char* IParametricCurve::ParametricCurveError::what() const noexcept {
    return fCode == kConstructionParameterOutOfRange ? "ParametricCurveError: ConstructionParameterOutOfRange"
                                                     : "ParametricCurveError: unknown error";
}
