#include "projection/inversion/ImageCover.h"

#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRows = 91;      // latitudes -90 .. 90 by 2 degrees
constexpr int kColumns = 181;  // longitudes -180 .. 180 by 2 degrees
constexpr double kStep = 2 * lum::kRadiansPerDegree;
// How far a seam corner, or a pole corner without an image, is taken inside the sphere.
constexpr double kInside = 1e-9;

using Box = ImageCover::Box;

// A cell of the sphere with its corners' images: c[0] at (latitude, longitude), c[1] east of it,
// c[2] north of it, c[3] north-east.
struct Cell {
    double latitude, longitude, size;
    Vector2 c[4];
};

Box BoxOf(const Cell& cell) noexcept {
    Box box{cell.c[0].x, cell.c[0].x, cell.c[0].y, cell.c[0].y};
    for (const Vector2& v : cell.c) {
        box.left = std::fmin(box.left, v.x);
        box.right = std::fmax(box.right, v.x);
        box.bottom = std::fmin(box.bottom, v.y);
        box.top = std::fmax(box.top, v.y);
    }
    return box;
}

Box Union(const Box& a, const Box& b) noexcept {
    return {std::fmin(a.left, b.left), std::fmax(a.right, b.right), std::fmin(a.bottom, b.bottom), std::fmax(a.top, b.top)};
}

bool Holds(const Box& box, const Vector2& v) noexcept {
    return v.x >= box.left && v.x <= box.right && v.y >= box.bottom && v.y <= box.top;
}

double SizeOf(const Box& box) noexcept { return std::fmax(box.right - box.left, box.top - box.bottom); }

// `grow` with the closing tolerance, 1e-10 of the image's length or of 1, far inside the margin
// added.
double Growth(const Box& box, double grow) noexcept {
    const double reach = std::fmax(std::fabs(box.left), std::fabs(box.right)) + std::fmax(std::fabs(box.bottom), std::fabs(box.top));
    return grow + 1e-9 * std::fmax(1.0, reach);
}

Box Grown(const Box& box, double grow) noexcept {
    grow = Growth(box, grow);
    return {box.left - grow, box.right + grow, box.bottom - grow, box.top + grow};
}

// The image of (latitude, longitude) as a corner of a cell. A point on the seam is taken kInside
// on its cell's side, as a map may draw the seam itself on either edge (the cover adds the
// seam's own images apart); a pole without an image kInside within the sphere. NaN when there is
// none.
Vector2 ImageAt(const ForwardTransformation& forward, double latitude, double longitude) {
    if (std::fabs(longitude) == lum::kPi) longitude -= std::copysign(kInside, longitude);
    Vector2 image = forward.Forward({latitude, longitude, 0});
    if (!image.IsValid() && std::fabs(latitude) == lum::kHalfPi) image = forward.Forward({latitude - std::copysign(kInside, latitude), longitude, 0});
    return std::isfinite(image.x) && std::isfinite(image.y) ? image : Vector2::NaN();
}

// How far the images of a cell's edge midpoints and centre lie from the bilinear form of its
// corners' images c (south-west, south-east, north-west, north-east).
double Bend(const Vector2 (&c)[4], const Vector2& south, const Vector2& west, const Vector2& middle, const Vector2& east,
            const Vector2& north) noexcept {
    const double edges = std::fmax(std::fmax((south - (c[0] + c[1]) * 0.5).LengthSquared(), (north - (c[2] + c[3]) * 0.5).LengthSquared()),
                                   std::fmax((west - (c[0] + c[2]) * 0.5).LengthSquared(), (east - (c[1] + c[3]) * 0.5).LengthSquared()));
    return lum::Sqrt(std::fmax(edges, (middle - (c[0] + c[1] + c[2] + c[3]) * 0.25).LengthSquared()));
}

