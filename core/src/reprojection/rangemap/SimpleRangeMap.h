#pragma once
// The region map of a user boundary: the boundary rasterised on a 361 x 181 latitude-longitude
// grid (no projection: its plane is the plate carree plane, x longitude and y latitude in
// radians). At one cell a degree the cell centres lie on whole degrees; a small region is
// magnified about itself, keeping the grid's size, until it fills a good part of the grid.
// Handed out only as an IRegionMap::Map (RangeMap::MakeForUserPath); it holds no projections,
// its contexts hold none, and a boundary cell's Coverage answers 0.5.

#include "projectionbase/ForwardTransformation.h"
#include "reprojection/rangemap/RangeMap.h"

namespace IRangeMap {

// The plate carree plane of the simple range map: forward (latitude, longitude) -> (longitude,
// latitude), inverse back, without range checks.
class SimplePlateCarree final : public IProjectionBase {
public:
    Vector2 Forward(const Spherical& point) const override { return {point.longitude, point.latitude}; }
    Spherical Inverse(const Vector2& point) const override { return {point.y, point.x, 0}; }
};

class SimpleRangeMap final : public RangeMap, public IRegionMap::Map {
public:
    static constexpr std::uint32_t kColumns = 361;
    static constexpr std::uint32_t kRows = 181;

    // Rasterises the boundary. Error 3 when its tracing leaves no usable box.
    explicit SimpleRangeMap(SharedUserPath userPath);

    // The plate carree plane: x = pi counts as -pi; points outside [-pi, pi) x [-pi/2, pi/2]
    // have no inverse (NaN). The bounded flag is not used.
    Spherical Inverse(Vector2 plane, bool bounded) const override;
    Vector2 Forward(const Spherical& point, bool bounded) const override;
    bool IsForwardDefined(const Spherical& point, bool bounded) const override;
    // The context is not used.
    Spherical Inverse(Context& context, Vector2 plane, bool bounded) const override;
    Vector2 Forward(Context& context, const Spherical& point, bool bounded) const override;

    Vector2 PlaneToPixel(Vector2 plane) const override { return plane * Matrix(1, false); }
    Vector2 PixelToPlane(Vector2 pixel) const override { return pixel * Matrix(1, true); }

    double PixelWidth() const override;
    double PixelHeight() const override;
    void GetInsets(int& top, int& left, int& bottom, int& right) const override;
    SharedContext NewContext(const SharedProjection& bounded) const override;
    SharedContext NewContext() const override;

    // ---- IRegionMap::Map ----
    std::uint8_t Value(std::uint32_t column, std::uint32_t row) const override;
    Terior Classify(const Spherical& point) const override;
    bool Contains(const Spherical& point) const override;
    const PixelMap<2>* GetPixelMap() const override { return GetTeriorMap(); }
    Spherical PixelToSpherical(std::uint32_t column, std::uint32_t row) const override;

    using RangeMap::Classify;
    using RangeMap::PixelToSpherical;

private:
    // Magnifies about the box when it is under `a` x `b` pixels at the current scale. Error 3
    // for a NaN or infinite box, or one that no magnification makes grow.
    bool Zoom(const Boxes& boxes, double a, double b);

    double fScale;
    Vector2 fCentre;
};

}  // namespace IRangeMap
