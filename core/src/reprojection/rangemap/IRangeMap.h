#pragma once
// Range maps: for every pixel of a map image, whether it lies on the map (inside the range of the
// map's projection, cut by the projection's outline, its rectangular clip and the user's
// boundary), and how much of an edge pixel the map covers.
//
// Three planes meet here. The projection plane is the output of a full projection, in its own
// units. The map plane is where callers hand points to a range map: one unit a pixel, y up. The
// pixel grid counts columns from the left and rows from the top; a pixel's integer coordinates
// name its centre. GetMatrix gives the affine matrices between them (row-vector convention):
//   kind 0: projection plane -> map plane;  kind 1: projection plane -> pixel grid;
//   kind 2: map plane -> pixel grid;        reverse = true gives each one's inverse;
//   any other kind the identity.
//
// Every pixel carries a 2-bit code (Terior): bit 1 means it touches the interior, bit 0 that it
// touches the exterior. Boundary pixels are crossed by an edge of the range; single points on
// them are decided exactly (inverse, forward round trip, user boundary) on demand.
//
// A finished range map is read-only: any number of threads may query it at once, each through
// its own Context (NewContext), because a full projection is not made for concurrent use. A
// context belongs to one thread. Range maps are made only by the factories of RangeMap.h.

#include "runtime/exceptions/CodedError.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "reprojection/regionmap/Terior.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

template <unsigned N>
class PixelMap;

namespace IRangeMap {

// Work-map codes: a boundary pixel crossed by the user's boundary path, and the flag added to
// the pixels of a finitized map's compressed ring in IFinitized::GetCodes.
inline constexpr std::uint8_t kPathBoundary = 7;
inline constexpr std::uint8_t kCompressedFlag = 4;

using SharedProjection = std::shared_ptr<IFullProjection>;

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t {
        kUnknownTerior = 0,
        kIllegalPoint,
        kCantAllocate,
        kCantFindInterior,
        kMapTooBig,
        kSizeMismatch,
        kIncoherentBoundary,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kUnknownTerior, "IRangeMapError: UnknownTerior"},
        {kIllegalPoint, "IRangeMapError: Illegal point encountered"},
        {kCantAllocate, "IRangeMapError: Can't allocate memory for the map"},
        {kCantFindInterior, "IRangeMapError: Can't find map interior"},
        {kMapTooBig, "IRangeMapError: The map is too big"},
        {kSizeMismatch, "IRangeMapError: The constructed FreeRangeMap doesn't match requested size"},
        {kIncoherentBoundary, "IRangeMapError: The supplied boundary is incoherent"},
    };
    static constexpr const char* kUnknownText = "IRangeMapError: unknown error";
};

// Per-thread projections of a range map: clones of its base projection (outline and clip) and of
// its bounded projection (the one carrying the user boundary). Never shared between threads.
class Context {
public:
    virtual ~Context() = default;
    virtual SharedProjection BaseProjection() const = 0;
    virtual SharedProjection BoundedProjection() const = 0;

    // The same two projections without touching their reference counts, for the per-pixel work.
    IFullProjection& Projection(bool bounded) const noexcept { return bounded ? *fBounded : *fBase; }

protected:
    Context(IFullProjection* base, IFullProjection* bounded) noexcept : fBase(base), fBounded(bounded) {}

private:
    IFullProjection* fBase;
    IFullProjection* fBounded;
};

using SharedContext = std::shared_ptr<Context>;

// What every range map offers. Pixel operations take an unsigned column and row, point
// operations a map-plane point. Pixels outside the grid take the code of the region around the
// grid; a point with a NaN coordinate is exterior.
class Class {
public:
    virtual ~Class() = default;

