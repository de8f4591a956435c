// The frame of a rasterised range map and its queries; the projection-backed base and contexts.

#include "reprojection/rangemap/RangeMap.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "runtime/angles/Rounding.h"

#include <cmath>
#include <limits>

namespace IRangeMap {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The largest squared round-trip distance (projection plane) of an exact point test.
constexpr double kRoundTripSquared = 1e-11;
// Where a boundary pixel looks for a point that passes when its centre does not, in this order.
constexpr Vector2 kNudges[] = {{-0.49, -0.49}, {0.49, 0.49}, {0.49, -0.49}, {-0.49, 0.49},
                               {0, 0.49},      {0, -0.49},   {0.49, 0},     {-0.49, 0}};
// The bisection towards the centre: at most this many halvings, ending once the bracket's
// squared length falls below the limit.
constexpr int kBisections = 20;
// Each step halves the bracket. From a corner nudge its squared length runs 0.4802, 0.12, 0.03,
// 0.0075, so three steps are enough and kBisections is only a cap.
constexpr double kBisectionSquared = 0.01;

double SquaredDistance(Vector2 a, Vector2 b) noexcept { return (a - b).LengthSquared(); }

// Without a user path, every point counts as inside.
bool InsidePath(const SharedUserPath& path, const Spherical& s) { return !path || path->Contains(s); }

// A rounded coordinate as an int, saturating (the caller only writes it).
int SaturatedInt(std::int64_t v) noexcept {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

}  // namespace

Rect2 CropRectangle(const IFullProjection& projection) {
    const Rect2 clip = projection.GetCropRectangle();
    // One infinite or NaN bound is enough to replace the whole clip with a default rectangle.
    return std::isfinite(clip.x0) && std::isfinite(clip.y0) && std::isfinite(clip.x1) && std::isfinite(clip.y1) ? clip : Rect2();
}

bool IsWholeGlobe(const SharedUserPath& userPath) noexcept {
    // A path object without curves still means the whole globe, provided its inside point is
    // valid.
    return !userPath || (userPath->GetPaths().empty() && Spherical::IsValid(userPath->GetInside()));
}

// ---- QuantizingMap ----

const GraphicsMatrix& QuantizingMap::Matrix(int kind, bool reverse) const noexcept {
    // Slots 0 to 2 hold kinds 1, 0 and 2 forward, and the reverses follow three slots later, as
    // SetFrame fills them.
    const int slot = kind == 1 ? 0 : kind == 0 ? 1 : 2;
    return fMatrices[slot + (reverse ? 3 : 0)];
}

// ---- RangeMap: frame ----

RangeMap::RangeMap(SharedUserPath userPath) : fUserPath(std::move(userPath)) {}

// Sets all six matrices from toMap and the projection-plane position of the grid's top-left
// corner. Both cleared lists describe pixels of the previous grid and would be wrong in the new
// one.
void RangeMap::SetFrame(const GraphicsMatrix& toMap, Vector2 topLeft) {
    fCrossedPixels.clear();
    fBesideGridLines.clear();
    const Vector2 P = topLeft * toMap;
    // P is the outer corner of pixel (0, 0), half a pixel from its centre. With P = (100, 200),
    // the point (100.5, 199.5) becomes column 0, row 0.
    const GraphicsMatrix kind2(1, 0, 0, -1, -P.x - 0.5, P.y - 0.5);
    // toMap followed by kind 2. The flip negates the y outputs, and toMap's own y translation with
    // them, so that one is subtracted while the x translations add.
    const GraphicsMatrix kind1(toMap[0].x, -toMap[0].y, toMap[1].x, -toMap[1].y,
                               toMap.GetTranslationX() + kind2.GetTranslationX(),
                               kind2.GetTranslationY() - toMap.GetTranslationY());
    fMatrices[0] = kind1;
    fMatrices[1] = toMap;
    fMatrices[2] = kind2;
    fMatrices[3] = !kind1;
    fMatrices[4] = !toMap;
    fMatrices[5] = GraphicsMatrix(1, 0, 0, -1, P.x + 0.5, P.y - 0.5);
}

Vector2 RangeMap::PixelToMapPoint(double column, double row) const noexcept {
    return Vector2(column, row) * Matrix(2, true);
}

GraphicsMatrix RangeMap::GetMatrix(int kind, bool reverse) const {
    // Matrix would treat any other kind as kind 2, so the identity has to be chosen here.
    if (kind < 0 || kind > 2) return GraphicsMatrix();
    return Matrix(kind, reverse);
}

double RangeMap::LeftX() const { return PixelToMapPoint(0, 0).x; }
// The subtraction is done in floating point, so a width of 0 gives column -1 and does not wrap
// round.
double RangeMap::RightX() const { return PixelToMapPoint(fWidth - 1.0, 0).x; }
double RangeMap::TopY() const { return PixelToMapPoint(0, 0).y; }
double RangeMap::BottomY() const { return PixelToMapPoint(0, fHeight - 1.0).y; }

// ---- RangeMap: classification ----

void RangeMap::SetFinal(std::shared_ptr<PixelMap<2>> map) {
    // The order matters: ClassifyOutside reads the map through fFinalRaw. The raw pointer stays
    // valid while fFinal owns the map.
    fFinal = std::move(map);
    fFinalRaw = fFinal.get();
    fOutside = ClassifyOutside();
}

// Finds the code that ClassifyAt gives to pixels beyond the grid by walking inward from the
// top-left pixel. If that pixel is interior, the outside is too; if it is exterior, so is the
// outside. A boundary start is settled by what follows it: boundary then interior means an
// exterior outside, boundary then exterior an interior one.
Terior RangeMap::ClassifyOutside() const noexcept {
    const PixelMap<2>* map = fFinalRaw;
    if (map == nullptr || map->Width() == 0 || map->Height() == 0) return kExterior;
    const std::uint32_t w = map->Width(), h = map->Height();
    std::uint32_t column = 0, row = 0;
    auto v = static_cast<Terior>(map->GetPixel(0, 0));
    if (v == kExterior) return kExterior;
    bool crossed = false;
    // Diagonally inward until the walk meets the interior (the outside is beyond the edge it
    // crossed) or the exterior (the outside is on the far side of any boundary met first).
    while (v != kInterior) {
        // After reaching the last column or row the walk follows it to the bottom-right pixel. A
        // grid 3 wide and 5 high is read at (0, 0), (1, 1), (2, 2), (2, 3) and (2, 4).
        const bool right = column + 1 < w, down = row + 1 < h;
        // The walk met neither interior nor exterior, so exterior is the default.
        if (!right && !down) return kExterior;
        if (right) ++column;
        if (down) ++row;
        const auto n = static_cast<Terior>(map->GetPixel(column, row));
        // v is still the pixel before n. It needs its own test because crossed is only updated
        // below.
        if (n == kExterior) return crossed || v == kBoundary ? kInterior : kExterior;
        if (v == kBoundary) crossed = true;
        v = n;
    }
    return crossed ? kExterior : kInterior;
}

// Signed 64-bit arguments let negative and very large positions fail the bounds test without
// wrapping into the grid.
Terior RangeMap::ClassifyAt(std::int64_t column, std::int64_t row) const noexcept {
    if (column >= 0 && row >= 0 && column < fWidth && row < fHeight && fFinalRaw != nullptr)
        return static_cast<Terior>(fFinalRaw->GetPixel(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)));
    return fOutside;
}

