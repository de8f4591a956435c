#pragma once
// The common base of the rasterised range maps and the factories that make every range map.
//
// A range map's grid is placed on the projection plane by its frame (SetFrame): the kind-0
// matrix and the projection-plane point at the grid's top-left corner. Pixel (c, r) then covers
// the unit square of the map plane whose top-left corner is P + (c, -r), P the kind-0 image of
// that point, and is centred half a pixel inside it.
//
// A map is built by one caller, whose thread alone uses its projections (the whole-map passes of a
// large map run in bands on the worker pool), by rasterising the edges of its range into a 4-bit
// work map
// (PixelMap<4>: 0 unknown, 1 exterior, 2 interior, 3 boundary, 7 boundary crossed by the user
// path) and deciding the regions between them: one pixel of each region is tested exactly and
// its region flood-filled with the answer, so projection work grows with the number of regions,
// not of pixels. The finished map keeps the 2-bit codes in a PixelMap<2>; classification is then
// one word read, and only boundary pixels and points on them cost projection work.
//
// While a map is built the user-boundary range tests of its projections are off (tracing needs
// the unclipped projections) and they are restored however construction ends.

#include "boundaries/pixels/BoundingPixels.h"
#include "imaging/pixelmap/PixelMap.h"
#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Rect2.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "reprojection/regionmap/IRegionMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class UserPath;

namespace IRangeMap {

using WorkMap = PixelMap<4>;
using SharedWorkMap = std::shared_ptr<WorkMap>;
using SharedUserPath = std::shared_ptr<const UserPath>;
// Pixel seeds; a point with a NaN coordinate is (kNaNSeed, kNaNSeed).
using Seed = std::pair<std::int32_t, std::int32_t>;
inline constexpr std::int32_t kNaNSeed = INT32_MIN;

class RangeXYCurve;
class RangeCurve;

// The outputs of RangeMap::MakeForProjection beyond the grid's corners; each may be null.
struct Measurements {
    double* pixelsPerDegree = nullptr;
    std::int32_t* width = nullptr;
    std::int32_t* height = nullptr;
    Vector2* planeCorner = nullptr;
};

// The mapping between projection plane and pixel grid.
class VMap {
public:
    virtual ~VMap() = default;
    virtual Vector2 PlaneToPixel(Vector2 plane) const = 0;
    virtual Vector2 PixelToPlane(Vector2 pixel) const = 0;
};

// A VMap with projection calls, the frame's matrices and the accumulator of the traced edges.
// Its projection calls use the map's own projections and are meant for the building thread.
class QuantizingMap : public VMap {
public:
    virtual Spherical Inverse(Vector2 plane, bool bounded) const = 0;
    virtual Vector2 Forward(const Spherical& point, bool bounded) const = 0;
    virtual bool IsForwardDefined(const Spherical& point, bool bounded) const = 0;

protected:
    // Kind 0, 1 or 2, forward or reverse.
    const GraphicsMatrix& Matrix(int kind, bool reverse) const noexcept;

    // Kind 1 forward, kind 0 forward, kind 2 forward, kind 1 reverse, kind 0 reverse, kind 2
    // reverse; all identity until a frame is set.
    GraphicsMatrix fMatrices[6];
    std::shared_ptr<IBoundingPixels::Accumulator> fAccumulator = IBoundingPixels::NewAccumulator();
};

class RangeMap : public QuantizingMap, public virtual Class {
public:
    // ---- The factories: nothing else constructs a range map. ----

