#include "reprojection/rangemap/FreeRangeMap.h"

#include "reprojection/rangemap/RangeCurves.h"
#include "runtime/angles/Rounding.h"
#include "runtime/settings/SpecialSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace IRangeMap {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Shifts closer than this to a whole pixel are none: they are rounding errors of the frame.
constexpr double kSnapSquared = 0x1p-84;  // (2^-53 * 2048)^2

int SaturatedInt(std::int64_t v) noexcept { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

// A grid side from a rounded length: negative lengths give an empty side, lengths beyond the
// pixel map's reach are too big.
std::uint32_t Side(double length) {
    const std::int64_t r = Math::RoundHalfEven(length);
    if (r > std::int64_t(UINT32_MAX)) throw Error(Error::kMapTooBig);
    return r < 0 ? 0 : static_cast<std::uint32_t>(r);
}

bool IsFiniteBox(const Vector2& p, const Vector2& q) noexcept {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) && std::isfinite(q.y);
}

}  // namespace

void CheckDiagonal(Vector2 topLeft, Vector2 bottomRight) {
    const double limit = SpecialSettings::MaxLinearPixels();
    const double dx = topLeft.x - bottomRight.x, dy = topLeft.y - bottomRight.y;
    if (std::isnan(topLeft.x) || std::isnan(topLeft.y) || std::isnan(bottomRight.x) || std::isnan(bottomRight.y) ||
        !(dx * dx + dy * dy < limit * limit))
        throw Error(Error::kMapTooBig);
}

FreeRangeMap::FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                           const GraphicsMatrix& toMap)
    : ProjectedRangeMap(base, bounded, userPath), fTopLeft(kNaN, kNaN), fBottomRight(kNaN, kNaN) {
    Vector2 topLeft, bottomRight;
    MeasureForProjection(std::move(base), std::move(bounded), std::move(userPath), toMap.Linear(), topLeft, bottomRight);
    // The measurement leaves the translation out; the box moves with it, so that the first
    // pass's grid already covers the range.
    const Vector2 t = toMap.GetTranslation();
    Build(toMap, topLeft + t, bottomRight + t);
    MakeCoverageTable();
}

FreeRangeMap::FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath)
    : ProjectedRangeMap(std::move(base), std::move(bounded), std::move(userPath)), fTopLeft(kNaN, kNaN),
      fBottomRight(kNaN, kNaN) {}

FreeRangeMap::FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                           const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight)
    : ProjectedRangeMap(std::move(base), std::move(bounded), std::move(userPath)), fTopLeft(kNaN, kNaN),
      fBottomRight(kNaN, kNaN) {
    Build(toMap, topLeft, bottomRight);
    MakeCoverageTable();
}

FreeRangeMap::FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                           const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight, bool fixedSize,
                           std::uint32_t width, std::uint32_t height)
    : ProjectedRangeMap(std::move(base), std::move(bounded), std::move(userPath)), fTopLeft(kNaN, kNaN),
      fBottomRight(kNaN, kNaN) {
    CheckDiagonal(topLeft, bottomRight);
    const RangeTestsOff rangeTests(*this);
    const Matrix22 linear = toMap.Linear();
    if (fixedSize) {
        fWidth = width;
        fHeight = height;
        SetFrame(toMap, toMap.GetTranslation() / toMap[0].x);
        fTopLeft = topLeft;
        fBottomRight = bottomRight;
    } else {
        // The grid's top-left corner at the matrix's translation.
        const GraphicsMatrix withoutTranslation = GraphicsMatrix::FromMatrix22(linear, {0, 0});
        SetFrame(withoutTranslation, toMap.GetTranslation() * linear.Inverse());
        Vector2 planeCorner;
        SnapGrid(topLeft, bottomRight, fTopLeft, fBottomRight, planeCorner, fWidth, fHeight);
    }
    Boxes boxes;
    const SharedWorkMap work = TraceRange(boxes);
    if (IsFiniteBox(boxes.allTopLeft, boxes.allBottomRight)) {
        const Vector2 p = boxes.allTopLeft * linear, q = boxes.allBottomRight * linear;
        fInsetTop = SaturatedInt(Math::RoundHalfEven(fTopLeft.y - p.y));
        fInsetLeft = SaturatedInt(Math::RoundHalfEven(p.x - fTopLeft.x));
        fInsetBottom = SaturatedInt(Math::RoundHalfEven(q.y - fBottomRight.y));
        fInsetRight = SaturatedInt(Math::RoundHalfEven(fBottomRight.x - q.x));
    } else if (fWidth == 0 || fHeight == 0 || work->GetPixel(0, 0) != kInterior) {
        // No edge crosses the grid and it is not on the map: there is nothing to draw.
        throw Error(Error::kCantFindInterior);
    }
    // Otherwise the grid lies wholly inside the range (a map of a region of it): no empty bands.
    SettleGridLinePixels(*work, true, fUserPath, CropRectangle(Base()));
    SetFinal(ToTeriorMap(*work));
    MakeCoverageTable();
}

