#include "map/vector/VectorClipper.h"

#include "evaluation/full/IFullProjection.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <cmath>
#include <limits>

namespace Render {

namespace {
// Kind 0 of a range map's matrices: the projection plane to its map plane.
constexpr int kClipperPlaneToMapPlane = 0;
}  // namespace

Clipper::Clipper(const IFullProjection& projection, const IRangeMap::Class& rangeMap, const GraphicsMatrix& matrix,
                 bool rangeTest)
    : fProjection(projection),
      fRangeMap(rangeMap),
      fMatrix(matrix),
      fInverseMatrix(!matrix),
      fToMapPlane(rangeMap.GetMatrix(kClipperPlaneToMapPlane, false)),
      fRangeTest(rangeTest) {}

Vector2 Clipper::Forward(const Spherical& point) const {
    const Vector2 plane = fRangeTest ? fProjection.ForwardChecked(point, true) : fProjection.Forward(point);
    const Vector2 pixel = plane * fMatrix;
    if (std::isnan(pixel.x) || std::isnan(pixel.y)) return pixel;
    if (!fRangeMap.IsOnMap(plane * fToMapPlane))
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return pixel;
}

Spherical Clipper::Inverse(const Vector2& pixel) const { return fProjection.Inverse(pixel * fInverseMatrix); }

}  // namespace Render