    // The n x n map of the range-state display: of the crop rectangle (left, top, right,
    // bottom; top the larger y) when none of its values is NaN, else of the whole range.
    static std::shared_ptr<Class> MakeForRangeState(SharedProjection base, SharedProjection bounded,
                                                    SharedUserPath userPath, std::uint32_t n, const Rect2& crop);
    // The map of the whole range at the scale `scale` (projection plane to map plane, no
    // translation), sized to the range; writes the snapped grid corners (map plane), and on
    // request the pixels per degree, the size and the projection-plane corner of the grid. Error
    // 4 when the range is NaN or its diagonal reaches "map/max_linear_pixels".
    static std::shared_ptr<Class> MakeForProjection(SharedProjection base, SharedProjection bounded,
                                                    SharedUserPath userPath, const Matrix22& scale,
                                                    Vector2& topLeft, Vector2& bottomRight,
                                                    const Measurements& more = Measurements());
    // The measurements of MakeForProjection, the same to the bit, without deciding the map: the
    // range is traced once, on the first pass's grid, and not settled.
    static void MeasureForProjection(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                                     const Matrix22& scale, Vector2& topLeft, Vector2& bottomRight,
                                     const Measurements& more = Measurements());
    // The map of the whole range at the scale of `toMap`, placed by its translation.
    static std::shared_ptr<Class> MakeFreeRangeMapAtScale(SharedProjection base, SharedProjection bounded,
                                                          SharedUserPath userPath, const GraphicsMatrix& toMap);
    // The map of exactly the map-plane box from topLeft to bottomRight under `toMap`.
    static std::shared_ptr<Class> MakeFreeRangeMap(SharedProjection base, SharedProjection bounded,
                                                   SharedUserPath userPath, const GraphicsMatrix& toMap,
                                                   Vector2 topLeft, Vector2 bottomRight);
    // The region map of a user boundary on a latitude-longitude grid (the empty path: the whole
    // globe).
    static std::shared_ptr<IRegionMap::Map> MakeForUserPath(SharedUserPath userPath);
    // The closed-form map of a plate carree image from north to south and west to east (radians)
    // under `toMap` (plate carree plane to map plane). Error 6 unless north > south, both within
    // [-pi, pi], and none of the four is NaN.
    static std::shared_ptr<Class> MakeForPlateCarree(double north, double west, double south, double east,
                                                     const GraphicsMatrix& toMap);

    // ---- Class: the operations every rasterised map answers alike. ----
    std::uint32_t Width() const final { return fWidth; }
    std::uint32_t Height() const final { return fHeight; }
    bool PixelToPoint(Context& context, std::uint32_t column, std::uint32_t row, Vector2& point) const final;
    bool PointToPixel(Context& context, Vector2 point, int& column, int& row) const final;
    GraphicsMatrix GetMatrix(int kind, bool reverse) const final;
    Terior Classify(std::uint32_t column, std::uint32_t row) const final;
    Terior Classify(Vector2 point) const final;
    bool PixelToSpherical(Context& context, std::uint32_t column, std::uint32_t row, Spherical* out,
                          bool checkRanges) const override;
    bool PointToSpherical(Context& context, Vector2 point, Spherical* out) const override;
    bool IsOnMap(std::uint32_t column, std::uint32_t row) const final { return Classify(column, row) > 1; }
    bool IsOnMap(Vector2 point) const final { return Classify(point) > 1; }
    bool TouchesExterior(std::uint32_t column, std::uint32_t row) const final { return (Classify(column, row) & ~2) != 0; }
    bool TouchesExterior(Vector2 point) const final { return (Classify(point) & ~2) != 0; }
    bool IsBoundary(std::uint32_t column, std::uint32_t row) const final { return Classify(column, row) > 2; }
    bool IsBoundary(Vector2 point) const final { return Classify(point) > 2; }
    double Coverage(std::uint32_t column, std::uint32_t row) const final;
    double Coverage(Vector2 point) const final;
    // Kind-2 reverse images of the corner pixels.
    double LeftX() const override;
    double RightX() const override;
    double TopY() const override;
    double BottomY() const override;

    // The finished 2-bit codes (null while the map is built).
    const PixelMap<2>* GetTeriorMap() const noexcept { return fFinal.get(); }
    const SharedUserPath& GetUserPath() const noexcept { return fUserPath; }

    // ---- The construction steps and the context's projection calls. ----
    virtual void Clear(WorkMap& map) const;
    // Cuts `holder` to the base projection's rectangular clip, when it has a finite one.
    virtual void ClipToProjectionRectangle(SharedWorkMap& holder, const IFullProjection& projection,
                                           RangeXYCurve& curve);
    // Decides every unknown region of `map`; `rectangle` (projection plane) decides by
    // containment instead of projecting when none of its values is NaN.
    virtual void FillUnknown(WorkMap& map, const SharedUserPath& userPath, bool bounded, const Rect2& rectangle);
    // out = the intersection of a and b; false when a pixel on b's map is off a's.
    virtual bool Intersect(const WorkMap& a, const WorkMap& b, WorkMap& out) const;
    // Through the context's clone of the chosen projection.
    virtual Spherical Inverse(Context& context, Vector2 plane, bool bounded) const;
    virtual Vector2 Forward(Context& context, const Spherical& point, bool bounded) const;
    using QuantizingMap::Forward;
    using QuantizingMap::Inverse;

protected:
    explicit RangeMap(SharedUserPath userPath);