void FreeRangeMap::Build(const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight) {
    const RangeTestsOff rangeTests(*this);
    const SharedWorkMap work = LayOut(toMap, topLeft, bottomRight, true);
    SettleGridLinePixels(*work, true, fUserPath, CropRectangle(Base()));
    SetFinal(ToTeriorMap(*work));
}

void FreeRangeMap::MeasureGrid(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                               const GraphicsMatrix& toMap, Vector2& topLeft, Vector2& bottomRight,
                               Vector2& planeCorner, std::uint32_t& width, std::uint32_t& height) {
    FreeRangeMap map(std::move(base), std::move(bounded), std::move(userPath));
    const RangeTestsOff rangeTests(map);
    map.LayOut(toMap, topLeft, bottomRight, false);
    map.GetGrid(topLeft, bottomRight, planeCorner, width, height);
}

SharedWorkMap FreeRangeMap::LayOut(const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight, bool decide) {
    fInsetTop = fInsetLeft = fInsetBottom = fInsetRight = 0;
    CheckDiagonal(topLeft, bottomRight);
    const double margin = Margin(topLeft, bottomRight);
    const GraphicsMatrix fromMap = !toMap;
    Vector2 w1 = topLeft, w2 = bottomRight;
    SharedWorkMap work;
    for (int pass = 0; pass < 2; ++pass) {
        const Vector2 g1(w1.x - margin, w1.y + margin), g2(w2.x + margin, w2.y - margin);
        SetFrame(toMap, g1 * fromMap);
        Vector2 planeCorner;
        SnapGrid(g1, g2, w1, w2, planeCorner, fWidth, fHeight);
        SetFrame(toMap, planeCorner);
        fTopLeft = w1;
        fBottomRight = w2;
        // The second pass's grid is laid out from the first pass's range alone.
        if (pass == 1 && !decide) return nullptr;
        Boxes boxes;
        work = TraceRange(boxes);
        if (!IsFiniteBox(boxes.allTopLeft, boxes.allBottomRight)) throw Error(Error::kCantFindInterior);
        fInsetTop = fInsetLeft = fInsetBottom = fInsetRight = static_cast<int>(margin);
        if (pass == 0) {
            // The second pass works on a grid fitted to the range just measured.
            w1 = boxes.allTopLeft * toMap;
            w2 = boxes.allBottomRight * toMap;
            fAccumulator = IBoundingPixels::NewAccumulator();
        }
    }
    return work;
}

double FreeRangeMap::Margin(Vector2 topLeft, Vector2 bottomRight) noexcept {
    // A pixel per 360 of extent keeps the traced outline off the grid's edge on large maps.
    const double margin = std::max(std::fabs(Math::TruncateToDouble((bottomRight.y - topLeft.y) / 360)),
                                   std::fabs(Math::TruncateToDouble((bottomRight.x - topLeft.x) / 360)));
    return margin >= 2 ? margin : 2;
}

Vector2 FreeRangeMap::SnapShift(Vector2 origin) noexcept {
    auto shift = [](double d) {
        const double m = Math::RoundHalfEvenToDouble(d) + 0.5 - d;
        return m * m < kSnapSquared || (m - 1) * (m - 1) < kSnapSquared ? 0.0 : m;
    };
    return {shift(origin.x), shift(origin.y)};
}

