/*
 * Places windows by pure functions on rectangles, with no state kept between calls. To fit a
 * stored rectangle, BestMonitor scores it against each work area with RectOverlapScore,
 * ConstrainRect moves it in doubles, and Round brings it back to whole pixels. A centred dialog
 * picks its work area in the same way but is only moved, so its size stays. The splash, frame and
 * palette rectangles are computed from one given work area without any search.
 */
#include "win/portable/Placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace WinPlacement {

int RoundCoordinate(double v) {
    const double r = std::floor(v + 0.5);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here;
    // converting it to int would be undefined.
    if (!(r >= double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (r > double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(r);
}

RectI Round(const RectD& r) {
    return {RoundCoordinate(r.left), RoundCoordinate(r.top), RoundCoordinate(r.right), RoundCoordinate(r.bottom)};
}

RectD ToDouble(const RectI& r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }

double RectOverlapScore(const RectD& a, const RectD& b) {
    const RectI ra = Round(a);
    const RectI rb = Round(b);
    // 64-bit: a saturated rectangle must not overflow the product.
    const long long width = (long long)std::min(ra.right, rb.right) - std::max(ra.left, rb.left);
    const long long height = (long long)std::min(ra.bottom, rb.bottom) - std::max(ra.top, rb.top);
    if (width > 0 && height > 0) return double(width) * double(height);
    std::array<double, 4> xs{a.left, a.right, b.left, b.right};
    std::array<double, 4> ys{a.top, a.bottom, b.top, b.bottom};
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // After sorting, the second value is at most the third, so this is never above zero and ranks
    // below a real overlap, which scores at least 1.
    return (xs[1] - xs[2]) + (ys[1] - ys[2]);
}

namespace {
// Moves the interval by its whole overhang, then cuts the opposite end if it now sticks out. In
// bounds 0 to 100, 90 to 130 becomes 60 to 100, while -20 to 130 moves to 0 to 150 and is cut to 0
// to 100.
void ConstrainPlacementAxis(double& low, double& high, double boundLow, double boundHigh) {
    if (boundLow > low) {
        high += boundLow - low;
        low = boundLow;
        if (high > boundHigh) high = boundHigh;
    } else if (boundHigh < high) {
        low -= high - boundHigh;
        high = boundHigh;
        if (low < boundLow) low = boundLow;
    }
}
}  // namespace

RectD ConstrainRect(RectD r, const RectD& bounds) {
    ConstrainPlacementAxis(r.left, r.right, bounds.left, bounds.right);
    ConstrainPlacementAxis(r.top, r.bottom, bounds.top, bounds.bottom);
    return r;
}

int BestMonitor(const RectI& r, const std::vector<RectI>& workAreas) {
    int best = -1;
    double bestScore = 0;
    for (std::size_t i = 0; i < workAreas.size(); ++i) {
        const double score = RectOverlapScore(ToDouble(r), ToDouble(workAreas[i]));
        // The first area is taken whatever its score, because a rectangle off every monitor has
        // only scores of zero or less.
        if (best < 0 || score > bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

RectI FitRectToMonitors(const RectI& r, const std::vector<RectI>& workAreas, RectI* chosen) {
    const int best = BestMonitor(r, workAreas);
    // Without a monitor `chosen` is not written, so it keeps what the caller put there.
    if (best < 0) return r;
    if (chosen) *chosen = workAreas[std::size_t(best)];
    return Round(ConstrainRect(ToDouble(r), ToDouble(workAreas[std::size_t(best)])));
}

RectI CenterOver(int width, int height, const RectI& over) {
    const int left = over.left + ((over.right - over.left) - width) / 2;
    const int top = over.top + ((over.bottom - over.top) - height) / 2;
    return {left, top, left + width, top + height};
}

RectI CenterOverOnWorkArea(int width, int height, const RectI& over, const std::vector<RectI>& workAreas) {
    const RectI centred = CenterOver(width, height, over);
    const int best = BestMonitor(centred, workAreas);
    if (best < 0) return centred;
    const RectI& area = workAreas[std::size_t(best)];
    // The far edge in first, then the near one, which wins for a window larger than the area.
    const auto onArea = [](int low, int size, int areaLow, int areaHigh) {
        return std::max(std::min(low, areaHigh - size), areaLow);
    };
    // On an area from 0 to 1000, a 300 wide dialog at 800 moves to 700; a 1200 wide one is first
    // put at -200, then at 0, and overhangs on the right.
    const int left = onArea(centred.left, width, area.left, area.right);
    const int top = onArea(centred.top, height, area.top, area.bottom);
    return {left, top, left + width, top + height};
}

RectI SplashRect(const RectI& workArea) {
    const int left = (workArea.left + workArea.right) / 2 - kSplashWidth / 2;
    const int top = workArea.top + int(std::nearbyint(0.4 * (workArea.bottom - workArea.top))) - kSplashHeight / 2;
    return {left, top, left + kSplashWidth, top + kSplashHeight};
}

RectI DefaultFrameRect(const RectI& primaryWorkArea) {
    return {primaryWorkArea.left + 2, primaryWorkArea.top + 2, primaryWorkArea.right - 2, primaryWorkArea.bottom - 2};
}

std::vector<RectI> FirstPaletteRects(const RectI& workArea, int top, const std::vector<RectI>& sizes, int gap) {
    std::vector<RectI> placed;
    int right = workArea.right - gap, y = top + gap, columnWidth = 0;
    for (const RectI& size : sizes) {
        const int width = size.right - size.left, height = size.bottom - size.top;
        // The first test keeps a palette taller than the work area at the top of its column;
        // without it, an empty column would be skipped for nothing.
        if (y > top + gap && y + height > workArea.bottom - gap) {
            // Steps past the widest palette of the finished column: with right at 990, a widest of
            // 200 and a gap of 10, the next column ends at 780.
            right -= columnWidth + gap;
            y = top + gap;
            columnWidth = 0;
        }
        placed.push_back({right - width, y, right, y + height});
        y += height + gap;
        columnWidth = std::max(columnWidth, width);
    }
    return placed;
}

}  // namespace WinPlacement