    // Places the grid: `toMap` is the kind-0 matrix and `topLeft` the projection-plane point at
    // the grid's top-left corner.
    void SetFrame(const GraphicsMatrix& toMap, Vector2 topLeft);
    // The map-plane point the kind-2 reverse matrix gives for pixel coordinates.
    Vector2 PixelToMapPoint(double column, double row) const noexcept;

    // Draws the outline (closed plane paths of the projection plane) as boundary pixels and hands
    // its polylines to the accumulator with the side flag !mirrored.
    void TraceOutline(WorkMap& map, const IProjection::Boundary& outline, RangeXYCurve& curve, bool mirrored);
    // Notes which pixels the segments of traced polylines cross and which lie beside a segment
    // that runs along a grid line (those are marked boundary on `map`), for SettleGridLinePixels;
    // returns the polylines without the segments along grid lines, for the coverage.
    IBoundingPixels::PolylineList NoteGridLineSegments(WorkMap& map, const IBoundingPixels::PolylineList& polylines);
    // Draws the user path as code-7 pixels (not over exterior ones) through `curve` and, with a
    // projection and a map, seeds and fills its inside. `projection` (may be null) is the one the
    // seeds are tested with, its range test on for the search.
    void TraceUserPath(WorkMap* map, const SharedUserPath& userPath, RangeCurve& curve, IProjectionBase* projection);
    // Removes boundary pixels that separate nothing (repeated until a pass changes nothing).
    void ThinBoundary(WorkMap& map, const SharedUserPath& userPath, bool bounded, bool includePath);
    // Tests one pixel exactly and fills its region with the answer; false (nothing written) when
    // the round trip lands between 0.5 and 1.5 pixels away.
    bool ClassifyAndFill(WorkMap& map, const Rect2& rectangle, bool bounded, const SharedUserPath& userPath,
                         std::uint32_t column, std::uint32_t row);
    // Decides the boundary pixels (code 3) that an outline traced since the frame was set only
    // touches: it runs along a grid line beside them and crosses none of them, so each lies
    // wholly on one side and its centre's exact test (within the user path, through the bounded
    // projection when `bounded`, and inside `rectangle` when none of its values is NaN) gives its
    // code. Call it on the finished work map, before its codes become the final map.
    void SettleGridLinePixels(WorkMap& map, bool bounded, const SharedUserPath& userPath, const Rect2& rectangle);
    // Every pixel of `from` holding `code` written into `to`.
    static void CopyCode(const WorkMap& from, WorkMap& to, std::uint8_t code);
    // Every interior pixel back to unknown.
    static void ResetInterior(WorkMap& map);
    // The projection-plane boxes of all boundary pixels (codes 3 and 7) and of the user-path
    // pixels (code 7), each as top-left (x min, y max) and bottom-right (x max, y min); a box
    // without pixels keeps infinities.
    struct Boxes {
        Vector2 allTopLeft, allBottomRight, pathTopLeft, pathBottomRight;
    };
    Boxes ComputeBoundaryBoxes(const WorkMap& map) const;
    // The 2-bit codes of a work map, which become the final map.
    static std::shared_ptr<PixelMap<2>> ToTeriorMap(const WorkMap& map);
    // Sets the final map (which must then stay unchanged).
    void SetFinal(std::shared_ptr<PixelMap<2>> map);
    // A new work map of the map's size, cleared.
    SharedWorkMap NewWorkMap() const;

    static void MarkPixels(WorkMap& map, const std::vector<Seed>& seeds, std::uint8_t code, bool force);
    static void CollectMidpoints(const IBoundingPixels::PolylineList& polylines, std::vector<Seed>& seeds);

    // The coverage table, from the accumulator (free maps only).
    void MakeCoverageTable();

    // The exact test of the pixel centre (column, row): interior or exterior, or unknown when
    // its round trip lands between 0.5 and 1.5 pixels away.
    Terior TestCentre(std::uint32_t column, std::uint32_t row, bool bounded, const SharedUserPath& userPath);

