#include "projection/inversion/ImageCover.h"

#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRows = 91;      // latitudes -90 .. 90 by 2 degrees
constexpr int kColumns = 181;  // longitudes -180 .. 180 by 2 degrees
constexpr double kStep = 2 * lum::kRadiansPerDegree;
// How far inside the sphere a pole or seam corner without an image is taken instead.
constexpr double kInside = 1e-9;

struct Box {
    double left, right, bottom, top;
};

}  // namespace

ImageCover::ImageCover(const ForwardTransformation& forward) {
    std::vector<Vector2> corners(kRows * kColumns);
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            // The last row and column are the pole and the seam themselves, not 2 degrees short of
            // them by rounding.
            const double latitude = i == kRows - 1 ? lum::kHalfPi : -lum::kHalfPi + i * kStep;
            const double longitude = j == kColumns - 1 ? lum::kPi : -lum::kPi + j * kStep;
            Vector2 image = forward.Forward({latitude, longitude, 0});
            const bool pole = i == 0 || i == kRows - 1, seam = j == 0 || j == kColumns - 1;
            if (!image.IsValid() && (pole || seam)) {
                const double inLatitude = pole ? latitude - std::copysign(kInside, latitude) : latitude;
                const double inLongitude = seam ? longitude - std::copysign(kInside, longitude) : longitude;
                image = forward.Forward({inLatitude, inLongitude, 0});
            }
            if (!std::isfinite(image.x) || !std::isfinite(image.y)) return;  // no cover
            corners[i * kColumns + j] = image;
        }
    }

    std::vector<Box> boxes;
    boxes.reserve((kRows - 1) * (kColumns - 1));
    std::vector<double> sizes;
    sizes.reserve(boxes.capacity());
    for (int i = 0; i + 1 < kRows; ++i) {
        for (int j = 0; j + 1 < kColumns; ++j) {
            const Vector2 c[] = {corners[i * kColumns + j], corners[i * kColumns + j + 1], corners[(i + 1) * kColumns + j],
                                 corners[(i + 1) * kColumns + j + 1]};
            Box box{c[0].x, c[0].x, c[0].y, c[0].y};
            for (const Vector2& v : c) {
                box.left = std::fmin(box.left, v.x);
                box.right = std::fmax(box.right, v.x);
                box.bottom = std::fmin(box.bottom, v.y);
                box.top = std::fmax(box.top, v.y);
            }
            boxes.push_back(box);
            sizes.push_back(std::fmax(box.right - box.left, box.top - box.bottom));
        }
    }
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    const double floor = sizes[sizes.size() / 2];

    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (Box& box : boxes) {
        // The closing tolerance, 1e-10 of the image's length or of 1, is far inside this.
        const double reach = std::fmax(std::fabs(box.left), std::fabs(box.right)) + std::fmax(std::fabs(box.bottom), std::fabs(box.top));
        const double grow = std::fmax(std::fmax(box.right - box.left, box.top - box.bottom), floor) + 1e-9 * std::fmax(1.0, reach);
        box = {box.left - grow, box.right + grow, box.bottom - grow, box.top + grow};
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
