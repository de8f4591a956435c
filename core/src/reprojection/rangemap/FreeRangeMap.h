#pragma once
// Range maps at a real scale. A FreeRangeMap is given the kind-0 matrix (projection plane to map
// plane, one unit a pixel) and the range's box in the map plane, and sizes its grid to that box
// plus a margin, aligned so that pixel edges fall on whole pixels from the projection plane's
// origin; it is built twice, the second time on a grid fitted to the range measured the first
// time. A FreeRangeCropMap is a free range map of a fixed n x n crop of the plane, offered to
// the range-state display through IFinitized.
//
// Both keep the covered fraction of every boundary pixel (Coverage).

#include "reprojection/rangemap/RangeMap.h"

namespace IRangeMap {

class FreeRangeMap : public ProjectedRangeMap {
public:
    // The whole range at the scale of toMap: measured through MeasureForProjection under its
    // linear part, moved by its translation, then built with the whole matrix.
    FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath, const GraphicsMatrix& toMap);
    // The map-plane box from topLeft to bottomRight, built twice (Build).
    FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath, const GraphicsMatrix& toMap,
                 Vector2 topLeft, Vector2 bottomRight);
    // One pass over the box: with fixedSize a width x height grid whose frame is placed by the
    // translation of `toMap`; without, a grid sized to the box with its top-left corner at that
    // translation. A grid wholly inside the range is all interior with no insets; one that no
    // edge crosses and that lies off the range is error 3.
    FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath, const GraphicsMatrix& toMap,
                 Vector2 topLeft, Vector2 bottomRight, bool fixedSize, std::uint32_t width, std::uint32_t height);

    // Builds the map of the box in two passes. Error 4 when a corner is NaN or the diagonal
    // reaches "map/max_linear_pixels"; error 3 when tracing leaves no boundary pixel.
    virtual void Build(const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight);
    // The grid: its snapped map-plane corners, the projection-plane point at its top-left
    // corner and its size.
    virtual void GetGrid(Vector2& topLeft, Vector2& bottomRight, Vector2& planeCorner, std::uint32_t& width,
                         std::uint32_t& height) const;
    // The grid the box's two-pass map would have (GetGrid after Build), laid out without
    // deciding the map: only the first pass is traced, since the second pass's grid follows from
    // its range. topLeft and bottomRight are the box in, the snapped corners out. The errors of
    // Build, except that a second pass without boundary pixels is not looked for.
    static void MeasureGrid(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                            const GraphicsMatrix& toMap, Vector2& topLeft, Vector2& bottomRight, Vector2& planeCorner,
                            std::uint32_t& width, std::uint32_t& height);

    Vector2 PlaneToPixel(Vector2 plane) const override { return plane * Matrix(1, false); }
    Vector2 PixelToPlane(Vector2 pixel) const override { return pixel * Matrix(1, true); }

    double PixelWidth() const override { return 1.0; }
    double PixelHeight() const override { return 1.0; }
    void GetInsets(int& top, int& left, int& bottom, int& right) const override;

    // The margin of pixels around a box of the map plane: one per 360 pixels of its larger
    // extent, at least 2 (2 for a NaN box too).
    static double Margin(Vector2 topLeft, Vector2 bottomRight) noexcept;
    // How far (m columns, o rows) the grid must move left and up to put the pixel point `origin`
    // (the projection plane's origin in the current grid) on a pixel edge; shifts within 2^-42
    // of none or of a whole pixel are none.
    static Vector2 SnapShift(Vector2 origin) noexcept;

protected:
    // A map not yet laid out, for MeasureGrid.
    FreeRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath);

    // The grid over the map-plane box g1 (top-left) to g2 (bottom-right) moved so that the
    // projection plane's origin lies on a pixel edge of the current frame.
    void SnapGrid(Vector2 g1, Vector2 g2, Vector2& topLeft, Vector2& bottomRight, Vector2& planeCorner,
                  std::uint32_t& width, std::uint32_t& height) const;
    // Traces and decides the range on a new work map of the current size, and measures the box
    // of its boundary pixels (infinite when there is none).
    SharedWorkMap TraceRange(Boxes& boxes);
    // Build's two passes with the range tests off as the caller set them: the grid of each pass
    // and its traced work map (the last one's returned), or, without `decide`, the second
    // pass's grid alone (null returned).
    SharedWorkMap LayOut(const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight, bool decide);

    Vector2 fTopLeft;
    Vector2 fBottomRight;
    int fInsetTop = 0;
    int fInsetLeft = 0;
    int fInsetBottom = 0;
    int fInsetRight = 0;
};

class FreeRangeCropMap final : public FreeRangeMap, public IFinitized {
public:
    // The single-pass n x n map of the box under `toMap`. Error 5 when the grid is not n x n.
    FreeRangeCropMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath, std::uint32_t n,
                     const GraphicsMatrix& toMap, Vector2 topLeft, Vector2 bottomRight);

    // n * n codes, row by row, without a compression flag.
    void GetCodes(std::vector<std::uint8_t>& codes) const override;
    Vector2 PixelToPlane(std::uint32_t column, std::uint32_t row) const override;
    void PlaneToPixel(Vector2 point, int& column, int& row) const override;
    std::uint32_t Size() const override { return fN; }
    using FreeRangeMap::PixelToPlane;
    using FreeRangeMap::PlaneToPixel;

private:
    std::uint32_t fN;
};

// The diagonal limit of free maps in pixels: the special setting "map/max_linear_pixels".
// Error 4 when a corner is NaN or the distance between them is not below it.
void CheckDiagonal(Vector2 topLeft, Vector2 bottomRight);

}  // namespace IRangeMap
