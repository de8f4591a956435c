#pragma once
// What every layer of a map shares: its coordinate spaces, the anchor of its recorded drawing,
// the carrying of plane curves into pixels, the hand-over of a raster layer's image, and the
// stroking of pixel polylines as fitted Bezier chains.
//
// The spaces of a map layer (all doubles):
//   spherical - latitude and longitude in radians, on the map's datum;
//   plane     - the output of the map's full projection, on a sphere of radius 1;
//   pixel     - the range map's pixel grid: plane * fMatrix, columns from the left and rows from
//               the top, a pixel's centre at whole coordinates;
//   layer     - points (1/72 inch), y up, as recorded in the display list: the range map's
//               map plane divided by fResolution. DisplayMatrix carries pixel to layer.

#include "boundaries/bezier/Bezier.h"
#include "imaging/flatten/FlattenedCurve.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Vector2.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class AnchoredDisplayList;
class DisplayList;
class IGraphicsPort;
class ITiledImage;
namespace IRangeMap {
class Class;
}

namespace Render {

// Pixel to layer coordinates for a range map and a resolution in pixels per point. NaN elements
// for a resolution that is zero or NaN.
GraphicsMatrix DisplayMatrix(const IRangeMap::Class& rangeMap, double resolution);

// The layer rectangle that maps onto the map's image: the centres of the outer pixel columns and
// rows widened by half a pixel on every side, in layer coordinates. First is the top-left corner.
std::pair<Vector2, Vector2> LayerAnchor(const IRangeMap::Class& rangeMap, double resolution);

// A layer's recorded drawing anchored to the map's image.
std::shared_ptr<AnchoredDisplayList> AnchorLayer(std::shared_ptr<DisplayList> list, const IRangeMap::Class& rangeMap,
                                                 double resolution);

// A plane curve carried into pixels: source(t) * matrix, and (NaN, NaN) where the range map does
// not count the plane point as on the map, so that flattening breaks the curve there; a point on
// a pixel edge counts when a pixel on either side is on the map. A point the projection cannot
// map (NaN) is passed on as it is.
class Scaler final : public IParametricCurve {
public:
    // `matrix` is the map's fMatrix; the range map's map-plane matrix decides "on the map".
    Scaler(std::shared_ptr<const IParametricCurve> source, const GraphicsMatrix& matrix,
           std::shared_ptr<const IRangeMap::Class> rangeMap);
    Vector2 Evaluate(UnitInterval t) const override;

private:
    std::shared_ptr<const IParametricCurve> fSource;
    GraphicsMatrix fMatrix;
    GraphicsMatrix fToMapPlane;
    std::shared_ptr<const IRangeMap::Class> fRangeMap;
};

// Through this a raster layer hands the renderer the tiled image it is about to fill, once per
// layer, before it fills it.
class SetRasterImageFunctor {
public:
    virtual ~SetRasterImageFunctor() = default;
    virtual void SetImage(unsigned layerIndex, std::shared_ptr<ITiledImage> image) = 0;
};

// Every path handed to the port holds at most this many segments: a longer chain is stroked in
// runs of kStrokeRun while kLongChain or more segments remain.
inline constexpr std::size_t kStrokeRun = 7900;
inline constexpr std::size_t kLongChain = 8000;

// Strokes a fitted chain (pixel coordinates) through `matrix`: move_to, curve_to per segment,
// stroke after each run and at the end. An empty chain draws nothing.
void StrokeBezierChain(IGraphicsPort& port, const std::vector<Bezier::Segment>& chain, const GraphicsMatrix& matrix);

// Fits a chain of cubic segments to pixel points within `tolerance` pixels and strokes it through
// `matrix`. Fewer than two usable points draw nothing. When the thread's cancel flag is raised
// during the fit, the part fitted so far is drawn and the flag left for the caller.
void DrawFittedPolyline(IGraphicsPort& port, const std::vector<Vector2>& points, const GraphicsMatrix& matrix,
                        double tolerance);
// The chains DrawFittedPolyline fits to each piece, in order (an empty chain where it would draw
// nothing), for fitting on one thread and stroking on another.
std::vector<std::vector<Bezier::Segment>> FitPolylines(const FlattenedCurve::Paths<Vector2>& pieces, double tolerance);
// Each piece in order.
void DrawFittedPolylines(IGraphicsPort& port, const FlattenedCurve::Paths<Vector2>& pieces,
                         const GraphicsMatrix& matrix, double tolerance);
// Pieces whose samples carry their curve parameter: the points alone are drawn.
void DrawParameterisedPieces(IGraphicsPort& port, const FlattenedCurve::Paths<ParameterVector>& pieces,
                             const GraphicsMatrix& matrix, double tolerance);

}  // namespace Render
