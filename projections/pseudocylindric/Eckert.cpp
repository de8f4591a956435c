#include "projections/pseudocylindric/Eckert.h"

namespace PseudocylindricFamily {

IProjection::Boundary EckertCornerOutline(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    // The edges run clockwise from the south-west corner, each starting where the last ended.
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, 0), MakeMeridian(projection, -kPi, 0, kHalfPi),
                           MakeParallel(projection, kHalfPi, -kPi, kE8, 1), MakeMeridian(projection, kE8, kHalfPi, 0),
                           MakeMeridian(projection, kE8, 0, -kHalfPi), MakeParallel(projection, -kHalfPi, kE8, -kPi, 0)});
}

}  // namespace PseudocylindricFamily
