#include "rasterreprojection/parts/SourceCarrier.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "evaluation/full/RangeTest.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/math/Elementary.h"

#include <atomic>

// The points here come back from calls as two scalars; packed into one vector register for the
// matrices through memory, each load of the pair stalls on the two stores it waits for, and that
// cost more than the arithmetic it saved (a quarter of the time of carrying a point).
#pragma GCC optimize("no-tree-slp-vectorize")

namespace Reprojection {

namespace {

std::atomic<bool> gShortcuts{true};

void Coefficients(const GraphicsMatrix& m, double c[6]) noexcept {
    for (int i = 0; i < 3; ++i) {
        c[2 * i] = m[i].x;
        c[2 * i + 1] = m[i].y;
    }
}

}  // namespace

void SourceCarrier::AxisTable::Allocate() {
    fSlots.reset(new Slot[kSlots]);
    for (std::uint32_t i = 0; i < kSlots; ++i) fSlots[i] = Slot{0x7ff8000000000000ull, {kNaN, kNaN, kNaN}};
}

void SourceCarrier::SetShortcuts(bool on) noexcept { gShortcuts.store(on, std::memory_order_relaxed); }

SourceCarrier::SourceCarrier(Resources& r, const GraphicsMatrix& toMap)
    : fTransform(r.transform),
      fSource(*r.sourceProjection) {
    Coefficients(r.context.sourcePixelToPlane, fPixelToPlane);
    Coefficients(toMap, fToMap);
    if (!gShortcuts.load(std::memory_order_relaxed) || !fSource.InvertsValidByAxes()) return;
    const IFullProjection::ForwardSteps steps = r.destinationProjection->StepsOfForward();
    if (steps.projectionClass == nullptr) return;
    fClass = steps.projectionClass;
    fTurn = steps.turn;
    fMatrixTurn = fTurn != nullptr && fTurn->TurnsByMatrix();
    fUnit = steps.unit;
    fTest = steps.test;
    fWay = !fMatrixTurn && fClass->ForwardsByAxes() ? Way::kHalves : Way::kAngles;
    fColumns.Allocate();
    fRows.Allocate();
    fSeparable = fWay == Way::kHalves && fTest == nullptr && fPixelToPlane[1] == 0 && fPixelToPlane[2] == 0 &&
                 fToMap[1] == 0 && fToMap[2] == 0 && fPixelToPlane[4] != 0 && fPixelToPlane[5] != 0;
}

SourceCarrier::~SourceCarrier() = default;

// The source inverts a finite plane point p to a valid point exactly where InverseLatitude(p.y)
// and InverseLongitude(p.x) are valid angles, and then to {those, 0}; the transform goes on only
// from a valid point, whose angles are finite.
SourceCarrier::AxisValue SourceCarrier::Column(double x) const {
    AxisValue v{fSource.InverseLongitude(x), kNaN, kNaN};
    if (!Longitude::IsValid(v.angle)) return v;
    if (fWay == Way::kHalves) {
        // A turn here is one about the polar axis: it moves the longitude alone.
        Spherical p(0, v.angle, 0);
        if (fTurn != nullptr) p = fTurn->Apply(p);
        v.first = fClass->ForwardX(p);
    } else if (fMatrixTurn) {
        lum::SinCos(v.angle, v.first, v.second);
    }
    return v;
}

SourceCarrier::AxisValue SourceCarrier::Row(double y) const {
    AxisValue v{fSource.InverseLatitude(y), kNaN, kNaN};
    if (!Latitude::IsValid(v.angle)) return v;
    if (fWay == Way::kHalves)
        v.first = fClass->ForwardY(v.angle);
    else if (fMatrixTurn)
        lum::SinCos(v.angle, v.first, v.second);
    return v;
}

bool SourceCarrier::Refused(double latitude, double longitude) const {
    return fTest != nullptr && !fTest->Contains(Spherical(latitude, longitude, 0));
}

Vector2 SourceCarrier::Angles(double x, double y) {
    const AxisValue& column = fColumns.Find(x, *this, &SourceCarrier::Column);
    const AxisValue& row = fRows.Find(y, *this, &SourceCarrier::Row);
    if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle) || Refused(row.angle, column.angle))
        return Vector2(kNaN, kNaN);
    if (!fMatrixTurn) {
        Spherical p(row.angle, column.angle, 0);
        if (fTurn != nullptr) p = fTurn->Apply(p);
        return fClass->Forward(p);
    }
    // Turn(p) and Apply(p) of the point, from the sines and cosines UnitVectorOf would take.
    if (fUnit) return fClass->ForwardUnitVector(fTurn->Turn(UnitVectorOfSinCos(row.first, row.second, column.first, column.second)));
    return fClass->Forward(fTurn->TurnSinCos(row.first, row.second, column.first, column.second));
}