    SharedUserPath fUserPath;
    std::shared_ptr<PixelMap<2>> fFinal;
    std::shared_ptr<const IBoundingPixels::Class> fCoverage;
    std::uint32_t fWidth = 0;
    std::uint32_t fHeight = 0;

private:
    // Signed pixel coordinates, so that anything beyond the grid takes the outside answer.
    Terior ClassifyAt(std::int64_t column, std::int64_t row) const noexcept;
    // The code of the region around the grid, found by walking inward from pixel (0, 0); kept
    // when the final map is set.
    Terior ClassifyOutside() const noexcept;
    // Inverse of the pixel point through the context, and whether it passes the exact test.
    bool PassesAt(Context& context, Vector2 pixel, Spherical& s) const;
    // One polyline's interior seed (FindInteriorSeeds); answers the orientation flag.
    bool FindInteriorSeeds(IProjectionBase& projection, const UserPath& userPath,
                           const IBoundingPixels::PolylineList& polylines, std::vector<Seed>& seeds) const;

    // What the outline traced since the frame was set did to pixels: the pixels its segments
    // cross, and the pixels either side of its segments that run along a grid line.
    std::vector<Seed> fCrossedPixels;
    std::vector<Seed> fBesideGridLines;

    const PixelMap<2>* fFinalRaw = nullptr;
    Terior fOutside = kExterior;  // the code of every pixel beyond the grid
};

// The context of the maps built from projections: clones of the base and the bounded projection.
class ContextImpl final : public Context {
public:
    ContextImpl(SharedProjection base, SharedProjection bounded) noexcept
        : Context(base.get(), bounded.get()), fBase(std::move(base)), fBounded(std::move(bounded)) {}
    SharedProjection BaseProjection() const override { return fBase; }
    SharedProjection BoundedProjection() const override { return fBounded; }

private:
    SharedProjection fBase;
    SharedProjection fBounded;
};

// What the maps built from projections share: the base projection (outline and clip) and the
// bounded one (user boundary), the projection calls through them and contexts of their clones.
class ProjectedRangeMap : public RangeMap {
public:
    Spherical Inverse(Vector2 plane, bool bounded) const final;
    Vector2 Forward(const Spherical& point, bool bounded) const final;
    bool IsForwardDefined(const Spherical& point, bool bounded) const final;
    using RangeMap::Forward;
    using RangeMap::Inverse;

    SharedContext NewContext(const SharedProjection& bounded) const final;
    SharedContext NewContext() const final;

    const SharedProjection& GetBaseProjection() const noexcept { return fBaseProjection; }
    const SharedProjection& GetBoundedProjection() const noexcept { return fBoundedProjection; }
    // The finished codes: an interior cell's point is the bounded projection's inverse of it.
    const PixelMap<2>* CellCodes() const final { return GetTeriorMap(); }

protected:
    ProjectedRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath);

    // Switches the user-boundary range tests of both projections off for its life and restores
    // them (bounded first, then base) however it ends.
    class RangeTestsOff {
    public:
        explicit RangeTestsOff(ProjectedRangeMap& map);
        ~RangeTestsOff();
        RangeTestsOff(const RangeTestsOff&) = delete;
        RangeTestsOff& operator=(const RangeTestsOff&) = delete;

    private:
        ProjectedRangeMap& fMap;
        bool fBase;
        bool fBounded;
    };

    IFullProjection& Base() const noexcept { return *fBase; }
    IFullProjection& Bounded() const noexcept { return *fBounded; }

    SharedProjection fBaseProjection;
    SharedProjection fBoundedProjection;

private:
    IFullProjection* fBase;
    IFullProjection* fBounded;
};

// Switches a projection's user-boundary range test on for its life (a projection that is not a
// full projection has none) and restores the previous state.
class RangeTestOn {
public:
    explicit RangeTestOn(IProjectionBase* projection);
    ~RangeTestOn();
    RangeTestOn(const RangeTestOn&) = delete;
    RangeTestOn& operator=(const RangeTestOn&) = delete;

private:
    IFullProjection* fProjection;
    bool fPrevious = false;
};

// The projection's rectangular clip when all of it is finite, else the NaN rectangle.
Rect2 CropRectangle(const IFullProjection& projection);

// Whether the user path stands for the whole globe: no path at all, or one without segments
// whose inside point is valid.
bool IsWholeGlobe(const SharedUserPath& userPath) noexcept;

}  // namespace IRangeMap