void FreeRangeMap::SnapGrid(Vector2 g1, Vector2 g2, Vector2& topLeft, Vector2& bottomRight, Vector2& planeCorner,
                            std::uint32_t& width, std::uint32_t& height) const {
    // The plane origin's pixel coordinates are the kind-1 translation.
    const Vector2 snap = SnapShift(Matrix(1, false).GetTranslation());
    const double m = snap.x, o = snap.y;
    // The grid moves m pixels left and o pixels up, which puts the origin on a pixel edge; its
    // map-plane corners move with it.
    const Vector2 shift(-m, o);
    topLeft = g1 + shift;
    bottomRight = g2 + shift;
    planeCorner = Vector2(-0.5 - m, -0.5 - o) * Matrix(1, true);
    width = Side(g2.x - g1.x);
    height = Side(g1.y - g2.y);
}

void FreeRangeMap::GetGrid(Vector2& topLeft, Vector2& bottomRight, Vector2& planeCorner, std::uint32_t& width,
                           std::uint32_t& height) const {
    SnapGrid(fTopLeft, fBottomRight, topLeft, bottomRight, planeCorner, width, height);
}

SharedWorkMap FreeRangeMap::TraceRange(Boxes& boxes) {
    // The user path is flattened pixel by pixel; where it runs off the grid it can only matter
    // near it, and an arc towards a projection's singularity (a perspective conic's far parallels)
    // would otherwise be sampled without end. Within a band of the grid's own size around it the
    // path is traced as it is.
    const double band = std::max(fWidth, fHeight);
    RangeCurve pathCurve(*this, Vector2(-band - 0.5, fHeight + band - 0.5), Vector2(fWidth + band - 0.5, -band - 0.5));
    // The grid grown by half a pixel on every side (pixel centres lie on whole numbers, so the
    // grid spans -0.5 to Width - 0.5): the outline runs on across the edge pixels, and their
    // coverage sees it cross them.
    ClippedRangeXYCurve outlineCurve(*this, Vector2(-1, fHeight), Vector2(fWidth, -1));
    SharedWorkMap map = NewWorkMap();
    TraceOutline(*map, Base().GetBoundary(), outlineCurve, Base().IsMirrored());
    FillUnknown(*map, nullptr, false, Rect2());
    ThinBoundary(*map, nullptr, false, true);
    ClipToProjectionRectangle(map, Base(), outlineCurve);
    // The regions are decided again through the bounded projection, within the user path; when
    // that is the base projection and the path the whole globe, the second decision could only
    // repeat the first, and is left out.
    if (&Base() != &Bounded() || !IsWholeGlobe(fUserPath)) {
        ResetInterior(*map);
        TraceUserPath(map.get(), fUserPath, pathCurve, &Bounded());
        const RangeTestOn rangeTest(&Bounded());
        FillUnknown(*map, fUserPath, true, Rect2());
        ThinBoundary(*map, fUserPath, true, true);
    }
    boxes = ComputeBoundaryBoxes(*map);
    return map;
}

void FreeRangeMap::GetInsets(int& top, int& left, int& bottom, int& right) const {
    top = fInsetTop;
    left = fInsetLeft;
    bottom = fInsetBottom;
    right = fInsetRight;
}

// ---- FreeRangeCropMap ----

FreeRangeCropMap::FreeRangeCropMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                                   std::uint32_t n, const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight)
    : FreeRangeMap(std::move(base), std::move(bounded), std::move(userPath), toMap, topLeft, bottomRight, true, n, n),
      fN(n) {
    if (fWidth != fHeight || fWidth != n) throw Error(Error::kSizeMismatch);
}

void FreeRangeCropMap::GetCodes(std::vector<std::uint8_t>& codes) const {
    codes.resize(std::size_t(fN) * fN);
    for (std::uint32_t row = 0; row < fN; ++row)
        for (std::uint32_t column = 0; column < fN; ++column) codes[std::size_t(row) * fN + column] = Classify(column, row);
}

Vector2 FreeRangeCropMap::PixelToPlane(std::uint32_t column, std::uint32_t row) const {
    return Vector2(column, row) * Matrix(1, true);
}

void FreeRangeCropMap::PlaneToPixel(Vector2 point, int& column, int& row) const {
    const Vector2 p = point * Matrix(1, false);
    const std::int64_t c = Math::RoundHalfEven(p.x), r = Math::RoundHalfEven(p.y);
    column = c < 0 || c >= fN ? 0 : static_cast<int>(c);
    row = r < 0 || r >= fN ? 0 : static_cast<int>(r);
}

}  // namespace IRangeMap
