/*
 * Draws a user boundary into a 361 x 181 grid of 2-bit codes and answers point queries from it.
 * The constructor does all the drawing: each turn of its loop sets a frame from fScale and
 * fCentre, traces the path and fills the cells, while Zoom changes those two fields and asks for
 * another turn if the region is still small. The finished grid goes to SetFinal, and Value,
 * Classify and Contains then rely on it.
 */
#include "reprojection/rangemap/SimpleRangeMap.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/planepath/PlanePath.h"
#include "reprojection/rangemap/RangeCurves.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace IRangeMap {

namespace {

using lum::kPi;
using lum::kHalfPi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kDegreesPerRadian;
// Beyond this many pixels a radian the region cannot be told from a point.
constexpr double kLargestScale = 1e15;

// The context of a map without projections.
class NoProjections final : public Context {
public:
    NoProjections() noexcept : Context(nullptr, nullptr) {}
    SharedProjection BaseProjection() const override { return nullptr; }
    SharedProjection BoundedProjection() const override { return nullptr; }
};

// The edge of the plate carree plane, one closed path.
IProjection::Boundary PlaneOutline() {
    // The sides run clockwise from the south-west corner; (k + 1) % 4 leads the fourth back to the
    // start, which closes the path.
    const auto path = IPlanePath::NewWritable();
    const Vector2 corners[] = {{-kPi, -kHalfPi}, {-kPi, kHalfPi}, {kPi, kHalfPi}, {kPi, -kHalfPi}};
    for (int k = 0; k < 4; ++k) path->AddCurve(LineCurve::Create(corners[k], corners[(k + 1) % 4]));
    path->Finish();
    return std::make_shared<IPlanePath::ReadableList>(1, path);
}

GraphicsMatrix Scale(double s) noexcept { return GraphicsMatrix(s, 0, 0, s, 0, 0); }

}  // namespace

SimpleRangeMap::SimpleRangeMap(SharedUserPath userPath)
    : RangeMap(std::move(userPath)), fScale(kDegreesPerRadian), fCentre(0, 0) {
    SetFrame(Scale(fScale), Vector2(-kPi, kHalfPi));
    fWidth = kColumns;
    fHeight = kRows;
    if (IsWholeGlobe(fUserPath)) {
        // The whole globe; the frame above stays, so cell centres lie at half degrees.
        auto whole = std::make_shared<PixelMap<2>>(kColumns, kRows);
        // Column 360 and row 180 have their centres at 180.5 and -90.5 degrees here, where Inverse
        // gives NaN, yet they get the interior code as well.
        for (std::uint32_t y = 0; y < kRows; ++y)
            for (auto it = whole->RowBegin(y), end = whole->RowEnd(y); !(it == end); ++it)
                *it = PixelMap<2>::Replicate(kInterior);
        SetFinal(std::move(whole));
        return;
    }

    RangeCurve pathCurve(*this);
    RangeXYCurve outlineCurve(*this);
    SimplePlateCarree plane;
    const IProjection::Boundary outline = PlaneOutline();
    bool inside = false;
    int pass = 0;
    SharedWorkMap path;
    for (;;) {
        // The middle of the grid is 180.5 cells across and 90.5 down, so this origin puts fCentre
        // at the centre of cell (180, 90). At the first scale cell (0, 0) is centred on longitude
        // -180, latitude 90 degrees.
        SetFrame(Scale(fScale), fCentre + Vector2(-180.5, 90.5) / fScale);
        const SharedWorkMap edge = NewWorkMap();
        path = NewWorkMap();
        if (!inside) {
            TraceOutline(*edge, outline, outlineCurve, false);
            FillUnknown(*edge, nullptr, false, Rect2());
            // Later passes lay down the edge's codes before the path is traced, in place of the
            // Intersect of pass 0.
            if (pass > 0) {
                CopyCode(*edge, *path, kExterior);
                CopyCode(*edge, *path, kBoundary);
            }
        }
        TraceUserPath(path.get(), fUserPath, pathCurve, &plane);
        // Tested before the filling, which a redraw would throw away. The pass number stays, so a
        // speck met in pass 0 still goes through Intersect once magnified.
        if (Zoom(ComputeBoundaryBoxes(*path), 5, 5)) continue;  // a speck: again, magnified
        FillUnknown(*path, fUserPath, true, Rect2());
        ThinBoundary(*path, fUserPath, true, true);
        if (pass == 0) {
            const SharedWorkMap both = NewWorkMap();
            inside = Intersect(*edge, *path, *both);
            path = both;
        }
        if (!Zoom(ComputeBoundaryBoxes(*path), 180, 45)) break;
        ++pass;
    }
    SetFinal(ToTeriorMap(*path));
}

