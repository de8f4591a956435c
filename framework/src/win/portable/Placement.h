#pragma once
// The arithmetic of window placement, apart from the window system so that it can be tested
// natively: rounding stored rectangles, scoring how well a rectangle meets a monitor, keeping a
// rectangle on the monitor it meets best, centring, and the splash's place. Plain types only: the
// window shell includes this header under the Windows headers.

#include <cstddef>
#include <vector>

namespace WinPlacement {

// Screen rectangles, y down: left <= right and top <= bottom for a proper one.
struct RectD {
    double left, top, right, bottom;
    bool operator==(const RectD&) const = default;
};
struct RectI {
    int left, top, right, bottom;
    bool operator==(const RectI&) const = default;
};

// floor(v + 0.5); values beyond the int range saturate (a damaged preference must not overflow).
int RoundCoordinate(double v);
RectI Round(const RectD& r);
RectD ToDouble(const RectI& r);

// Positive: the area (pixels squared) the two rounded rectangles share. Otherwise zero or
// negative, more negative the farther apart they lie (sum of the x and y gaps, unrounded).
double RectOverlapScore(const RectD& a, const RectD& b);

// Shifts `r` into `bounds`, cutting it only where it is larger; no rounding.
RectD ConstrainRect(RectD r, const RectD& bounds);

// The monitor `r` meets best among the work areas (enumeration order; ties keep the earlier one);
// -1 for an empty list.
int BestMonitor(const RectI& r, const std::vector<RectI>& workAreas);

// `r` moved onto the best monitor's work area (kept in size when it fits, else cut), rounded.
// Returns `r` unchanged when there is no monitor. `chosen`, when given, receives that work area.
RectI FitRectToMonitors(const RectI& r, const std::vector<RectI>& workAreas, RectI* chosen = nullptr);

// A window of the given size centred over `over`; the halves are truncated toward zero.
RectI CenterOver(int width, int height, const RectI& over);

// A dialog of the given size centred over `over` (CenterOver), then moved, never resized, onto the
// work area that rectangle meets best (BestMonitor): wholly on it when it fits; when it is wider
// or taller, its left or top edge on the area's, so that its caption stays in reach. Centred
// only when there is no monitor.
RectI CenterOverOnWorkArea(int width, int height, const RectI& over, const std::vector<RectI>& workAreas);

// The splash window (640 x 410): horizontally centred on the work area, its centre at 40 % of the
// work area's height (0.4 x height rounded half to even).
constexpr int kSplashWidth = 640;
constexpr int kSplashHeight = 410;
RectI SplashRect(const RectI& workArea);

// The frame's first-start rectangle: the primary work area less 2 pixels on every side.
RectI DefaultFrameRect(const RectI& primaryWorkArea);

// The palettes' first places, for windows of the given sizes in order: stacked down the right
// edge of the work area from `top` (below the frame's menu bar), `gap` pixels from the edge and
// from each other; a palette that no longer fits below the last one starts a new column left of
// the widest in the column. No two places overlap, and none reaches above `top`.
std::vector<RectI> FirstPaletteRects(const RectI& workArea, int top, const std::vector<RectI>& sizes, int gap);

}  // namespace WinPlacement