Terior RangeMap::Classify(std::uint32_t column, std::uint32_t row) const { return ClassifyAt(column, row); }

Terior RangeMap::Classify(Vector2 point) const {
    // A NaN has no pixel to round to, so it is settled before the matrix and the rounding.
    if (std::isnan(point.x) || std::isnan(point.y)) return kExterior;
    const Vector2 q = point * Matrix(2, false);
    // Integer coordinates are centres, so rounding finds the pixel: 2.4 gives 2. Ties go to the
    // even number: 2.5 gives 2 and 3.5 gives 4.
    return ClassifyAt(Math::RoundHalfEven(q.x), Math::RoundHalfEven(q.y));
}

double RangeMap::Coverage(std::uint32_t column, std::uint32_t row) const {
    switch (Classify(column, row)) {
    case kInterior: return 1.0;
    case kBoundary: {
        // Half covered is the answer for a boundary pixel when there is no coverage table or the
        // table gives NaN.
        if (!fCoverage) return 0.5;
        const double c = fCoverage->Coverage(Vector2(column, row));
        return std::isnan(c) ? 0.5 : c;
    }
    default: return 0.0;
    }
}

double RangeMap::Coverage(Vector2 point) const {
    switch (Classify(point)) {
    case kInterior: return 1.0;
    case kBoundary: {
        if (!fCoverage) return 0.5;
        // The table gets the unrounded pixel position, although the code above was looked up for
        // the rounded pixel.
        const double c = fCoverage->Coverage(point * Matrix(2, false));
        return std::isnan(c) ? 0.5 : c;
    }
    default: return 0.0;
    }
}

