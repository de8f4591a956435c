#pragma once
// A fixed n x n range map of the whole range of a projection, infinite ranges included. The
// range is fitted into the grid by a uniform scale s about a centre c (the kind-0 matrix maps the
// projection plane onto the normalised plane, x' = s (x - c.x), y' = s (y - c.y)), and everything
// beyond the radius k = (n - 2) / 4 of the normalised plane is squeezed into the ring between k
// and 2k, so that infinity lies on the circle of radius 2k. The range-state display reads it
// through IFinitized; the free maps learn the range's box from a 402 x 402 one.
//
// The kind-0 and kind-1 matrices leave the compression out, so the Class operations that use
// them (PointToSpherical, PixelToSpherical) are exact only inside the radius k. It has no
// coverage table: a boundary pixel's Coverage answers 0.5.

#include "reprojection/rangemap/RangeMap.h"

namespace IRangeMap {

class FinitizedRangeMap final : public ProjectedRangeMap, public IFinitized {
public:
    // Builds the map. Error 3 when the range's box comes out NaN.
    FinitizedRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath, std::uint32_t n);

    // Kind 2 after the compression after kind 0, and back.
    Vector2 PlaneToPixel(Vector2 plane) const override;
    Vector2 PixelToPlane(Vector2 pixel) const override;

    // Per pixel, row by row: 0 at and beyond the circle of radius 2k, else the code, plus
    // kCompressedFlag in the compressed ring.
    void GetCodes(std::vector<std::uint8_t>& codes) const override;
    Vector2 PixelToPlane(std::uint32_t column, std::uint32_t row) const override;
    void PlaneToPixel(Vector2 point, int& column, int& row) const override;
    std::uint32_t Size() const override { return fN; }

    double PixelWidth() const override;
    double PixelHeight() const override;
    void GetInsets(int& top, int& left, int& bottom, int& right) const override;

    // The projection-plane box of the range's boundary pixels: top-left (x min, y max) and
    // bottom-right (x max, y min); infinite for an infinite range.
    Vector2 RangeTopLeft() const noexcept { return fRangeTopLeft; }
    Vector2 RangeBottomRight() const noexcept { return fRangeBottomRight; }

    // The radial compression of the normalised plane and its inverse.
    Vector2 Compress(Vector2 p) const noexcept;
    Vector2 Decompress(Vector2 p) const noexcept;

    // The fit test of a measured range box (projection plane) at scale s: whether it calls for a
    // new scale and centre, which it then sets (the box's half-diagonal becomes 0.95 k, its
    // midpoint the centre). The small criterion holds for a speck (half-diagonal squared in the
    // normalised plane below 5), the large one for a half-diagonal off 0.9 k to k. Error 3 on a
    // NaN box; a box that s makes infinite never holds.
    static bool FitTest(Vector2 topLeft, Vector2 bottomRight, double kSquared, bool large, double& scale,
                        Vector2& centre);

private:

    Vector2 fRangeTopLeft;
    Vector2 fRangeBottomRight;
    std::uint32_t fN;
    double fK;
    double fKSquared;
    double fScale;
    Vector2 fCentre;
    bool fFinite = false;  // no compression; never set by the constructor
};

}  // namespace IRangeMap
