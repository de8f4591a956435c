#pragma once
// The direction of the gradient of a projection's areal scale in the local east-north frame, as a
// line: atan2(north, -east) of the analyzer's areal-isocol gradient, in [0, pi). NaN where the
// gradient is undefined.

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

namespace Experimental {

inline double GradientAngle(IProjectionAnalyzer& analyzer, const Spherical& p) {
    IProjectionAnalyzer::Gradient gradient{};
    analyzer.ArealIsocol(p, &gradient);
    double a = lum::Atan2(gradient.north, -gradient.east).ToScalar();
    if (a < 0) a += lum::kPi;
    if (a >= lum::kPi) a -= lum::kPi;
    return a;
}

}  // namespace Experimental
