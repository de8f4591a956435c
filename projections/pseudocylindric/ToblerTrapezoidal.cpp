/*
 * Outlines the Tobler-Mercator map and turns the trapezoidal map's two standard parallels into the
 * coefficients that its Width evaluates.
 */
#include "projections/pseudocylindric/ToblerTrapezoidal.h"

namespace PseudocylindricFamily {

IProjection::Boundary ToblerMercator::Outline(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    constexpr double kNorth = kHalfPi - 0x1p-46;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kNorth, kNorth), MakeParallel(projection, kNorth, -kPi, kPi, 1),
                           MakeMeridian(projection, kPi, kNorth, -kNorth), MakeParallel(projection, -kNorth, kPi, -kPi, 0)});
}

Trapezoidal::Trapezoidal(const kit::Inputs& in)
    : phi1(in.parameters.Latitude(kParallel1) * kRadiansPerDegree), phi2(in.parameters.Latitude(kParallel2) * kRadiansPerDegree) {
    equal = phi1 == phi2;
    if (equal) {
        k1 = lum::Cos(phi1);
        k2 = 0;
    } else {
        k1 = lum::Cos(phi2) / (phi1 - phi2);
        k2 = lum::Cos(phi1) / (phi2 - phi1);
    }
    // With both parallels south, Width's differences of |phi| have the opposite sign to the
    // denominators of k1 and k2, so -1 makes the scale positive again.
    sgn = phi1 < 0 && phi2 < 0 ? -1 : 1;
    mirrored = std::copysign(1.0, phi1) == std::copysign(1.0, phi2);
}

}  // namespace PseudocylindricFamily
