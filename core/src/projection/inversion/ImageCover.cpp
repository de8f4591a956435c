#include "projection/inversion/ImageCover.h"

#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRows = 91;      // latitudes -90 .. 90 by 2 degrees
constexpr int kColumns = 181;  // longitudes -180 .. 180 by 2 degrees
constexpr double kStep = 2 * lum::kRadiansPerDegree;
// How far a seam corner, or a pole corner without an image, is taken inside the sphere.
constexpr double kInside = 1e-9;

struct Box {
    double left, right, bottom, top;
};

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

double SizeOf(const Box& box) noexcept { return std::fmax(box.right - box.left, box.top - box.bottom); }

Box Grown(const Box& box, double grow) noexcept {
    // The closing tolerance, 1e-10 of the image's length or of 1, is far inside the growth.
    const double reach = std::fmax(std::fabs(box.left), std::fabs(box.right)) + std::fmax(std::fabs(box.bottom), std::fabs(box.top));
    grow += 1e-9 * std::fmax(1.0, reach);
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

// Cells whose box is larger than kLarge times the cells' median size are cut into four, down to
// kDepth halvings (2 degrees / 16): an interruption, the seam of a map centred elsewhere or a pole
// drawn as a long line would otherwise grow its cells' boxes over much of the map.
constexpr double kLarge = 4;
constexpr int kDepth = 4;
// A cell of the last halving whose box kept more than this part of the size it had two halvings
// before straddles a cut (a continuous image shrinks with its cell; near a vertex where it goes
// as the square root of the distance, to a half over two halvings).
constexpr double kKept = 0.9;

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
        // The far edges clamped to the pole and the seam, which the sums may pass by a rounding.
        const double half = cell.size / 2, la = cell.latitude, lo = cell.longitude;
        const double laHalf = la + half, loHalf = lo + half;
        const double laEnd = std::fmin(la + cell.size, lum::kHalfPi), loEnd = std::fmin(lo + cell.size, lum::kPi);
        const Vector2 south = ImageAt(fForward, la, loHalf), west = ImageAt(fForward, laHalf, lo),
                      middle = ImageAt(fForward, laHalf, loHalf), east = ImageAt(fForward, laHalf, loEnd),
                      north = ImageAt(fForward, laEnd, loHalf);
        for (const Vector2& v : {south, west, middle, east, north})
            if (!v.IsValid()) return false;
        const Cell children[] = {{la, lo, half, {cell.c[0], south, west, middle}},
                                 {la, lo + half, half, {south, cell.c[1], middle, east}},
                                 {la + half, lo, half, {west, middle, cell.c[2], north}},
                                 {la + half, lo + half, half, {middle, east, north, cell.c[3]}}};
        double sizes[4], siblings = 0;
        for (int k = 0; k < 4; ++k) {
            sizes[k] = SizeOf(BoxOf(children[k]));
            if (sizes[k] <= kKept * size) siblings = std::fmax(siblings, sizes[k]);
        }
        for (int k = 0; k < 4; ++k)
            if (!Add(children[k], depth + 1, size, parent, siblings, boxes)) return false;
        return true;
    }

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
    for (const Cell& cell : cells)
        if (!builder.Add(cell, 0, INFINITY, INFINITY, 0, boxes)) return;  // no cover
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
