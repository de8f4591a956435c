/*
 * Builds the family's outlines in two ways: parallels traced through the given projection, and
 * circles laid directly in the plane. HorizonOutline joins the pieces made by HorizonArc, and
 * FarCircle is a PlaneCircle, so a change to either helper reaches both.
 */
#include "projections/azimuthal/AzimuthalFamily.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/CircleCurve.h"
#include "projection/object/Outline.h"

namespace AzimuthalFamily {

namespace {

// Two thirds of a half turn, the length of each horizon arc.
constexpr double kThird = kPi * 0.6666666666666666;

}  // namespace

IProjection::Boundary AntipodeCircle(const ForwardTransformation& projection) {
    return Projection::MakeOutlineSouthCircle(projection);
}

IProjection::Boundary PlaneCircle(double radius, int direction) {
    return kit::OutlineOf({CircleCurve::Create({radius, 0}, radius, 0, direction * kTwoPi)});
}

IProjection::Boundary FarCircle() { return PlaneCircle(1000000, 1); }

std::shared_ptr<IParametricCurve> HorizonArc(const ForwardTransformation& projection, double latitude, int arc) {
    // Arc 0 runs from -120 to 120 degrees westward across the 180 degree meridian, so it spans 120
    // degrees, not 240. Each arc starts where the one before ends, which closes the outline in the
    // order 0, 1, 2; arc indexes these tables unchecked and must be one of those.
    const double starts[3] = {-kThird, kThird, 0};
    const double ends[3] = {kThird, 0, -kThird};
    return BoundingPlaneCurves::MakeParallel(projection, latitude, starts[arc], ends[arc], 0);
}

IProjection::Boundary HorizonOutline(const ForwardTransformation& projection, double latitude) {
    return kit::OutlineOf({HorizonArc(projection, latitude, 0), HorizonArc(projection, latitude, 1),
                           HorizonArc(projection, latitude, 2)});
}

}  // namespace AzimuthalFamily
