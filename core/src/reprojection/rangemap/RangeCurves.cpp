/*
 * Evaluates range edges in pixel coordinates: arcs pass through the map's bounded Forward, plane
 * curves skip it, and both end in PlaneToPixel.
 */
#include "reprojection/rangemap/RangeCurves.h"

#include "reprojection/rangemap/RangeMap.h"

namespace IRangeMap {

Vector2 RangeCurve::Evaluate(UnitInterval t) const {
    const Vector2 p = fMap->PlaneToPixel(fMap->Forward(fArc.PointAt(t), true));
    if (!fClipped || (Between(fCorner0.x, p.x, fCorner1.x) && Between(fCorner1.y, p.y, fCorner0.y))) return p;
    return Vector2::NaN();
}

Vector2 RangeXYCurve::Evaluate(UnitInterval t) const { return fMap->PlaneToPixel(fCurve->Evaluate(t)); }

Vector2 ClippedRangeXYCurve::Evaluate(UnitInterval t) const {
    // The qualified call bypasses virtual dispatch, which would recurse into this override.
    const Vector2 p = RangeXYCurve::Evaluate(t);
    if (Between(fCorner0.x, p.x, fCorner1.x) && Between(fCorner1.y, p.y, fCorner0.y)) return p;
    return Vector2::NaN();
}

}  // namespace IRangeMap
