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
//
// Excludes decides about a plane point the buckets keep (one just beyond the map's rim, where a
// search ends on the rim after its restarts): it cuts the cells that may hold the point into
// quarters until every piece leaves it out, or gives up. A piece's image is taken to lie within
// its corners' quadrilateral grown by its own size, or, where the map is smooth at the piece's
// scale (the images' bend from the bilinear form of the corners falls at least by half over a
// halving, as a smooth map's falls by a quarter), by the bend measured across its parent (about
// four times its own) and at least 1/64 of its size.

#include "numerics/geometry/Vector2.h"
#include "projectionbase/ForwardTransformation.h"
#include "runtime/threads/RunOnce.h"

#include <cstdint>
#include <memory>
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

    // True when `target` is surely the image of no point of the sphere under `forward` (the
    // mapping the cover was made of) to within 1e-9 of its length or of 1, whichever is larger;
    // false when it may be one or the cells cannot tell within `budget` forward evaluations (and
    // 24 halvings below the cover's 2-degree cells). The cells that may hold the target are
    // halved while they still may; a cell across a cut keeps only its corners' neighbourhoods (as
    // in the cover). It gives up at once where a cell's corners surround the target (the target
    // is then most likely on the map), where a corner has no image or lies beyond the map's usual
    // reach (next to a point sent to infinity), and next to the seam's own images. Always false
    // without a cover; true, without evaluations, where MayContain is false.
    bool Excludes(const Vector2& target, const ForwardTransformation& forward, int budget = 400) const;

    // A plane box.
    struct Box {
        double left, right, bottom, top;
    };

private:
    static constexpr int kBuckets = 256;
    // Each 2-degree cell's corners' images, rows of longitudes from the south pole, for Excludes.
    std::vector<Vector2> fCorners;
    // The union of the boxes each 2-degree cell added, row-major like the cells, and the boxes of
    // the seam's own images.
    std::vector<Box> fCellAreas, fSeamAreas;
    double fMedian = 0, fReach = 0;
    double fLeft = 0, fBottom = 0, fBucketWidth = 0, fBucketHeight = 0;
    std::vector<std::uint8_t> fMarked;  // kBuckets rows of kBuckets, bottom row first; empty without a cover
};

// One cover for every numeric inverter of one mapping (the copies of a projection invert the same
// one): the first request makes it, later ones share it.
class SharedImageCover {
public:
    // The cover, made from `forward` on the first call (on the caller's thread, while others wait);
    // every later call returns it, whatever mapping it passes. An exception of the mapping passes
    // through and leaves nothing made.
    const ImageCover& Get(const ForwardTransformation& forward);

    // The cover when a call of Get has made it, else null; never waits.
    const ImageCover* IfMade() const noexcept { return fOnce.Done() ? fCover.get() : nullptr; }

private:
    OnceFlag fOnce;
    std::unique_ptr<const ImageCover> fCover;
};
