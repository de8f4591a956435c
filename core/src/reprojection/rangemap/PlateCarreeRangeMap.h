#pragma once
// The range map of an image whose pixels lie on a plate carree grid between a north, west, south
// and east bound: a rectangle of the plate carree plane (x the longitude from the map's central
// longitude, y the latitude, radians), so every answer is closed-form and nothing is stored per
// pixel. The reprojection engine uses one for each plate carree source.
//
// Its edge pixels are partly covered by the rectangle; those of the outermost columns and rows
// are its boundary. Contexts hold one plate carree full projection on the sphere of the GRS 1980
// authalic radius. Immutable; any number of threads may query it.

#include "reprojection/rangemap/IRangeMap.h"

namespace IRangeMap {

class PlateCarreeRangeMap final : public Class {
public:
    // The bounds in radians, west and east already within [-pi, pi]; `toMap` maps the plate
    // carree plane to the map plane (a pure scale in pixels per radian). The factory checks the
    // bounds; nothing here throws.
    PlateCarreeRangeMap(double north, double west, double south, double east, const GraphicsMatrix& toMap);

    std::uint32_t Width() const override { return fWidth; }
    std::uint32_t Height() const override { return fHeight; }
    // (LeftX + column, TopY - row); true inside the grid. The context is not used.
    bool PixelToPoint(Context& context, std::uint32_t column, std::uint32_t row, Vector2& point) const override;
    // Rounded half to even from LeftX and TopY; both written, true inside the grid.
    bool PointToPixel(Context& context, Vector2 point, int& column, int& row) const override;
    GraphicsMatrix GetMatrix(int kind, bool reverse) const override;
    // Inside the grid: interior where the coverage is 1, else boundary; outside: exterior.
    Terior Classify(std::uint32_t column, std::uint32_t row) const override;
    // Interior inside the rectangle (edges included), else exterior.
    Terior Classify(Vector2 point) const override;
    // The plate carree point of the pixel (kind-1 reverse) or map-plane point (kind-0 reverse)
    // as latitude y and longitude x + the central longitude, for pixels and points on the map.
    bool PixelToSpherical(Context& context, std::uint32_t column, std::uint32_t row, Spherical* out,
                          bool checkRanges) const override;
    bool PointToSpherical(Context& context, Vector2 point, Spherical* out) const override;
    bool IsOnMap(std::uint32_t column, std::uint32_t row) const override { return column < fWidth && row < fHeight; }
    bool IsOnMap(Vector2 point) const override;
    // The outermost columns and rows.
    bool TouchesExterior(std::uint32_t column, std::uint32_t row) const override;
    bool TouchesExterior(Vector2 point) const override;
    bool IsBoundary(std::uint32_t column, std::uint32_t row) const override { return TouchesExterior(column, row); }
    bool IsBoundary(Vector2 point) const override { return IsOnMap(point) && TouchesExterior(point); }
    // The share of the pixel inside the rectangle, from the fractions of the edge pixels.
    double Coverage(std::uint32_t column, std::uint32_t row) const override;
    double Coverage(Vector2 point) const override;
    double LeftX() const override { return fLeft + 0.5; }
    double RightX() const override { return fRight - 0.5; }
    double TopY() const override { return fTop - 0.5; }
    double BottomY() const override { return fBottom + 0.5; }
    double PixelWidth() const override { return 1.0; }
    double PixelHeight() const override { return 1.0; }
    void GetInsets(int& top, int& left, int& bottom, int& right) const override;
    // The coverage is 1 on a rectangle of cells, the image's inner ones.
    bool IsRectangle() const override { return true; }
    // A new plate carree context; the given projection is not used.
    SharedContext NewContext(const SharedProjection& bounded) const override;
    SharedContext NewContext() const override;

    double CentralLongitude() const noexcept { return fCentralLongitude; }
    // The rectangle's corners in the map plane.
    Vector2 TopLeftCorner() const noexcept { return {fX0, fY0}; }
    Vector2 BottomRightCorner() const noexcept { return {fX1, fY1}; }

private:
    // Kind 1 forward, kind 0 forward, kind 2 forward, then the three reverses.
    GraphicsMatrix fMatrices[6];
    double fCentralLongitude;
    double fX0, fY0, fX1, fY1;              // the rectangle in the map plane
    double fLeft, fTop, fRight, fBottom;    // pixel edges, whole numbers
    std::uint32_t fWidth;
    std::uint32_t fHeight;
};

// The context of plate carree maps: one plate carree full projection on the sphere of the
// GRS 1980 authalic radius, as both its base and its bounded projection.
class PCContext final : public Context {
public:
    PCContext();
    SharedProjection BaseProjection() const override { return fProjection; }
    SharedProjection BoundedProjection() const override { return fProjection; }

private:
    explicit PCContext(SharedProjection projection);
    SharedProjection fProjection;
};

}  // namespace IRangeMap
