#pragma once
// One vector-database segment on a map: its points joined by great circles, projected into pixel
// coordinates, subdivided until neighbouring pixels lie within about a pixel, broken wherever the
// line leaves the map or jumps (an interruption, the map's seam), thinned in pixel space, and
// stroked into a port in bounded pieces.
//
// Pixel points are "visible" when both coordinates are numbers, and two of them are "close"
// when their squared distance is at most 1.01.

#include "imaging/flatten/FlattenedCurve.h"
#include "mapdata/segments/PackedSpherical.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class IGraphicsPort;

namespace Render {

class Clipper;

// Pixel polylines, in order; an entry may be empty.
using Polyline = std::vector<Vector2>;
using Polylines = FlattenedCurve::Paths<Vector2>;

// Squared pixel distance up to which two projected points count as neighbours.
inline constexpr double kCloseSquared = 1.01;
// Two visible points farther apart than neighbours are joined by a straight step through their
// arc's middle point when that point lies within kFlatness pixels of the middle of their chord
// and the chord is at most kLongestFlatChord pixels long; else each half is taken in turn.
inline constexpr double kFlatness = 0.1;
inline constexpr double kLongestFlatChord = 8;
// The arc parameter step below which the search for the map's edge, or for a jump, stops.
inline constexpr double kSmallestStep = 1e-7;
// Long polylines are stroked in pieces of kPolylineRun segments while kLongPolyline or more points
// are left to stroke (counting the piece's start).
inline constexpr std::size_t kPolylineRun = 31000;
inline constexpr std::size_t kLongPolyline = 32000;

// The polylines of a segment's points (radians after unpacking) through `clipper`, thinned by
// GeneralizePath with `kind` (0 none, 1 Douglas-Peucker, 2 Visvalingam-Whyatt) and `level`
// (pixels). Always at least one polyline; a segment wholly off the map gives one empty polyline.
// Each drawn stretch follows the projected great circles before thinning: its points are the
// database's and the arcs', each step between neighbours or flat as kFlatness says (within about
// kFlatness pixels of the curve). A stretch ends at its last visible point (repeated once, before
// thinning) within an arc step of 1e-7 of the map's edge or of a jump, and the next begins at the
// first visible one after it. Two consecutive points both off the map draw nothing between them.
// The points between two database points are taken by halving the arc's parameter, each as the
// normalised sum of the unit vectors at the ends of its interval: within about
// 1e-16 / (pi - angle) radians of the great circle's own point at that parameter, a few units in
// the last place but for arcs of nearly a half turn (within 1e-10 radians of one, the great
// circle's point is taken). A point between two on the 180th meridian stays on their side of the
// map's seam.
Polylines ProjectVectorSegment(std::span<const PackedSpherical> points, const Clipper& clipper, std::int32_t kind,
                               double level);
// A stretch of a segment projected and subdivided, not yet thinned: its polylines' points one
// after another and where each begins.
struct SegmentPiece {
    std::vector<Vector2> points;
    std::vector<std::size_t> starts{0};
    // Whether the stretch's first point is visible (it then begins the first polyline).
    bool firstVisible = false;
};
// A long segment is drawn in stretches that share their ends (points [0, a], [a, b], ..., [y, n]),
// each projected and subdivided by ProjectSegmentPiece on its own (on any thread, through a
// clipper of that thread's), then joined and thinned in order by ThinSegmentPieces: the polylines
// are ProjectVectorSegment's over the whole segment, point for point. A single piece is a whole
// segment.
SegmentPiece ProjectSegmentPiece(std::span<const PackedSpherical> points, const Clipper& clipper);
Polylines ThinSegmentPieces(std::span<const SegmentPiece> pieces, std::int32_t kind, double level);

// Thinning in pixel coordinates: interior points whose cross product with their neighbours (the
// last point kept and the next input point) is below 0.001 in magnitude go first; then kind 1
// keeps what Douglas-Peucker keeps at tolerance `level`, kind 2 what Visvalingam-Whyatt keeps
// while level squared exceeds the least weight; any other kind stops after the first step. The
// ends are kept by the first step; a closed input (first point equal to last) stays closed.
Polyline GeneralizePath(const Polyline& polyline, std::int32_t kind, double level);

// Strokes each polyline of two or more points through `matrix`: move_to, the other points through
// lines_to (the same as line_to per point), stroke; a polyline of kLongPolyline points or more in pieces of kPolylineRun segments, each next
// piece starting where the last one ended. Null entries and polylines of fewer than two points
// draw nothing.
void DrawPolylines(IGraphicsPort& port, const Polylines& polylines, const GraphicsMatrix& matrix);

}  // namespace Render