// Cells whose box is larger than kLarge times the cells' median size are cut into four, down to
// kDepth halvings (2 degrees / 16): an interruption, the seam of a map centred elsewhere or a pole
// drawn as a long line would otherwise grow its cells' boxes over much of the map.
constexpr double kLarge = 4;
constexpr int kDepth = 4;
// A cell of the last halving whose box kept more than this part of the size it had two halvings
// before straddles a cut (a continuous image shrinks with its cell; near a vertex where it goes
// as the square root of the distance, to a half over two halvings).
constexpr double kKept = 0.9;

// The quarters of a cell of box size `size`: their sizes, the largest of those that kept at most
// kKept of it (no cut crosses them), and the bend of the five new corners.
struct Quarters {
    Cell cells[4];
    double sizes[4];
    double siblings = 0;
    double bend = 0;
};

// The quarters of `cell` with five new corners' images (the far edges clamped to the pole and the
// seam, which the sums may pass by a rounding); false when one has no image.
bool Quarter(const ForwardTransformation& forward, const Cell& cell, double size, Quarters& q) {
    const double half = cell.size / 2, la = cell.latitude, lo = cell.longitude;
    const double laHalf = la + half, loHalf = lo + half;
    const double laEnd = std::fmin(la + cell.size, lum::kHalfPi), loEnd = std::fmin(lo + cell.size, lum::kPi);
    const Vector2 south = ImageAt(forward, la, loHalf), west = ImageAt(forward, laHalf, lo), middle = ImageAt(forward, laHalf, loHalf),
                  east = ImageAt(forward, laHalf, loEnd), north = ImageAt(forward, laEnd, loHalf);
    for (const Vector2& v : {south, west, middle, east, north})
        if (!v.IsValid()) return false;
    q.cells[0] = {la, lo, half, {cell.c[0], south, west, middle}};
    q.cells[1] = {la, lo + half, half, {south, cell.c[1], middle, east}};
    q.cells[2] = {la + half, lo, half, {west, middle, cell.c[2], north}};
    q.cells[3] = {la + half, lo + half, half, {middle, east, north, cell.c[3]}};
    for (int k = 0; k < 4; ++k) {
        q.sizes[k] = SizeOf(BoxOf(q.cells[k]));
        if (q.sizes[k] <= kKept * size) q.siblings = std::fmax(q.siblings, q.sizes[k]);
    }
    q.bend = Bend(cell.c, south, west, middle, east, north);
    return true;
}

class Builder {
public:
    Builder(const ForwardTransformation& forward, double median, double reach) noexcept
        : fForward(forward), fMedian(median), fReach(reach) {}

    // Adds the boxes of `cell`, whose sizes one and two halvings before were `parent` and
    // `grandparent`, and `local` the largest size among its siblings that no cut crosses; false
    // when a point of it has no image.
    bool Add(const Cell& cell, int depth, double parent, double grandparent, double local, std::vector<Box>& boxes) const {
        const Box box = BoxOf(cell);
        const double size = SizeOf(box);
        if (size <= kLarge * fMedian || depth == kDepth) {
            if (depth == kDepth && size > kKept * grandparent && Bounded(cell)) {
                // Across a cut: each side's part of a cell this small lies next to its corners,
                // within the size of a sibling on one side (twice over, for a vertex of the map
                // next to the cut, where the image moves faster towards the vertex).
                const double grow = std::fmax(kLarge * fMedian, 2 * local);
                for (const Vector2& v : cell.c) boxes.push_back(Grown({v.x, v.x, v.y, v.y}, grow));
            } else {
                boxes.push_back(Grown(box, std::fmax(size, fMedian)));
            }
            return true;
        }
        Quarters q;
        if (!Quarter(fForward, cell, size, q)) return false;
        for (int k = 0; k < 4; ++k)
            if (!Add(q.cells[k], depth + 1, size, parent, q.siblings, boxes)) return false;
        return true;
    }

    double Reach() const noexcept { return fReach; }

private:
    // Whether the cell's corners lie within the map's usual reach: a cell next to a point the map
    // sends to infinity keeps its size over every halving too, and its inside runs out beyond any
    // corner.
    bool Bounded(const Cell& cell) const noexcept {
        for (const Vector2& v : cell.c)
            if (!(v.LengthSquared() <= fReach * fReach)) return false;
        return true;
    }

