/*
 * Fits the range of a projection, infinite or not, into a fixed square grid and answers point and
 * pixel queries on it. The constructor traces the range, measures the box of its boundary pixels
 * and lets FitTest replace scale and centre, starting again on fresh work maps until no new fit is
 * called for or the range is a speck. The queries then chain the kind-0 matrix, the radial
 * compression and the kind-2 matrix, or their inverses in reverse order, so they rest on the frame
 * of the last pass.
 */
#include "reprojection/rangemap/FinitizedRangeMap.h"

#include "reprojection/rangemap/RangeCurves.h"
#include "runtime/angles/Rounding.h"

#include <cmath>

namespace IRangeMap {

namespace {

// The kind-0 matrix of a uniform scale s about the centre c.
GraphicsMatrix ScaleAbout(double s, Vector2 c) noexcept { return GraphicsMatrix(s, 0, 0, s, -s * c.x, -s * c.y); }

bool IsFinitePoint(Vector2 p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

// A rounded pixel coordinate of an n-pixel side, 0 when it falls off the side.
int OnSide(double v, std::uint32_t n) noexcept {
    // The signed 64-bit result keeps negative values negative when compared with the unsigned n.
    // For n = 402, 401.4 gives 401, while 401.5 rounds to the even 402, falls off the side and
    // gives 0.
    const std::int64_t r = Math::RoundHalfEven(v);
    return r < 0 || r >= n ? 0 : static_cast<int>(r);
}

}  // namespace

FinitizedRangeMap::FinitizedRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                                     std::uint32_t n)
    : ProjectedRangeMap(std::move(base), std::move(bounded), std::move(userPath)),
      fN(n),
      fK((n - 2.0) * 0.25),
      fKSquared(fK * fK),
      fScale(static_cast<double>(n >= 2 ? (n - 2) / 8 : 0)),
      fCentre(0, 0) {
    fWidth = fHeight = n;
    const RangeTestsOff rangeTests(*this);
    RangeCurve pathCurve(*this);
    RangeXYCurve outlineCurve(*this);
    SharedWorkMap path;
    for (;;) {
        // Half the grid's side in the projection plane, one normalised unit to a pixel: for n =
        // 402 the starting scale is 400 / 8 = 50 and half is 402 / 100 = 4.02.
        const double half = n / (2 * fScale);
        SetFrame(ScaleAbout(fScale, fCentre), Vector2(fCentre.x - half, fCentre.y + half));
        SharedWorkMap outline = NewWorkMap();
        path = NewWorkMap();
        TraceOutline(*outline, Base().GetBoundary(), outlineCurve, Base().IsMirrored());
        FillUnknown(*outline, nullptr, false, Rect2());
        ThinBoundary(*outline, nullptr, false, true);
        ClipToProjectionRectangle(outline, Base(), outlineCurve);
        // Interior pixels are not carried over: they are decided again below, this time within the
        // user path.
        CopyCode(*outline, *path, kExterior);
        CopyCode(*outline, *path, kBoundary);
        TraceUserPath(path.get(), fUserPath, pathCurve, &Bounded());

        Boxes boxes = ComputeBoundaryBoxes(*path);
        fRangeTopLeft = boxes.allTopLeft;
        fRangeBottomRight = boxes.allBottomRight;
        // A user path far smaller than the range (under sqrt(10) pixels across one way) is left
        // out of thinning, which would erase it.
        bool includePath = true;
        const bool strictlyInside = boxes.pathTopLeft.x > fRangeTopLeft.x && boxes.pathTopLeft.x < fRangeBottomRight.x &&
                                    boxes.pathBottomRight.x > fRangeTopLeft.x && boxes.pathBottomRight.x < fRangeBottomRight.x &&
                                    boxes.pathTopLeft.y < fRangeTopLeft.y && boxes.pathTopLeft.y > fRangeBottomRight.y &&
                                    boxes.pathBottomRight.y < fRangeTopLeft.y && boxes.pathBottomRight.y > fRangeBottomRight.y;
        if (strictlyInside) {
            // An extent is a difference of points, so only the linear part applies.
            const Vector2 extent = (boxes.pathBottomRight - boxes.pathTopLeft) * Matrix(1, false).Linear();
            if (extent.x * extent.x < 10 || extent.y * extent.y < 10) includePath = false;
        }
        if (FitTest(fRangeTopLeft, fRangeBottomRight, fKSquared, false, fScale, fCentre)) break;  // a speck: the map stays as traced
        FillUnknown(*path, fUserPath, true, Rect2());
        ThinBoundary(*path, fUserPath, true, includePath);
        boxes = ComputeBoundaryBoxes(*path);
        fRangeTopLeft = boxes.allTopLeft;
        fRangeBottomRight = boxes.allBottomRight;
        // An infinite box fails this test too, which ends the loop at the current scale.
        if (!FitTest(fRangeTopLeft, fRangeBottomRight, fKSquared, true, fScale, fCentre)) break;
    }
    SettleGridLinePixels(*path, true, fUserPath, CropRectangle(Base()));
    SetFinal(ToTeriorMap(*path));
}

bool FinitizedRangeMap::FitTest(Vector2 p, Vector2 q, double kSquared, bool large, double& scale, Vector2& centre) {
    // Tested first, since the finiteness test below would turn a NaN into a plain false.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(q.x) || std::isnan(q.y)) throw Error(Error::kCantFindInterior);
    if (!IsFinitePoint(p * scale) || !IsFinitePoint(q * scale)) return false;
    const double hx = scale * (p.x - q.x) / 2, hy = scale * (p.y - q.y) / 2;
    const double b = hx * hx + hy * hy;
    const bool holds = large ? (b > kSquared || b < 0.81 * kSquared) : b < 5;
    if (!holds) return false;
    centre = (p + q) * 0.5;
    // Aims between the large test's limits, so that a refitted box can pass. With k = 100, a
    // half-diagonal of 40 multiplies the scale by 0.95 * 100 / 40 = 2.375 and becomes 95, within
    // 90 to 100.
    scale = scale * 0.95 * std::sqrt(kSquared / b);
    return true;
}

// Beyond k a radius r becomes 2k - k * k / r: k stays k, 2k becomes 1.5k, and growing radii
// approach 2k.
Vector2 FinitizedRangeMap::Compress(Vector2 p) const noexcept {
    if (fFinite) return p;
    const double r2 = p.LengthSquared();
    if (!(r2 > fKSquared)) return p;
    return p * ((2 * fK * std::sqrt(r2) - fKSquared) / r2);
}

Vector2 FinitizedRangeMap::Decompress(Vector2 p) const noexcept {
    if (fFinite) return p;
    // Without the cap, a point beyond 2k would get a negative factor and land on the opposite side
    // of the centre.
    const double r2 = std::min(p.LengthSquared(), 4 * fKSquared);
    if (!(r2 > fKSquared)) return p;
    const double r = std::sqrt(r2);
    return p * (fKSquared / (r * (2 * fK - r)));
}

Vector2 FinitizedRangeMap::PlaneToPixel(Vector2 plane) const {
    return Compress(plane * Matrix(0, false)) * Matrix(2, false);
}

Vector2 FinitizedRangeMap::PixelToPlane(Vector2 pixel) const {
    return Decompress(pixel * Matrix(2, true)) * Matrix(0, true);
}

Vector2 FinitizedRangeMap::PixelToPlane(std::uint32_t column, std::uint32_t row) const {
    return PixelToPlane(Vector2(column, row));
}

void FinitizedRangeMap::PlaneToPixel(Vector2 point, int& column, int& row) const {
    const Vector2 p = PlaneToPixel(point);
    // Each coordinate falls back to 0 by itself, so a point off one side keeps its other
    // coordinate.
    column = OnSide(p.x, fN);
    row = OnSide(p.y, fN);
}

void FinitizedRangeMap::GetCodes(std::vector<std::uint8_t>& codes) const {
    codes.resize(std::size_t(fN) * fN);
    const double outer = 4 * fKSquared;
    for (std::uint32_t row = 0; row < fN; ++row)
        for (std::uint32_t column = 0; column < fN; ++column) {
            const double r2 = (PixelToPlane(Vector2(column, row)) * Matrix(0, false)).LengthSquared();
            std::uint8_t code = 0;
            if (r2 < outer) {
                code = Classify(column, row);
                if (code != kUnknownTerior && !fFinite && r2 > fKSquared) code += kCompressedFlag;
            }
            codes[std::size_t(row) * fN + column] = code;
        }
}

double FinitizedRangeMap::PixelWidth() const { return PixelToMapPoint(1, 0).x - PixelToMapPoint(0, 0).x; }
double FinitizedRangeMap::PixelHeight() const { return PixelToMapPoint(0, 1).y - PixelToMapPoint(0, 0).y; }

// The circle of radius 2k is n - 2 pixels across, which leaves one pixel on each side.
void FinitizedRangeMap::GetInsets(int& top, int& left, int& bottom, int& right) const { top = left = bottom = right = 1; }

}  // namespace IRangeMap