void RangeMap::MakeCoverageTable() { fCoverage = IBoundingPixels::Create(fAccumulator); }

// ---- RangeMap: points and pixels ----

bool RangeMap::PixelToPoint(Context& context, std::uint32_t column, std::uint32_t row, Vector2& point) const {
    const Terior code = Classify(column, row);
    // Bit 1 is the interior bit, so exterior (1) and unknown (0) stop here, while interior (2) and
    // boundary (3) go on.
    if ((code & 2) == 0) return false;
    point = PixelToMapPoint(column, row);
    return code == kInterior || PointToSpherical(context, point, nullptr);
}

bool RangeMap::PointToPixel(Context& context, Vector2 point, int& column, int& row) const {
    const Terior code = Classify(point);
    if ((code & 2) == 0) return false;
    const Vector2 q = point * Matrix(2, false);
    // The exact test takes the caller's own point, not the centre of its pixel. Interior pixels
    // skip it and cost no projection call.
    const bool answer = code == kInterior || PointToSpherical(context, point, nullptr);
    column = SaturatedInt(Math::RoundHalfEven(q.x));
    row = SaturatedInt(Math::RoundHalfEven(q.y));
    return answer;
}

bool RangeMap::PointToSpherical(Context& context, Vector2 point, Spherical* out) const {
    if (out) *out = Spherical(kNaN, kNaN, 0);
    const Terior code = Classify(point);
    if (code == kInterior) {
        // Interior points are not tested again: the inverse is handed over as it comes.
        if (out) *out = Inverse(context, point * Matrix(0, true), true);
        return true;
    }
    if (code != kBoundary) return false;
    const Vector2 q = point * Matrix(0, true);
    const Spherical s = Inverse(context, q, true);
    // An inverse may return a location that does not project back to the same place. Forward must
    // land within about 3.2e-6 plane units of q, the root of the limit, and a NaN distance fails
    // too. Validity is tested first, so Forward never gets an invalid point here.
    const bool accepted = Spherical::IsValid(s) && SquaredDistance(Forward(context, s, true), q) < kRoundTripSquared &&
                          InsidePath(fUserPath, s);
    if (accepted && out) *out = s;
    return accepted;
}

// The boundary test of PointToSpherical for a position in pixel coordinates, which may be
// fractional. The inverse is left in s even when the test fails, and PixelToSpherical falls back
// on that value.
bool RangeMap::PassesAt(Context& context, Vector2 pixel, Spherical& s) const {
    const Vector2 q = pixel * Matrix(1, true);
    s = Inverse(context, q, true);
    return Spherical::IsValid(s) && SquaredDistance(Forward(context, s, true), q) < kRoundTripSquared &&
           InsidePath(fUserPath, s);
}

