#pragma once
// A coarse cover of a forward mapping's image, so that a numeric inverter refuses a plane point
// far off the map without searching for it. The sphere is cut into cells of 2 by 2 degrees whose
// corners are the grid of latitudes -90, -88, .. 90 and longitudes -180, -178, .. 180; each cell's
// image is taken to lie within the box of its corners' images grown on every side by the larger
// of the box's width and height (and by at least the median of that size over the cells, against
// a cell whose corners happen to land close together), and a plane grid of 256 by 256 buckets
// marks every bucket such a box touches. A point in an unmarked bucket, or outside them all, is
// the image of no point of the sphere (to the inverters' closing tolerance of 1e-10, far inside
// the growth).
//
// A cell whose box is more than four times that median (an interruption, the seam of a map
// centred elsewhere, a pole drawn as a line) is cut into four, down to cells of 1/8 degree; one
// of those that a cut still crosses is covered by its corners' boxes grown by four medians or
// twice a sibling's size. The seam's corners are taken 1e-9 rad on their cells' side, and the
// seam's own images get boxes where they are not its sides' edges.
//
// The growth holds wherever a map bends less across a cell than its images are apart: everywhere
// but within about 1/200 rad of a point where the map is singular, whose cells' boxes a
// neighbouring cell's growth or the median still covers. A map that has no image at some corner
// inside the sphere (its domain is a part of the sphere) gets no cover: then every point counts
// as covered. A corner on a pole without an image is taken 1e-9 rad inside the sphere instead.

#include "numerics/geometry/Vector2.h"
#include "projectionbase/ForwardTransformation.h"

#include <cstdint>
#include <vector>

class ImageCover {
public:
    // The cover of `forward`'s image: 16,562 forward evaluations, and five more for each cell
    // cut. Exceptions of the mapping pass through.
    explicit ImageCover(const ForwardTransformation& forward);

    // False when `target` is surely the image of no point of the sphere; true when it may be one
    // (always, when the map has no cover), and for a NaN target.
    bool MayContain(const Vector2& target) const noexcept;

    // Whether the map got a cover (every corner had an image and the boxes are finite).
    bool HasCover() const noexcept { return !fMarked.empty(); }

private:
    static constexpr int kBuckets = 256;
    double fLeft = 0, fBottom = 0, fBucketWidth = 0, fBucketHeight = 0;
    std::vector<std::uint8_t> fMarked;  // kBuckets rows of kBuckets, bottom row first; empty without a cover
};