    virtual std::uint32_t Width() const = 0;
    virtual std::uint32_t Height() const = 0;
    // The map-plane centre of the pixel, written when the pixel is on the map (else false and
    // `point` untouched); for a boundary pixel the answer is PointToSpherical of that point.
    virtual bool PixelToPoint(Context& context, std::uint32_t column, std::uint32_t row, Vector2& point) const = 0;
    // The pixel of a map-plane point (rounded half to even), written when the point is on the
    // map (else false and nothing written); for a boundary pixel the answer is the exact test of
    // the point.
    virtual bool PointToPixel(Context& context, Vector2 point, int& column, int& row) const = 0;
    virtual GraphicsMatrix GetMatrix(int kind, bool reverse) const = 0;
    virtual Terior Classify(std::uint32_t column, std::uint32_t row) const = 0;
    virtual Terior Classify(Vector2 point) const = 0;
    // The point of the globe the pixel shows; `out` (may be null) is NaN first. False off the
    // map; interior pixels answer true without a test; boundary pixels search their area for a
    // point that passes the exact test and always answer true.
    virtual bool PixelToSpherical(Context& context, std::uint32_t column, std::uint32_t row, Spherical* out,
                                  bool checkRanges) const = 0;
    // The point of the globe at a map-plane point, exact on boundary pixels.
    virtual bool PointToSpherical(Context& context, Vector2 point, Spherical* out) const = 0;
    // Code above 1 (interior or boundary); code 1 or 3; code 3.
    virtual bool IsOnMap(std::uint32_t column, std::uint32_t row) const = 0;
    virtual bool IsOnMap(Vector2 point) const = 0;
    virtual bool TouchesExterior(std::uint32_t column, std::uint32_t row) const = 0;
    virtual bool TouchesExterior(Vector2 point) const = 0;
    virtual bool IsBoundary(std::uint32_t column, std::uint32_t row) const = 0;
    virtual bool IsBoundary(Vector2 point) const = 0;
    // In [0, 1]: 1 interior, 0 exterior and unknown, the covered fraction of a boundary pixel.
    virtual double Coverage(std::uint32_t column, std::uint32_t row) const = 0;
    virtual double Coverage(Vector2 point) const = 0;
    // Map-plane coordinates of the centres of the first and last columns and rows, and the steps
    // between neighbouring ones.
    virtual double LeftX() const = 0;
    virtual double RightX() const = 0;
    virtual double TopY() const = 0;
    virtual double BottomY() const = 0;
    virtual double PixelWidth() const = 0;
    virtual double PixelHeight() const = 0;
    // The empty pixel bands between the grid's edges and the range's bounding box.
    virtual void GetInsets(int& top, int& left, int& bottom, int& right) const = 0;
    // A new context with clones of the base projection and of `bounded`; of both projections.
    virtual SharedContext NewContext(const SharedProjection& bounded) const = 0;
    virtual SharedContext NewContext() const = 0;

    // For a caller that walks the grid and asks only where it must. The cells' codes (a cell's
    // Terior, column and row as the grid's) where the map answers for an interior cell from its
    // code alone: coverage 1, and PixelToSpherical the inverse of the cell's kind-1 reverse point
    // by the context's bounded projection, whatever the range checks (the maps built from
    // projections, once built). Null for the others.
    virtual const PixelMap<2>* CellCodes() const { return nullptr; }
    // Whether the map is a rectangle of the grid: where the coverage by cell and at the cell's
    // map-plane point (PixelToPoint) is 1 at the four corners of a block of cells, it is 1 both
    // ways on every cell of the block (a plate carrée image's map). False for the others.
    virtual bool IsRectangle() const { return false; }
};

// A square n x n view of a whole range for the range-state display.
class IFinitized : public virtual Class {
public:
    // n * n codes, row by row (see each map for what they hold).
    virtual void GetCodes(std::vector<std::uint8_t>& codes) const = 0;
    // The projection-plane point of a pixel's centre.
    virtual Vector2 PixelToPlane(std::uint32_t column, std::uint32_t row) const = 0;
    // The pixel of a projection-plane point, rounded half to even; a coordinate below 0 or at or
    // beyond n becomes 0.
    virtual void PlaneToPixel(Vector2 point, int& column, int& row) const = 0;
    virtual std::uint32_t Size() const = 0;
};

}  // namespace IRangeMap