    const ForwardTransformation& fForward;
    double fMedian, fReach;
};

// Excludes' cells go down to 2 degrees / 2^24 (about 2e-9 rad), where a cell's image is still
// larger than the 1e-9 rad by which the corners on the seam are taken inside it.
constexpr int kFinest = 24;
// A bend that falls to at most half of its parent's over a halving is a smooth map's.
constexpr double kSmoothBend = 0.5;
// The forward evaluations of one halving: the four children's new corners.
constexpr int kHalvingCost = 5;

// Whether `target` lies inside the quadrilateral of the cell's corners' images, taken round.
bool Surrounds(const Cell& cell, const Vector2& target) noexcept {
    const Vector2 ring[4] = {cell.c[0], cell.c[1], cell.c[3], cell.c[2]};
    bool inside = false;
    for (int k = 0, j = 3; k < 4; j = k++) {
        const Vector2 &a = ring[k], &b = ring[j];
        if ((a.y > target.y) != (b.y > target.y) && target.x < (b.x - a.x) * (target.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// The squared distance of `target` from the segment from a to b.
double SegmentDistanceSquared(const Vector2& a, const Vector2& b, const Vector2& target) noexcept {
    const Vector2 ab = b - a, at = target - a;
    const double length = ab.LengthSquared();
    const double t = length > 0 ? std::clamp((at.x * ab.x + at.y * ab.y) / length, 0.0, 1.0) : 0.0;
    return (at - ab * t).LengthSquared();
}

// Whether `target` lies farther than `grow` (and the closing tolerance beyond it, as in Grown)
// from the quadrilateral of the cell's corners' images: a cell drawn slanted along a rim leaves
// out points that its box, grown, would keep.
bool FarFromCell(const Cell& cell, const Box& box, double grow, const Vector2& target) noexcept {
    if (Surrounds(cell, target)) return false;
    const double reach = Growth(box, grow);
    const Vector2 ring[4] = {cell.c[0], cell.c[1], cell.c[3], cell.c[2]};
    for (int k = 0, j = 3; k < 4; j = k++)
        if (!(SegmentDistanceSquared(ring[j], ring[k], target) > reach * reach)) return false;
    return true;
}


// The bend of the block of 2 half by 2 half cells of the corner grid `corners` from corner (row,
// column).
double BlockBend(const std::vector<Vector2>& corners, int row, int column, int half) noexcept {
    const auto at = [&](int i, int j) { return corners[(row + i * half) * kColumns + column + j * half]; };
    const Vector2 c[4] = {at(0, 0), at(0, 2), at(2, 0), at(2, 2)};
    return Bend(c, at(0, 1), at(1, 0), at(1, 1), at(1, 2), at(2, 1));
}

// The halving of the cells that hold one target (ImageCover::Excludes).
class Refiner {
public:
    Refiner(const ForwardTransformation& forward, const Vector2& target, double median, double reach, int budget) noexcept
        : fForward(forward), fTarget(target), fMedian(median), fReach(reach), fBudget(budget) {}

    // Whether no point of `cell` (`depth` halvings below the cover's cells) maps to the target:
    // its sizes one and two halvings before were `parent` and `grandparent`, `local` is the
    // largest size among its siblings that no cut crosses, as in Builder::Add; `bend` and
    // `parentBend` are the bends (Bend) measured across its parent and its grandparent (for a
    // cover's cell, across the blocks of 2 by 2 and 4 by 4 cells it lies in). A cell's image lies
    // within its corners' box grown by its size, or, across a cut (its box as large as its
    // grandparent's, or than kLarge medians), next to its corners; a cell that cannot tell is
    // halved, down to kFinest.
    bool Excludes(const Cell& cell, int depth, double parent, double grandparent, double local, double bend, double parentBend) {
        for (const Vector2& v : cell.c)
            if (!(v.LengthSquared() <= fReach * fReach)) return false;  // next to a point sent to infinity
        const Box box = BoxOf(cell);
        const double size = SizeOf(box);
        const bool across = (depth >= 2 && size > kKept * grandparent) || size > kLarge * fMedian;
        // Where the map is smooth at the cell's scale its images bend less at each halving, by a
        // quarter (the quadratic part of the map): then the cell's image lies within the bend
        // measured across its parent (about four times its own) of its corners' quadrilateral,
        // and not less than 1/64 of its size. A bend that falls more slowly (next to a vertex or a
        // cut) leaves the growth at the cell's size.
        const double grow = !across && bend <= kSmoothBend * parentBend ? std::fmax(bend, size / 64) : size;
        if (!Holds(Grown(box, size), fTarget) || (!across && FarFromCell(cell, box, grow, fTarget))) {
            if (!SeamHolds(cell)) return true;
        } else if (across && depth >= 2 && (depth <= kDepth || local > 0)) {
            // Each side's part of a cell across a cut lies next to its corners (Builder::Add).
            const double nearby = depth <= kDepth ? std::fmax(kLarge * fMedian, 2 * local) : 2 * local;
            bool near = false;
            for (const Vector2& v : cell.c) near = near || Holds(Grown({v.x, v.x, v.y, v.y}, nearby), fTarget);
            if (!near && !SeamHolds(cell)) return true;
        }
        if (!across && Surrounds(cell, fTarget)) return false;
        if (depth == kFinest || (fBudget -= kHalvingCost) < 0) return false;

        Quarters q;
        if (!Quarter(fForward, cell, size, q)) return false;
        // A child whose corners surround the target ends the search before its siblings' halvings.
        for (int k = 0; k < 4; ++k)
            if (!(depth + 1 >= 2 && q.sizes[k] > kKept * parent) && q.sizes[k] <= kLarge * fMedian && Surrounds(q.cells[k], fTarget))
                return false;
        for (int k = 0; k < 4; ++k)
            if (!Excludes(q.cells[k], depth + 1, size, parent, q.siblings, q.bend, bend)) return false;
        return true;
    }

private:
    // Whether the seam's own images along the cell's edge on it (whose corners were taken kInside
    // off it) may hold the target: the seam may be drawn apart from its sides' edges, and is
    // covered as a stretch of its own, by the box of its ends grown by its size.
    bool SeamHolds(const Cell& cell) {
        const bool west = cell.longitude == -lum::kPi, east = cell.longitude + cell.size >= lum::kPi - 1e-12;
        if (!west && !east) return false;
        const double seam = west ? -lum::kPi : lum::kPi;
        fBudget -= 2;
        Box box{INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (const double latitude : {cell.latitude, std::fmin(cell.latitude + cell.size, lum::kHalfPi)}) {
            const Vector2 image = fForward.Forward({latitude, seam, 0});
            if (std::isfinite(image.x) && std::isfinite(image.y)) box = Union(box, {image.x, image.x, image.y, image.y});
        }
        return box.left <= box.right && Holds(Grown(box, SizeOf(box)), fTarget);
    }

    const ForwardTransformation& fForward;
    Vector2 fTarget;
    double fMedian, fReach;
    int fBudget;
};

}  // namespace

ImageCover::ImageCover(const ForwardTransformation& forward) {
    std::vector<Vector2> corners(kRows * kColumns);
    std::vector<double> lengths;
    lengths.reserve(corners.size());
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            // The last row and column are the pole and the seam themselves, not 2 degrees short of
            // them by rounding.
            const double latitude = i == kRows - 1 ? lum::kHalfPi : -lum::kHalfPi + i * kStep;
            const double longitude = j == kColumns - 1 ? lum::kPi : -lum::kPi + j * kStep;
            const Vector2 image = ImageAt(forward, latitude, longitude);
            if (!image.IsValid()) return;  // no cover
            corners[i * kColumns + j] = image;
            lengths.push_back(image.Length());
        }
    }

    std::vector<Cell> cells;
    cells.reserve((kRows - 1) * (kColumns - 1));
    std::vector<double> sizes;
    sizes.reserve(cells.capacity());
    for (int i = 0; i + 1 < kRows; ++i) {
        for (int j = 0; j + 1 < kColumns; ++j) {
            cells.push_back({-lum::kHalfPi + i * kStep, -lum::kPi + j * kStep, kStep,
                             {corners[i * kColumns + j], corners[i * kColumns + j + 1], corners[(i + 1) * kColumns + j],
                              corners[(i + 1) * kColumns + j + 1]}});
            sizes.push_back(SizeOf(BoxOf(cells.back())));
        }
    }
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    const double median = sizes[sizes.size() / 2];
    // The map's usual reach: four times the length of the 95th percentile of the corners' images.
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() * 95 / 100, lengths.end());
    const Builder builder(forward, median, 4 * lengths[lengths.size() * 95 / 100]);

    std::vector<Box> boxes;
    boxes.reserve(cells.size() * 5 / 4);
    std::vector<Box> areas;
    areas.reserve(cells.size());
    for (const Cell& cell : cells) {
        const std::size_t first = boxes.size();
        if (!builder.Add(cell, 0, INFINITY, INFINITY, 0, boxes)) return;  // no cover
        areas.push_back(boxes[first]);
        for (std::size_t k = first + 1; k < boxes.size(); ++k) areas.back() = Union(areas.back(), boxes[k]);
    }
    const std::size_t seamFirst = boxes.size();
    // The seam's own images, which the corners took kInside off it. Where a stretch of the seam
    // is drawn on the edge of one of its sides (its ends' images are that side's corners') the
    // cells cover it; elsewhere the stretch gets its own grown box.
    for (const double side : {-lum::kPi, lum::kPi}) {
        Vector2 last;
        int lastSide = 0;  // the edge the last node lies on: -1 or 1 for the seam's west or east side, 0 neither
        for (int i = 0; i < kRows; ++i) {
            const double latitude = i == kRows - 1 ? lum::kHalfPi : -lum::kHalfPi + i * kStep;
            const Vector2 image = forward.Forward({latitude, side, 0});
            const bool finite = std::isfinite(image.x) && std::isfinite(image.y);
            const double close = 1e-6 * std::fmax(1.0, image.Length());
            const int onSide = !finite                                                              ? 0
                               : (image - corners[i * kColumns + kColumns - 1]).Length() <= close ? 1
                               : (image - corners[i * kColumns]).Length() <= close                ? -1
                                                                                                  : 0;
            if (finite && last.IsValid() && !(onSide != 0 && onSide == lastSide)) {
                const Box box{std::fmin(last.x, image.x), std::fmax(last.x, image.x), std::fmin(last.y, image.y), std::fmax(last.y, image.y)};
                boxes.push_back(Grown(box, std::fmax(SizeOf(box), median)));
            } else if (finite && onSide == 0) {
                boxes.push_back(Grown({image.x, image.x, image.y, image.y}, median));
            }
            last = finite ? image : Vector2::NaN();
            lastSide = onSide;
        }
    }

    std::vector<Box> seamAreas(boxes.begin() + static_cast<std::ptrdiff_t>(seamFirst), boxes.end());

    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const Box& box : boxes) {
        left = std::fmin(left, box.left);
        right = std::fmax(right, box.right);
        bottom = std::fmin(bottom, box.bottom);
        top = std::fmax(top, box.top);
    }
    if (!std::isfinite(right - left) || !std::isfinite(top - bottom) || !(right > left) || !(top > bottom)) return;

    // Each box marks the buckets it touches: +1 at its first bucket, -1 past its last along each
    // axis, summed over both axes afterwards, so that a box as large as the map costs no more
    // than a small one.
    fLeft = left;
    fBottom = bottom;
    fBucketWidth = (right - left) / kBuckets;
    fBucketHeight = (top - bottom) / kBuckets;
    constexpr int kStride = kBuckets + 1;
    std::vector<std::int32_t> counts(kStride * kStride, 0);
    const auto bucket = [](double offset, double width) {
        return std::clamp(static_cast<int>(std::floor(offset / width)), 0, kBuckets - 1);
    };
    for (const Box& box : boxes) {
        const int x0 = bucket(box.left - left, fBucketWidth), x1 = bucket(box.right - left, fBucketWidth) + 1;
        const int y0 = bucket(box.bottom - bottom, fBucketHeight), y1 = bucket(box.top - bottom, fBucketHeight) + 1;
        ++counts[y0 * kStride + x0];
        --counts[y0 * kStride + x1];
        --counts[y1 * kStride + x0];
        ++counts[y1 * kStride + x1];
    }
    for (int y = 0; y < kBuckets; ++y)
        for (int x = 1; x < kBuckets; ++x) counts[y * kStride + x] += counts[y * kStride + x - 1];
    for (int y = 1; y < kBuckets; ++y)
        for (int x = 0; x < kBuckets; ++x) counts[y * kStride + x] += counts[(y - 1) * kStride + x];
    fCorners = std::move(corners);
    fCellAreas = std::move(areas);
    fSeamAreas = std::move(seamAreas);
    fMedian = median;
    fReach = builder.Reach();
    fMarked.resize(kBuckets * kBuckets);
    for (int y = 0; y < kBuckets; ++y)
        for (int x = 0; x < kBuckets; ++x) fMarked[y * kBuckets + x] = counts[y * kStride + x] > 0;
}

