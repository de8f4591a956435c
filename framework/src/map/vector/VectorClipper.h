#pragma once
// The map's projection seen through its raster: spherical points straight to pixel coordinates
// (plane * fMatrix, columns from the left, rows from the top), NaN wherever the point does not
// land on the map, and pixel points back to the globe. Vector lines are projected through one of
// these so that leaving the map and leaving the projection's range look the same.

#include "mapdata/segments/PackedSpherical.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "projectionbase/ForwardTransformation.h"

#include <span>

class IFullProjection;
class Projection;
class RangeTest;
class RotationTransform;
namespace IRangeMap {
class Class;
}
template <unsigned N>
class PixelMap;

namespace Render {

// A clipper remembers the last pixel it asked the range map about, so it belongs to one thread.
class Clipper final : public IProjectionBase {
public:
    // Neither the projection nor the range map is owned; both must outlive the clipper, and so
    // must `matrix` (the map's plane-to-pixel matrix), which is held by reference; the
    // projection's chain must not change while the clipper is used (its steps are read now). With
    // `rangeTest` the projection's range test (the user boundary) is applied to every forward
    // point whatever the projection's own flag says; without it the flag decides. The inverse of
    // the matrix is taken now.
    Clipper(const IFullProjection& projection, const IRangeMap::Class& rangeMap, const GraphicsMatrix& matrix,
            bool rangeTest = false);

    // Pixel coordinates of a point (radians, with height); (NaN, NaN) where the projection has no
    // image or the range map does not count the pixel position as on the map.
    Vector2 Forward(const Spherical& point) const override;
    // Forward of each point unpacked (PackedSpherical::Unpack) into `pixels`, which is as long:
    // the same pixels, with the checks that hold for every point taken once for the run.
    void Forward(std::span<const PackedSpherical> points, std::span<Vector2> pixels) const;
    // Forward of each point into `pixels`, which is as long: the same pixels, a run at a time.
    void Forward(std::span<const Spherical> points, std::span<Vector2> pixels) const;
    // The spherical point of a pixel point; NaN where the projection has no inverse there. No
    // on-map test.
    Spherical Inverse(const Vector2& pixel) const override;

private:
    // The projection's forward as `rangeTest` chose it.
    Vector2 PlanePoint(const Spherical& point) const;
    // The pixel of a plane point, NaN where it is NaN or off the map.
    Vector2 MapPixel(const Vector2& plane) const;
    // MapPixel of each plane point, in place.
    void MapPixels(std::span<Vector2> planes) const;

    const IFullProjection& fProjection;
    const IRangeMap::Class& fRangeMap;
    const GraphicsMatrix& fMatrix;
    GraphicsMatrix fInverseMatrix;
    // Whether the range map counts the pixel position (pixel grid coordinates) as on the map.
    bool IsOnMap(const Vector2& plane, const Vector2& pixel) const;
    // IsOnMap where the cells do not answer: beyond the grid, or a range map without codes.
    bool IsOnMapAsked(const Vector2& plane, double column, double row, bool inGrid) const;

    // The projection plane to the range map's map plane, where its on-map test is asked for
    // positions beyond the pixel grid.
    GraphicsMatrix fToMapPlane;
    bool fRangeTest;
    // The projection's forward steps (IFullProjection::ForwardSteps) where its chain has them,
    // taken here without the chain's calls and choices per point; fClass null where it has none.
    const Projection* fClass = nullptr;
    const RotationTransform* fTurn = nullptr;
    bool fUnit = false;
    const RangeTest* fTest = nullptr;
    // The class's forward alone, neither turn nor test: a point with finite angles and height
    // goes straight to fClass.
    bool fClassAlone = false;
    double fGridWidth, fGridHeight;
    // The range map's own codes, where it has them (null else): a pixel of the grid is on the
    // map when its code is above exterior, read here without a call through the range map.
    const PixelMap<2>* fCells;
    // For a range map without codes, consecutive points of a line mostly fall into one pixel: the
    // last answer is kept.
    mutable double fLastColumn, fLastRow;
    mutable bool fLastOnMap = false;
};

}  // namespace Render