bool SimpleRangeMap::Zoom(const Boxes& boxes, double a, double b) {
    const Vector2 p = boxes.allTopLeft, q = boxes.allBottomRight;
    // Without this test a NaN size would fail the comparison below and pass for a box that is
    // large enough.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y))
        throw Error(Error::kCantFindInterior);
    const double w = (q.x - p.x) * fScale, h = (p.y - q.y) * fScale;
    if (!(w < a && h < b)) return false;
    fCentre = (p + q) * 0.5;
    // The box grows to 324 of the 361 columns or 162 of the 181 rows, whichever comes first. A box
    // of 10 x 4 pixels has max(10, 8) = 10, so it grows 32.4 times to 324 x 129.6.
    fScale = fScale * 324 / std::max(w, 2 * h);
    // A box of no size divides by zero above; the infinite scale ends here instead of going round
    // again.
    if (!(fScale < kLargestScale)) throw Error(Error::kCantFindInterior);
    return true;
}

Spherical SimpleRangeMap::Inverse(Vector2 plane, bool) const {
    double x = plane.x;
    if (x == kPi) x = -kPi;
    if (x >= -kPi && x < kPi && plane.y >= -kHalfPi && plane.y <= kHalfPi) return {plane.y, x, 0};
    return {kNaN, kNaN, 0};
}

Vector2 SimpleRangeMap::Forward(const Spherical& point, bool) const { return {point.longitude, point.latitude}; }

bool SimpleRangeMap::IsForwardDefined(const Spherical& point, bool) const { return Spherical::IsValid(point); }

Spherical SimpleRangeMap::Inverse(Context&, Vector2 plane, bool bounded) const { return Inverse(plane, bounded); }

Vector2 SimpleRangeMap::Forward(Context&, const Spherical& point, bool bounded) const { return Forward(point, bounded); }

double SimpleRangeMap::PixelWidth() const { return PixelToMapPoint(1, 0).x - PixelToMapPoint(0, 0).x; }
double SimpleRangeMap::PixelHeight() const { return PixelToMapPoint(0, 1).y - PixelToMapPoint(0, 0).y; }

void SimpleRangeMap::GetInsets(int& top, int& left, int& bottom, int& right) const { top = left = bottom = right = 0; }

SharedContext SimpleRangeMap::NewContext(const SharedProjection&) const { return std::make_shared<NoProjections>(); }
SharedContext SimpleRangeMap::NewContext() const { return std::make_shared<NoProjections>(); }

std::uint8_t SimpleRangeMap::Value(std::uint32_t column, std::uint32_t row) const {
    return static_cast<std::uint8_t>(GetTeriorMap()->GetPixel(column, row));
}

Terior SimpleRangeMap::Classify(const Spherical& point) const {
    return Classify(Forward(point, false) * Matrix(0, false));
}

bool SimpleRangeMap::Contains(const Spherical& point) const {
    const Terior code = Classify(point);
    // Bit 1 is clear for exterior and undecided cells, so both answer false; only a boundary cell
    // needs the slower test against the path.
    if ((code & 2) == 0) return false;
    return code == kInterior || fUserPath->Contains(point);
}

Spherical SimpleRangeMap::PixelToSpherical(std::uint32_t column, std::uint32_t row) const {
    return Inverse(Vector2(column, row) * Matrix(1, true), false);
}

}  // namespace IRangeMap