bool ImageCover::MayContain(const Vector2& target) const noexcept {
    if (fMarked.empty()) return true;
    const double x = (target.x - fLeft) / fBucketWidth, y = (target.y - fBottom) / fBucketHeight;
    if (!(x >= 0 && y >= 0 && x <= kBuckets && y <= kBuckets)) return !(target.IsValid());
    const int column = std::min(static_cast<int>(x), kBuckets - 1), row = std::min(static_cast<int>(y), kBuckets - 1);
    return fMarked[row * kBuckets + column] != 0;
}

bool ImageCover::Excludes(const Vector2& target, const ForwardTransformation& forward, int budget) const {
    if (fMarked.empty() || !target.IsValid()) return false;
    if (!MayContain(target)) return true;
    if (!(target.LengthSquared() <= fReach * fReach)) return false;
    for (const Box& box : fSeamAreas)
        if (Holds(box, target)) return false;
    Refiner refiner(forward, target, fMedian, fReach, budget);
    for (int i = 0; i + 1 < kRows; ++i) {
        for (int j = 0; j + 1 < kColumns; ++j) {
            if (!Holds(fCellAreas[i * (kColumns - 1) + j], target)) continue;
            const Cell cell{-lum::kHalfPi + i * kStep, -lum::kPi + j * kStep, kStep,
                            {fCorners[i * kColumns + j], fCorners[i * kColumns + j + 1], fCorners[(i + 1) * kColumns + j],
                             fCorners[(i + 1) * kColumns + j + 1]}};
            // The bends of the blocks of 2 by 2 and 4 by 4 cells this one lies in, from the
            // corners alone (the last blocks of a row or column end on the pole or the seam).
            const double blockBend = BlockBend(fCorners, std::min(i - i % 2, kRows - 3), std::min(j - j % 2, kColumns - 3), 1);
            const double outerBend = BlockBend(fCorners, std::min(i - i % 4, kRows - 5), std::min(j - j % 4, kColumns - 5), 2);
            if (!refiner.Excludes(cell, 0, INFINITY, INFINITY, 0, blockBend, outerBend)) return false;
        }
    }
    return true;
}

const ImageCover& SharedImageCover::Get(const ForwardTransformation& forward) {
    RunOnce(fOnce, [&] { fCover = std::make_unique<const ImageCover>(forward); });
    return *fCover;
}