Vector2 SourceCarrier::CarryPointwise(Vector2 sourcePixel, Use use) {
    const double px = sourcePixel.x * fPixelToPlane[0] + sourcePixel.y * fPixelToPlane[2] + fPixelToPlane[4];
    const double py = sourcePixel.x * fPixelToPlane[1] + sourcePixel.y * fPixelToPlane[3] + fPixelToPlane[5];
    const std::uint64_t x = std::bit_cast<std::uint64_t>(px), y = std::bit_cast<std::uint64_t>(py);
    if (use != Use::kShared)
        for (unsigned i = 0; i < fRemembered; ++i)
            if (fMemory[i].x == x && fMemory[i].y == y) return fMemory[i].value;
    const Vector2 carried = fWay == Way::kAngles && std::isfinite(px) && std::isfinite(py) ? Angles(px, py)
                            : use == Use::kShared                                        ? fTransform(Vector2(px, py))
                                                                                         : fTransform.Uncached(Vector2(px, py));
    const Vector2 value = ToMap(carried.x, carried.y);
    if (use == Use::kRemember && fRemembered < kMemory) fMemory[fRemembered++] = Remembered{x, y, value};
    return value;
}

void SourceCarrier::BeginPixel(GridLocale::Cell start, Vector2 fraction) {
    fRemembered = 0;
    if (fWay == Way::kAngles) CarryBlock(start, fraction);
}

// Angles for the nine positions, step by step over all of them: each step a loop of independent
// points.
void SourceCarrier::CarryBlock(GridLocale::Cell start, Vector2 fraction) {
    constexpr unsigned n = 9;
    double px[n], py[n];
    bool carried[n];  // a valid point to carry on (else NaN)
    Vector3 turned[n];
    Spherical points[n];
    Vector2 images[n];
    for (unsigned k = 0; k < n; ++k) {
        // The position as the fill makes it: the cell's coordinates plus the fraction.
        const double sx = static_cast<double>(start.x + static_cast<std::int32_t>(k % 3) - 1) + fraction.x;
        const double sy = static_cast<double>(start.y + static_cast<std::int32_t>(k / 3) - 1) + fraction.y;
        px[k] = sx * fPixelToPlane[0] + sy * fPixelToPlane[2] + fPixelToPlane[4];
        py[k] = sx * fPixelToPlane[1] + sy * fPixelToPlane[3] + fPixelToPlane[5];
    }
    for (unsigned k = 0; k < n; ++k) {
        carried[k] = false;
        if (!std::isfinite(px[k]) || !std::isfinite(py[k])) continue;
        const AxisValue& column = fColumns.Find(px[k], *this, &SourceCarrier::Column);
        const AxisValue& row = fRows.Find(py[k], *this, &SourceCarrier::Row);
        if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle) || Refused(row.angle, column.angle)) continue;
        carried[k] = true;
        if (fMatrixTurn) {
            turned[k] = fTurn->Turn(UnitVectorOfSinCos(row.first, row.second, column.first, column.second));
        } else {
            points[k] = Spherical(row.angle, column.angle, 0);
            if (fTurn != nullptr) points[k] = fTurn->Apply(points[k]);
        }
    }
    if (fMatrixTurn && !fUnit)
        for (unsigned k = 0; k < n; ++k)
            if (carried[k]) points[k] = UnitVectorAngles(turned[k]);
    for (unsigned k = 0; k < n; ++k)
        if (carried[k]) images[k] = fMatrixTurn && fUnit ? fClass->ForwardUnitVector(turned[k]) : fClass->Forward(points[k]);
    for (unsigned k = 0; k < n; ++k) {
        // Past a plane point that is not finite the chain answers, as Carry would ask it.
        const Vector2 image = !std::isfinite(px[k]) || !std::isfinite(py[k]) ? fTransform.Uncached(Vector2(px[k], py[k]))
                              : carried[k]                                  ? images[k]
                                                                            : Vector2(kNaN, kNaN);
        fMemory[fRemembered++] = Remembered{std::bit_cast<std::uint64_t>(px[k]), std::bit_cast<std::uint64_t>(py[k]), ToMap(image.x, image.y)};
    }
}

}  // namespace Reprojection