bool RangeMap::PixelToSpherical(Context& context, std::uint32_t column, std::uint32_t row, Spherical* out,
                                bool checkRanges) const {
    if (out) *out = Spherical(kNaN, kNaN, 0);
    // The mask drops bits above the 2-bit code, so a value of 7 would read as 3, boundary.
    const Terior code = static_cast<Terior>(Classify(column, row) & 3);
    if (code == kInterior) {
        if (out) *out = Inverse(context, Vector2(column, row) * Matrix(1, true), true);
        return true;
    }
    if (code != kBoundary) return false;

    // The centre, tested without the user path.
    const Vector2 centre(column, row);
    const Vector2 q = centre * Matrix(1, true);
    Spherical s = Inverse(context, q, true);
    // With checkRanges off an invalid inverse may still pass, but only if its round trip closes,
    // since a NaN distance fails the comparison.
    if ((!checkRanges || Spherical::IsValid(s)) && SquaredDistance(Forward(context, s, true), q) <= kRoundTripSquared) {
        if (out) *out = s;
        return true;
    }
    // Points nearer the pixel's edges, then a bisection from the first that passes towards the
    // centre, keeping the passing point nearest the centre.
    for (const Vector2 nudge : kNudges) {
        if (!PassesAt(context, centre + nudge, s)) continue;
        // Offsets from the centre. outer passes and inner fails throughout: the centre failed the
        // test above, and PassesAt is stricter still.
        Vector2 outer = nudge, inner(0, 0);
        Spherical best = s;
        for (int step = 0; step < kBisections; ++step) {
            const Vector2 mid = (outer + inner) * 0.5;
            Spherical t;
            // A passing midpoint becomes the new outer end and the best point so far. A failing
            // one moves the inner end outwards.
            if (PassesAt(context, centre + mid, t)) {
                outer = mid;
                best = t;
            } else {
                inner = mid;
            }
            if ((inner - outer).LengthSquared() < kBisectionSquared) break;
        }
        if (out) *out = best;
        return true;
    }
    // Nothing inside the pixel passes: the last sample's inverse, whatever it is.
    if (out) *out = s;
    return true;
}

Spherical RangeMap::Inverse(Context& context, Vector2 plane, bool bounded) const {
    // Goes through the calling thread's own projections. ProjectedRangeMap's overloads without a
    // context use the map's projections instead.
    return context.Projection(bounded).Inverse(plane);
}

Vector2 RangeMap::Forward(Context& context, const Spherical& point, bool bounded) const {
    return context.Projection(bounded).Forward(point);
}

// ---- ProjectedRangeMap ----

ProjectedRangeMap::ProjectedRangeMap(SharedProjection base, SharedProjection bounded, SharedUserPath userPath)
    : RangeMap(std::move(userPath)),
      fBaseProjection(std::move(base)),
      fBoundedProjection(std::move(bounded)),
      fBase(fBaseProjection.get()),
      fBounded(fBoundedProjection.get()) {}

Spherical ProjectedRangeMap::Inverse(Vector2 plane, bool bounded) const {
    // Uses the map's own projection objects, so it belongs to the thread that builds the map, not
    // to concurrent queries.
    return (bounded ? fBounded : fBase)->Inverse(plane);
}

Vector2 ProjectedRangeMap::Forward(const Spherical& point, bool bounded) const {
    return (bounded ? fBounded : fBase)->Forward(point);
}

bool ProjectedRangeMap::IsForwardDefined(const Spherical& point, bool bounded) const {
    return (bounded ? fBounded : fBase)->IsForwardDefined(point);
}

SharedContext ProjectedRangeMap::NewContext(const SharedProjection& bounded) const {
    // Only the bounded projection is replaced, and the base still comes from this map. Both are
    // cloned, so the context shares neither with the map or the caller.
    return std::make_shared<ContextImpl>(fBase->CloneFull(), bounded->CloneFull());
}

SharedContext ProjectedRangeMap::NewContext() const {
    return std::make_shared<ContextImpl>(fBase->CloneFull(), fBounded->CloneFull());
}

// SetRangeTest returns the previous setting, which is kept for the destructor.
ProjectedRangeMap::RangeTestsOff::RangeTestsOff(ProjectedRangeMap& map)
    : fMap(map), fBase(map.Base().SetRangeTest(false)), fBounded(map.Bounded().SetRangeTest(false)) {}

ProjectedRangeMap::RangeTestsOff::~RangeTestsOff() {
    // Restores in reverse order, which matters if both names refer to one projection. Starting
    // from true, the base saves true and the bounded one false, so the base's value has to be
    // written last.
    fMap.Bounded().SetRangeTest(fBounded);
    fMap.Base().SetRangeTest(fBase);
}

// The cast gives null for a null pointer or for a projection that is not a full one, and the guard
// then does nothing at either end.
RangeTestOn::RangeTestOn(IProjectionBase* projection) : fProjection(dynamic_cast<IFullProjection*>(projection)) {
    if (fProjection) fPrevious = fProjection->SetRangeTest(true);
}

RangeTestOn::~RangeTestOn() {
    // fPrevious is set only when the cast succeeded, so it is read under the same condition.
    if (fProjection) fProjection->SetRangeTest(fPrevious);
}

}  // namespace IRangeMap
