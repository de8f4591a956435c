#include "rasterreprojection/parts/SourceCarrier.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "evaluation/full/RangeTest.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <atomic>
#include <emmintrin.h>

// The points here come back from calls as two scalars; packed into one vector register for the
// matrices through memory, each load of the pair stalls on the two stores it waits for, and that
// cost more than the arithmetic it saved (a quarter of the time of carrying a point).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace Reprojection {

namespace {

std::atomic<bool> gShortcuts{true};

// The plate carrée's edges and the sign bit in both lanes (ScreenNeighbours).
alignas(16) constexpr double kPiLanes[2] = {lum::kPi, lum::kPi};
alignas(16) constexpr double kHalfPiLanes[2] = {lum::kHalfPi, lum::kHalfPi};
alignas(16) constexpr double kSignLanes[2] = {-0.0, -0.0};

// A pixel takes the last predictions made from a round trip's first vector again where its start
// cell lies within this many cells of that start on each axis (PredictFromTurned): in the rows of
// many samples a pixel's start often lies two cells from the last one's.
constexpr std::int32_t kKeptReach = 2;

// The closed form of a full projection's class (kNone without a class).
IProjection::AxesForm ClassForm(const IFullProjection& projection) {
    const std::shared_ptr<const IProjection> c = projection.GetProjectionClass();
    return c ? c->FormOfAxes() : IProjection::AxesForm::kNone;
}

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
    const double plane[4] = {fPixelToPlane[0], fPixelToPlane[4], fPixelToPlane[3], fPixelToPlane[5]};
    for (int i = 0; i < 4; ++i) fPlaneLanes[i][0] = fPlaneLanes[i][1] = plane[i];
    // A block's outer column lies within a cell of its middle one: |columns[0] - columns[1]| is 1
    // but for the two sums' rounding, so their plane x differ by at most the scale times that
    // and the roundings of both plane coordinates, each under 1e-15 of the magnitudes summed
    // (the middle's within pi of 0, so the product within pi plus the offset). The scale (1e-9
    // of it more) and 1e-12 (1 + the offset) bound all of that; likewise the rows. NaN where
    // a coefficient is not finite: no middle is then within.
    fInnerColumn = lum::kPi - (std::fabs(fPixelToPlane[0]) * (1 + 1e-9) + 1e-12 * (1 + std::fabs(fPixelToPlane[4])));
    fInnerRow = lum::kHalfPi - (std::fabs(fPixelToPlane[3]) * (1 + 1e-9) + 1e-12 * (1 + std::fabs(fPixelToPlane[5])));
    if (!gShortcuts.load(std::memory_order_relaxed) || !fSource.InvertsValidByAxes()) return;
    const IFullProjection::ForwardSteps steps = r.destinationProjection->StepsOfForward();
    if (steps.projectionClass == nullptr) return;
    fClass = steps.projectionClass;
    fTurn = steps.turn;
    fMatrixTurn = fTurn != nullptr && fTurn->TurnsByMatrix();
    fUnit = steps.unit;
    fTest = steps.test;
    fWay = !fMatrixTurn && fClass->ForwardsByAxes() ? Way::kHalves : Way::kAngles;
    // The source's halves are its class's where nothing comes before the class in its inverse
    // chain (a turn would: InvertsValidByAxes allows one about the polar axis), and a sphere's
    // plate carrée gives back a coordinate inside its edges as the angle.
    fPlaneAngles = fSource.GetInversePreTransform() == nullptr && ClassForm(fSource) == IProjection::AxesForm::kAngles;
    fColumns.Allocate();
    fRows.Allocate();
    if (fWay == Way::kAngles) {
        fShared.reset(new SharedSlot[std::size_t{1} << kSharedBits]);
        for (std::size_t i = 0; i < std::size_t{1} << kSharedBits; ++i) fShared[i] = SharedSlot{0x7ff8000000000000ull, 0, {kNaN, kNaN}};
    }
    // The class's images are bounded (MercatorPrediction.h) for the sphere's normal Mercator,
    // taken from the turned point's angles; a range test would refuse some positions.
    fScreens = fWay == Way::kAngles && fMatrixTurn && !fUnit && fTest == nullptr &&
               fClass->FormOfAxes() == IProjection::AxesForm::kSphericalMercator;
    // The Frobenius norm bounds the matrix's largest stretch; a little more for its rounding.
    fToMapNorm = std::sqrt(fToMap[0] * fToMap[0] + fToMap[1] * fToMap[1] + fToMap[2] * fToMap[2] + fToMap[3] * fToMap[3]) * (1 + 1e-9);
    if (!std::isfinite(fToMapNorm)) fScreens = false;
    // The plate carrée's halves give back a plane coordinate inside its edges as the angle (the
    // longitude then perhaps turned about the polar axis: a shift, wrapped); the plane coordinate
    // is the pixel's times a coefficient plus an offset, rounded: each angle is within a few ulps
    // of pi and of the offsets of its affine value (1e-14 of them allows for far more).
    fSteps = fScreens && fPixelToPlane[1] == 0 && fPixelToPlane[2] == 0 &&
             ClassForm(fSource) == IProjection::AxesForm::kAngles;
    fAngleError = 1e-14 * (1 + std::fabs(fPixelToPlane[4]) + std::fabs(fPixelToPlane[5]));
    fSeparable = fWay == Way::kHalves && fTest == nullptr && fPixelToPlane[1] == 0 && fPixelToPlane[2] == 0 &&
                 fToMap[1] == 0 && fToMap[2] == 0 && fPixelToPlane[4] != 0 && fPixelToPlane[5] != 0;
}

SourceCarrier::~SourceCarrier() = default;

// The source inverts a finite plane point p to a valid point exactly where InverseLatitude(p.y)
// and InverseLongitude(p.x) are valid angles, and then to {those, 0}; the transform goes on only
// from a valid point, whose angles are finite. Inside the edges of a plate carrée source
// (fPlaneAngles) the halves are the coordinates themselves, and are not asked.
SourceCarrier::AxisValue SourceCarrier::Column(double x) const {
    AxisValue v{x, kNaN, kNaN};
    if (!fPlaneAngles || !(std::fabs(x) <= lum::kPi)) {
        v.angle = fSource.InverseLongitude(x);
        if (!Longitude::IsValid(v.angle)) return v;
    }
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
    AxisValue v{y, kNaN, kNaN};
    if (!fPlaneAngles || !(std::fabs(y) <= lum::kHalfPi)) {
        v.angle = fSource.InverseLatitude(y);
        if (!Latitude::IsValid(v.angle)) return v;
    }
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
    if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle) || (fTest != nullptr && Refused(row.angle, column.angle)))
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

Vector2 SourceCarrier::CarryPointwise(Vector2 sourcePixel, Use use, bool search) {
    const double px = sourcePixel.x * fPixelToPlane[0] + sourcePixel.y * fPixelToPlane[2] + fPixelToPlane[4];
    const double py = sourcePixel.x * fPixelToPlane[1] + sourcePixel.y * fPixelToPlane[3] + fPixelToPlane[5];
    const std::uint64_t x = std::bit_cast<std::uint64_t>(px), y = std::bit_cast<std::uint64_t>(py);
    if (use != Use::kShared && search)
        for (unsigned i = 0; i < fRemembered; ++i)
            if (fMemory[i].x == x && fMemory[i].y == y) return fMemory[i].value;
    if (use == Use::kShared && fShared && std::isfinite(px) && std::isfinite(py)) {
        SharedSlot& slot = fShared[(x * 0x9E3779B97F4A7C15ull ^ y * 0xC2B2AE3D27D4EB4Full) >> (64 - kSharedBits)];
        if (slot.x != x || slot.y != y) {
            const Vector2 carried = Angles(px, py);
            slot = SharedSlot{x, y, ToMap(carried.x, carried.y)};
        }
        return slot.value;
    }
    const Vector2 carried = fWay == Way::kAngles && std::isfinite(px) && std::isfinite(py) ? Angles(px, py)
                            : use == Use::kShared                                        ? fTransform(Vector2(px, py))
                                                                                         : fTransform.Uncached(Vector2(px, py));
    const Vector2 value = ToMap(carried.x, carried.y);
    if (use == Use::kRemember && fRemembered < kMemory) fMemory[fRemembered++] = Remembered{x, y, value};
    return value;
}

void SourceCarrier::BeginPixel(GridLocale::Cell start, Vector2 fraction, Vector2 centre, double radiusSquared, Vector2 startImage,
                               Vector3 startTurned) {
    fRemembered = 0;
    fBlockRemembered = 0;
    fStartLeftOut = false;
    fScreened = 0;
    fPredicts = false;
    fStepsOn = false;
    fNearLength = -1;
    fStart = start;
    fCentre = centre;
    // The distance squared the fill computes is within a few ulps of the true one, above r2 once
    // the true distance exceeds sqrt(r2) (1 + 1e-12).
    if (fScreens) {
        fRadius = std::sqrt(radiusSquared) * (1 + 1e-12);
        fSlack = 1e-12 * (1 + std::fabs(fToMap[4]) + std::fabs(fToMap[5]) + std::fabs(centre.x) + std::fabs(centre.y));
        fSlackPerImage = 1e-12 * fToMapNorm;
    }
    if (fWay == Way::kAngles) CarryBlock(start, fraction, centre, radiusSquared, startImage, startTurned);
}

void SourceCarrier::UseStartImages(const IFullProjection& destinationInverse) {
    fStartImages = false;
    const RotationTransform* inverseTurn = destinationInverse.InverseTurnAfterAxes();
    if (!fSteps || inverseTurn == nullptr || !inverseTurn->TurnsByMatrix() ||
        ClassForm(destinationInverse) != IProjection::AxesForm::kSphericalMercator)
        return;
    // A vector v turned there and back is v Mi M: Mi M - I bounds what the matrices themselves
    // move it (its Frobenius norm bounds its stretch), a little more for the product's rounding.
    const Matrix33 product = inverseTurn->GetMatrix() * fTurn->GetMatrix();
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double e = product.m[i][j] - (i == j ? 1.0 : 0.0);
            sum += e * e;
        }
    fTurnDefect = std::sqrt(sum) * (1 + 1e-9) + 1e-15;
    fStartImages = std::isfinite(fTurnDefect);
    // The turn T(v) = v M is a rotation where T(a) x T(b) = T(a x b) and |T(v)| = |v|. For any
    // matrix T(a) x T(b) is C (a x b), C the linear map taking e_k to T(e_i) x T(e_j) ((i, j, k)
    // cyclic), so the cross products miss by at most |a x b| times the Frobenius norm of C - T;
    // |T(v)|^2 - |v|^2 is v (M M^T - I) v, within |v|^2 times that difference's Frobenius norm,
    // and so is |T(v)| / |v| - 1. The rows are the coefficients as stored (a turn of a unit axis
    // adds zeros); each difference below is rounded by under 7e-16, nine of them under 2.1e-15 in
    // Frobenius norm, and 3e-15 is added.
    const Vector3 rows[3] = {fTurn->Turn(Vector3{1, 0, 0}), fTurn->Turn(Vector3{0, 1, 0}), fTurn->Turn(Vector3{0, 0, 1})};
    double cross = 0, norms = 0;
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = rows[(k + 1) % 3], &b = rows[(k + 2) % 3];
        const double ex = a.y * b.z - a.z * b.y - rows[k].x, ey = a.z * b.x - a.x * b.z - rows[k].y, ez = a.x * b.y - a.y * b.x - rows[k].z;
        cross += ex * ex + ey * ey + ez * ez;
        for (int j = 0; j < 3; ++j) {
            const Vector3& c = rows[j];
            const double e = rows[k].x * c.x + rows[k].y * c.y + rows[k].z * c.z - (j == k ? 1.0 : 0.0);
            norms += e * e;
        }
    }
    fRotationDefect = std::max(std::sqrt(cross), std::sqrt(norms)) * (1 + 1e-9) + 3e-15;
    fPole = rows[2];
    fTurnedStarts = fStartImages && fRotationDefect <= 1e-13;
}

// The round trip, Q to the start position s and s to the class's image I of it, in angles. Q's
// inverse is (phi', lambda') = (SphericalLatitude(Q.y), Q.x), on the sphere within 2.7 units in
// the last place of the point whose Mercator image Q is; its sines and cosines, the unit vector,
// the inverse turn Mi, the angles by two arc tangents, the source's forward and matrix make s;
// the carry takes s back to the angles, their sines and cosines, the unit vector, the turn M and
// two arc tangents, and the class makes I = (lambda_c, ordinate(phi_c)) of them. The elementary
// functions are within 1e-12 of their values relative (runtime/math/Elementary.h), so each pair
// of sines and cosines moves the unit vector by at most 2.1e-12, each pair of arc tangents the
// point by at most 6.3e-12 on the sphere, the pixel coordinates' matrices and the source's
// halves the angles by fAngleError each way (four of them at most), the matrix products by
// 1e-15 and their difference from the identity, Mi M - I, by fTurnDefect: under 2e-11 in all
// with the last arc tangents' 3.2e-12 on each angle, of which 1e-10 (and 4 fAngleError and the
// defect) is allowed: `moved`. Points that far apart on the sphere differ in latitude by at most that
// (1 + 1e-6) and in longitude by that over the smaller cosine of their latitudes. The Mercator
// ordinate grows by sec phi per radian of latitude, and cos phi is rho, the turned vector's
// distance from the polar axis, within `moved` along the way: where moved is at most 2.5e-4 of
// rho, |I - Q| is at most 2 moved / rho (1 + 1e-3), and the ordinate's own rounding (3 units in
// the last place of |Q.y| and a little more) is 1e-14 (1 + |Q.y|) allowed. Longitudes wrap
// nowhere: the bound is only given with Q.x that far inside +-pi, so that both lie on the same
// side of the cut. Bigger bounds are not given (the start is carried): near the turned poles
// and the cut the start's exact image is worth its cost.
//
// The rho taken may be that of the round trip's first vector as well (BeginPixel's startTurned,
// within 2.1e-12 of the way's start): it too is a point along the way.
inline std::optional<double> SourceCarrier::StartImageError(const Vector3& turned, Vector2 startImage) const noexcept {
    if (!fStartImages) return std::nullopt;
    const double moved = Moved();
    const double rho = std::sqrt(turned.x * turned.x + turned.y * turned.y);
    if (!(moved <= 2.5e-4 * rho) || !std::isfinite(startImage.y)) return std::nullopt;
    const double error = 2 * moved / rho * (1 + 1e-3) + 1e-14 * (1 + std::fabs(startImage.y));
    if (!(error <= 1e-6) || !(std::fabs(startImage.x) + error < lum::kPi)) return std::nullopt;
    return error;
}

std::optional<double> SourceCarrier::StartImageError(Vector2 sourcePixel, Vector2 startImage) {
    if (!fStartImages) return std::nullopt;
    const double px = sourcePixel.x * fPixelToPlane[0] + sourcePixel.y * fPixelToPlane[2] + fPixelToPlane[4];
    const double py = sourcePixel.x * fPixelToPlane[1] + sourcePixel.y * fPixelToPlane[3] + fPixelToPlane[5];
    if (!(std::fabs(py) <= lum::kHalfPi) || !(std::fabs(px) <= lum::kPi)) return std::nullopt;
    const AxisValue& column = fColumns.Find(px, *this, &SourceCarrier::Column);
    const AxisValue& row = fRows.Find(py, *this, &SourceCarrier::Row);
    if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle)) return std::nullopt;
    return StartImageError(fTurn->Turn(UnitVectorOfSinCos(row.first, row.second, column.first, column.second)), startImage);
}

// Whether the class-plane point predicted as `image`, within `bound`, lies outside the disc for
// certain: the map point's distance from the centre is at least the predicted one less the
// bound carried by the matrix's stretch, less the rounding of the matrix, of the differences and
// of the sums (each well under 1e-15 of the magnitudes summed; 1e-12 of them is allowed), and
// that is beyond the radius with its allowance; squares compared, the distance squared computed
// here taken 1e-12 smaller for its rounding.
bool SourceCarrier::OutsideDisc(Vector2 image, double bound) const noexcept {
    Vector2 offset;
    double error;
    return OutsideDisc(image, bound, offset, error);
}

// The map point's offset from the centre as computed here lies within `error` of the true
// image's (the bound carried by the matrix's stretch, the roundings).
bool SourceCarrier::OutsideDisc(Vector2 image, double bound, Vector2& offset, double& error) const noexcept {
    const Vector2 p = ToMap(image.x, image.y);
    offset = Vector2(p.x - fCentre.x, p.y - fCentre.y);
    error = fToMapNorm * bound + fSlack + fSlackPerImage * (std::fabs(image.x) + std::fabs(image.y));
    const double reach = fRadius + error;
    return (offset.x * offset.x + offset.y * offset.y) * (1 - 1e-12) > reach * reach;
}

// Out of line here, where the position's coordinates are not packed into one register.
bool SourceCarrier::MissesAway(double x, double y) {
    Vector2 offset(kNaN, kNaN);
    double error;
    if (StepMisses(x, y, offset, error)) return true;
    // A position the step prediction puts inside the disc is a hit nearly always, which the
    // prediction from the turned vector could not disprove: it is carried without one.
    if (offset.x * offset.x + offset.y * offset.y < fRadius * fRadius) return false;
    return Predicted(Vector2(x, y));
}

// The turned vector as CarryBlock and Angles make it, predicted from the start's.
bool SourceCarrier::Predicted(Vector2 sourcePixel) {
    const double px = sourcePixel.x * fPixelToPlane[0] + sourcePixel.y * fPixelToPlane[2] + fPixelToPlane[4];
    const double py = sourcePixel.x * fPixelToPlane[1] + sourcePixel.y * fPixelToPlane[3] + fPixelToPlane[5];
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    const AxisValue& column = fColumns.Find(px, *this, &SourceCarrier::Column);
    const AxisValue& row = fRows.Find(py, *this, &SourceCarrier::Row);
    if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle)) return false;
    const Vector3 turned = fTurn->Turn(UnitVectorOfSinCos(row.first, row.second, column.first, column.second));
    const std::optional<MercatorPrediction> m = fPredictor(turned);
    return m && OutsideDisc(m->image, m->bound);
}

// Angles for the nine positions, step by step over all of them: each step a loop of independent
// points. Where the class's images can be bounded, the start's image comes first, and each other
// position is predicted from it and left out when it misses for certain: most of a fill's first
// cells do. A footprint point so left out is remembered as its prediction (Footprint).
//
// The block's positions first, and the way most pixels end: the start's predictions taken from
// the round trip's first vector and all eight neighbours screened out. Only a pixel that has more
// to do goes on to CarryRest, whose set-up for its loops is not made for the others.
void SourceCarrier::CarryBlock(GridLocale::Cell start, Vector2 fraction, Vector2 centre, double radiusSquared, Vector2 startImage,
                               const Vector3& startTurned) {
    double columns[3], rows[3];
    // The positions as the fill makes them: the cell's coordinates plus the fraction, position k
    // in column k % 3 and row k / 3 of the block.
    // Two at a time, each lane the scalar conversion and sum: columns 0 and 1, rows 0 and 1, then
    // column 2 beside row 2.
    {
        const __m128d fractionX = _mm_set1_pd(fraction.x), fractionY = _mm_set1_pd(fraction.y);
        _mm_storeu_pd(columns, _mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, start.x, start.x - 1)), fractionX));
        _mm_storeu_pd(rows, _mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, start.y, start.y - 1)), fractionY));
        const __m128d last = _mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, start.y + 1, start.x + 1)), _mm_set_pd(fraction.y, fraction.x));
        _mm_store_sd(columns + 2, last);
        _mm_storeh_pd(rows + 2, last);
    }
    // The start's predictions made from the round trip's first vector, where given: the start is
    // inside the plate carrée's edges, so its angles are valid.
    const bool screens = fScreens && std::isfinite(centre.x) && std::isfinite(centre.y) && radiusSquared >= 0;
    if (screens && fTurnedStarts && std::isfinite(startTurned.x + startTurned.y + startTurned.z)) {
        const double sx = columns[1], sy = rows[1];
        const double px = sx * fPixelToPlane[0] + sy * fPixelToPlane[2] + fPixelToPlane[4];
        const double py = sx * fPixelToPlane[1] + sy * fPixelToPlane[3] + fPixelToPlane[5];
        if (std::fabs(py) <= lum::kHalfPi && std::fabs(px) <= lum::kPi && PredictFromTurned(Vector2(sx, sy), startImage, startTurned)) {
            if (fStepsOn) ScreenNeighbours(columns, rows);
            // The start left out with all eight neighbours proven to miss (most pixels) leaves
            // nothing to carry or remember.
            if ((fScreened & 0x1EFu) != 0x1EFu) CarryRest(columns, rows, screens, true, startImage);
            return;
        }
    }
    CarryRest(columns, rows, screens, false, startImage);
}

void SourceCarrier::CarryRest(const double columns[3], const double rows[3], bool screens, bool fromTurned, Vector2 startImage) {
    constexpr unsigned n = 9;
    double px[n], py[n];
    std::uint32_t carried = 0;  // bit k: position k is a valid point to carry on (else NaN)
    Vector3* const turned = fBlockTurned;
    double startSines[4] = {};  // the start's sin phi, cos phi, sin lambda, cos lambda
    Spherical* const points = fBlockPoints;
    Vector2* const images = fBlockImages;
    // The positions' plane points wait until a position other than the start is to be carried.
    const auto plane = [&](unsigned k) {
        const double sx = columns[k % 3], sy = rows[k / 3];
        px[k] = sx * fPixelToPlane[0] + sy * fPixelToPlane[2] + fPixelToPlane[4];
        py[k] = sx * fPixelToPlane[1] + sy * fPixelToPlane[3] + fPixelToPlane[5];
    };
    plane(kStart);
    // Each position of `positions` (bit k: position k), lowest first.
    const auto each = [](std::uint32_t positions, auto&& step) {
        for (; positions != 0; positions &= positions - 1) step(static_cast<unsigned>(std::countr_zero(positions)));
    };
    const auto turn = [&](unsigned k) __attribute__((always_inline)) {
        if (!std::isfinite(px[k]) || !std::isfinite(py[k])) return;
        const AxisValue& column = fColumns.Find(px[k], *this, &SourceCarrier::Column);
        const AxisValue& row = fRows.Find(py[k], *this, &SourceCarrier::Row);
        if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle) || (fTest != nullptr && Refused(row.angle, column.angle)))
            return;
        carried |= 1u << k;
        if (k == kStart) {
            startSines[0] = row.first;
            startSines[1] = row.second;
            startSines[2] = column.first;
            startSines[3] = column.second;
        }
        if (fMatrixTurn) {
            turned[k] = fTurn->Turn(UnitVectorOfSinCos(row.first, row.second, column.first, column.second));
        } else {
            points[k] = Spherical(row.angle, column.angle, 0);
            if (fTurn != nullptr) points[k] = fTurn->Apply(points[k]);
        }
    };
    std::uint32_t done = 0;    // the positions whose image is made
    std::uint32_t turns = 0;   // the positions turned
    // The start's predictions made from the round trip's first vector, where CarryBlock made them
    // (and screened the neighbours).
    if (screens) {
        if (fromTurned)
            carried |= 1u << kStart;
        else
            turn(kStart);
        turns = 1u << kStart;
    }
    if (fromTurned) done = 1u << kStart;
    if (!fromTurned && (carried >> kStart & 1u) != 0 && turns != 0) {
        done = 1u << kStart;
        fKept = false;  // the predictions are the start's own from here
        // The start's image from the start image where the round trip's bound allows (its arc
        // tangents and logarithm are then left to the fill, which mostly never asks), else
        // carried.
        if (fStartImages && std::fabs(py[kStart]) <= lum::kHalfPi && std::fabs(px[kStart]) <= lum::kPi)
            if (const std::optional<double> error = StartImageError(turned[kStart], startImage)) {
                fPredictor = MercatorPredictor(turned[kStart], startImage, *error);
                if (fPredictor.Valid()) {
                    LeaveStartOut(startImage, *error);
                    images[kStart] = startImage;
                }
            }
        if (!fStartLeftOut) {
            points[kStart] = UnitVectorAngles(turned[kStart]);
            images[kStart] = fClass->Forward(points[kStart]);
            fPredictor = MercatorPredictor(turned[kStart], images[kStart]);
        }
        fPredicts = fPredictor.Valid();
        if (fPredicts && fSteps && std::fabs(py[kStart]) <= lum::kHalfPi && std::fabs(px[kStart]) <= lum::kPi) {
            // U's partials at the start, U = (cos phi sin lambda, -cos phi cos lambda, sin phi).
            const double sp = startSines[0], cp = startSines[1], sl = startSines[2], cl = startSines[3];
            PredictSteps(Vector2(columns[1], rows[1]), fTurn->Turn(Vector3{cp * cl, cp * sl, 0}), fTurn->Turn(Vector3{-sp * sl, sp * cl, cp}), 0, 0);
        }
    }
    if (fStepsOn && !fromTurned) ScreenNeighbours(columns, rows);
    // A start left out with all eight neighbours proven to miss leaves nothing to carry or
    // remember.
    if (fStartLeftOut && (fScreened & 0x1EFu) == 0x1EFu) return;
    // Only the positions not proven to miss are asked for again.
    const std::uint32_t open = ~fScreened & 0x1FFu;
    each(open & ~(1u << kStart), plane);
    each(open & ~turns, turn);
    // A position the step prediction puts inside the disc is a hit nearly always, which the
    // turned vector's prediction, a little tighter, could not disprove: it is not asked.
    const std::uint32_t inDisc = fStepsOn ? fStepsInDisc : 0;
    if (fPredicts)
        each(carried & ~(1u << kStart) & ~(fScreened | inDisc), [&](unsigned k) {
            const std::optional<MercatorPrediction> m = fPredictor(turned[k]);
            if (m && Screen(k, m->image, m->bound)) fScreened |= 1u << k;
        });
    const std::uint32_t toImage = carried & ~(done | fScreened);
    if (fMatrixTurn && !fUnit) each(toImage, [&](unsigned k) { points[k] = UnitVectorAngles(turned[k]); });
    each(toImage, [&](unsigned k) {
        images[k] = fMatrixTurn && fUnit ? fClass->ForwardUnitVector(turned[k]) : fClass->Forward(points[k]);
    });
    each(~fScreened & 0x1FFu & ~(fStartLeftOut ? 1u << kStart : 0u), [&](unsigned k) {
        // Past a plane point that is not finite the chain answers, as Carry would ask it.
        const Vector2 image = !std::isfinite(px[k]) || !std::isfinite(py[k]) ? fTransform.Uncached(Vector2(px[k], py[k]))
                              : (carried >> k & 1u) != 0                    ? images[k]
                                                                            : Vector2(kNaN, kNaN);
        fBlockRemembered |= 1u << k;
        fBlockAt[k] = static_cast<std::uint8_t>(fRemembered);
        fMemory[fRemembered++] = Remembered{std::bit_cast<std::uint64_t>(px[k]), std::bit_cast<std::uint64_t>(py[k]), ToMap(image.x, image.y)};
    });
}

// StepMisses for the eight neighbours, its arithmetic in its order, each part that depends on
// the column or the row alone made once for it. The step predictor is valid only where the pixel
// to plane matrix keeps the axes apart: a plane coordinate's other term adds a zero, which leaves
// its magnitude alone (the edge tests); and a position's offset (o + dx sx) + dy sy and length
// |dx| cx + |dy| cy are sums of a column's part and a row's (|dx| cx + 0 and 0 + |dy| cy are the
// products themselves).
//
// The outer columns 0 and 2 go side by side, and so do the outer rows: each lane is the scalar
// arithmetic, so a row's two outer positions, and the middle column's two, take one test.
void SourceCarrier::ScreenNeighbours(const double columns[3], const double rows[3]) noexcept {
    const double middleColumn = std::fabs(columns[1] * fPixelToPlane[0] + fPixelToPlane[4]);
    const double middleRow = std::fabs(rows[1] * fPixelToPlane[3] + fPixelToPlane[5]);
    // The positions to screen: the start's eight neighbours inside the plate carrée's edges. All
    // of them where the middle column and row lie a cell inside (fInnerColumn, fInnerRow);
    // else each column and row is tested.
    std::uint32_t candidates = 0x1EFu;
    if (!(middleColumn <= fInnerColumn && middleRow <= fInnerRow)) {
        const __m128d sign = _mm_load_pd(kSignLanes);
        const __m128d outerColumns = _mm_set_pd(columns[2], columns[0]), outerRows = _mm_set_pd(rows[2], rows[0]);
        const auto within = [&](__m128d v, const double* scale, const double* offset, const double* edge) {
            const __m128d plane = _mm_add_pd(_mm_mul_pd(v, _mm_load_pd(scale)), _mm_load_pd(offset));
            return static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmple_pd(_mm_andnot_pd(sign, plane), _mm_load_pd(edge))));
        };
        // Bit d: column (row) d is inside the plate carrée's edges.
        const std::uint32_t outerColumnsInside = within(outerColumns, fPlaneLanes[0], fPlaneLanes[1], kPiLanes);
        const std::uint32_t outerRowsInside = within(outerRows, fPlaneLanes[2], fPlaneLanes[3], kHalfPiLanes);
        const std::uint32_t inside =
            (outerColumnsInside & 1u) | (outerColumnsInside & 2u) << 1 | static_cast<std::uint32_t>(middleColumn <= lum::kPi) << 1;
        const std::uint32_t rowsInside =
            (outerRowsInside & 1u) | (outerRowsInside & 2u) << 1 | static_cast<std::uint32_t>(middleRow <= lum::kHalfPi) << 1;
        candidates =
            ((rowsInside & 1u ? inside : 0) | (rowsInside & 2u ? inside << 3 : 0) | (rowsInside & 4u ? inside << 6 : 0)) & ~(1u << kStart);
    }
    fStepsInDisc = 0;
    if (candidates == 0) return;
    std::uint32_t screened = 0;
    // Where all eight are inside and within the near bound's length (a position's length, a
    // column's plus a row's, is at most the longest column's plus the longest row's), the near
    // test alone. All inside, the columns, rows and steps are finite, and so is every length: the
    // longest column's is the length of the largest |dx| (a product's rounding keeps the order),
    // and likewise the rows'. Made here, apart from ScreenEach, only what this test needs: most
    // pixels end with it.
    if (candidates == 0x1EFu) {
        const __m128d outerDx = _mm_sub_pd(_mm_set_pd(columns[2], columns[0]), _mm_set1_pd(fStartPosition.x));
        const __m128d outerDy = _mm_sub_pd(_mm_set_pd(rows[2], rows[0]), _mm_set1_pd(fStartPosition.y));
        const double middleDx = columns[1] - fStartPosition.x, middleDy = rows[1] - fStartPosition.y;
        const __m128d sign = _mm_load_pd(kSignLanes);
        const __m128d outerDxMost = _mm_andnot_pd(sign, outerDx), outerDyMost = _mm_andnot_pd(sign, outerDy);
        const auto most = [](__m128d outer, double middle) {
            const double low = _mm_cvtsd_f64(outer), high = _mm_cvtsd_f64(_mm_unpackhi_pd(outer, outer));
            return std::max(std::max(low, std::fabs(middle)), high);
        };
        if (fStepPredictor.Length(most(outerDxMost, middleDx), 0) + fStepPredictor.Length(0, most(outerDyMost, middleDy)) <= fNearLength) {
            // A column's part of the offsets (lanes: columns 0 and 2) and a row's.
            const __m128d outerColumnX = _mm_add_pd(_mm_set1_pd(fStepOffset0.x), _mm_mul_pd(outerDx, _mm_load_pd(fStepLanes[0])));
            const __m128d outerColumnY = _mm_add_pd(_mm_set1_pd(fStepOffset0.y), _mm_mul_pd(outerDx, _mm_load_pd(fStepLanes[1])));
            const __m128d outerRowX = _mm_mul_pd(outerDy, _mm_load_pd(fStepLanes[2])), outerRowY = _mm_mul_pd(outerDy, _mm_load_pd(fStepLanes[3]));
            const double middleColumnX = fStepOffset0.x + middleDx * fStepX.x, middleColumnY = fStepOffset0.y + middleDx * fStepX.y;
            const double middleRowX = middleDy * fStepY.x, middleRowY = middleDy * fStepY.y;
            const __m128d reach2 = _mm_set1_pd(fNearReach * fNearReach), shrink = _mm_set1_pd(1 - 1e-12);
            // Two positions' offsets side by side: their bits (lanes 0 and 1) where they are far.
            const auto far = [&](__m128d x, __m128d y) {
                const __m128d distance2 = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), shrink);
                return static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmpgt_pd(distance2, reach2)));
            };
            const __m128d middleX = _mm_add_pd(outerColumnX, _mm_set1_pd(middleRowX));
            const __m128d middleY = _mm_add_pd(outerColumnY, _mm_set1_pd(middleRowY));
            const __m128d upX = _mm_add_pd(_mm_set1_pd(middleColumnX), outerRowX);
            const __m128d upY = _mm_add_pd(_mm_set1_pd(middleColumnY), outerRowY);
            // Rows 0, 1 and 2 at columns 0 and 2 (positions 0 and 2, 3 and 5, 6 and 8), column 1
            // at rows 0 and 2 (positions 1 and 7).
            const std::uint32_t row0 = far(_mm_add_pd(outerColumnX, _mm_unpacklo_pd(outerRowX, outerRowX)),
                                           _mm_add_pd(outerColumnY, _mm_unpacklo_pd(outerRowY, outerRowY)));
            const std::uint32_t row1 = far(middleX, middleY);
            const std::uint32_t row2 = far(_mm_add_pd(outerColumnX, _mm_unpackhi_pd(outerRowX, outerRowX)),
                                           _mm_add_pd(outerColumnY, _mm_unpackhi_pd(outerRowY, outerRowY)));
            const std::uint32_t column1 = far(upX, upY);
            const auto spread = [](std::uint32_t bits, unsigned low, unsigned high) { return (bits & 1u) << low | (bits >> 1) << high; };
            screened = spread(row0, 0, 2) | spread(row1, 3, 5) | spread(row2, 6, 8) | spread(column1, 1, 7);
            static_assert(kAcross == 5 && kUp == 7);
            const auto high = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
            if ((screened >> kAcross & 1u) != 0)
                fFootprint[0] = PredictedOffset{Vector2(high(middleX), high(middleY)), fNearError};
            if ((screened >> kUp & 1u) != 0)
                fFootprint[1] = PredictedOffset{Vector2(high(upX), high(upY)), fNearError};
            fScreened |= screened;
        }
    }
    if ((candidates & ~screened) != 0) ScreenEach(columns, rows, candidates & ~screened);
}

// ScreenNeighbours' test position by position, its arithmetic in its order (each lane of its
// offsets is the scalar sum and product here).
void SourceCarrier::ScreenEach(const double columns[3], const double rows[3], std::uint32_t rest) noexcept {
    const double dx[3] = {columns[0] - fStartPosition.x, columns[1] - fStartPosition.x, columns[2] - fStartPosition.x};
    const double dy[3] = {rows[0] - fStartPosition.y, rows[1] - fStartPosition.y, rows[2] - fStartPosition.y};
    const double nearReach2 = fNearReach * fNearReach, radius2 = fRadius * fRadius;
    // Written out: as a loop over the arrays, they went through memory.
    const double columnLength[3] = {fStepPredictor.Length(dx[0], 0), fStepPredictor.Length(dx[1], 0), fStepPredictor.Length(dx[2], 0)};
    const double rowLength[3] = {fStepPredictor.Length(0, dy[0]), fStepPredictor.Length(0, dy[1]), fStepPredictor.Length(0, dy[2])};
    const double columnX[3] = {fStepOffset0.x + dx[0] * fStepX.x, fStepOffset0.x + dx[1] * fStepX.x, fStepOffset0.x + dx[2] * fStepX.x};
    const double columnY[3] = {fStepOffset0.y + dx[0] * fStepX.y, fStepOffset0.y + dx[1] * fStepX.y, fStepOffset0.y + dx[2] * fStepX.y};
    const double rowX[3] = {dy[0] * fStepY.x, dy[1] * fStepY.x, dy[2] * fStepY.x};
    const double rowY[3] = {dy[0] * fStepY.y, dy[1] * fStepY.y, dy[2] * fStepY.y};
    std::uint32_t screened = 0;
    for (; rest != 0; rest &= rest - 1) {
        const auto k = static_cast<unsigned>(std::countr_zero(rest));
        const unsigned c = k % 3, w = k / 3;
        const Vector2 offset(columnX[c] + rowX[w], columnY[c] + rowY[w]);
        const double distance2 = (offset.x * offset.x + offset.y * offset.y) * (1 - 1e-12);
        const double length = columnLength[c] + rowLength[w];
        double error = fNearError;
        if (!(length <= fNearLength && distance2 > nearReach2)) {
            // The reach is at least the radius (its error is not negative), so a prediction
            // inside the disc proves nothing whatever its bound: a hit, mostly, whose bound is
            // not made.
            if (!(distance2 > radius2)) {
                fStepsInDisc |= 1u << k;
                continue;
            }
            error = fStepError0 + fToMapNorm * fStepPredictor.BoundFor(length);
            const double reach = fRadius + error;
            if (!(distance2 > reach * reach)) continue;
        }
        screened |= 1u << k;
        if (k == kAcross || k == kUp) fFootprint[k == kUp] = PredictedOffset{offset, error};
    }
    fScreened |= screened;
}

inline void SourceCarrier::LeaveStartOut(Vector2 startImage, double error) {
    fStartLeftOut = true;
    const Vector2 map = ToMap(startImage.x, startImage.y);
    fStartPoint = PredictedOffset{Vector2(map.x - fCentre.x, map.y - fCentre.y),
                                  fToMapNorm * error + fSlack + fSlackPerImage * (std::fabs(startImage.x) + std::fabs(startImage.y) + 1)};
}

void SourceCarrier::PredictSteps(Vector2 startPosition, const Vector3& alongLongitude, const Vector3& alongLatitude, double centreError,
                                 double partialError) {
    // Most positions asked for lie within four cells: a turned vector moves at most by the
    // angles' steps (and the roundings) per cell, and the predictor's u0 from the start's by
    // centreError.
    fPredictor.Nearby(4 * (std::fabs(fPixelToPlane[0]) + std::fabs(fPixelToPlane[3])) + 1e-12 + centreError);
    fStartPosition = startPosition;
    fStepPredictor = MercatorStepPredictor(fPredictor, alongLongitude, alongLatitude, fPixelToPlane[0], fPixelToPlane[3], fAngleError,
                                           centreError, partialError);
    const Vector2 image0 = fStepPredictor.Image0(), perColumn = fStepPredictor.PerColumn(), perRow = fStepPredictor.PerRow();
    fStepX = Vector2(perColumn.x * fToMap[0] + perColumn.y * fToMap[2], perColumn.x * fToMap[1] + perColumn.y * fToMap[3]);
    fStepY = Vector2(perRow.x * fToMap[0] + perRow.y * fToMap[2], perRow.x * fToMap[1] + perRow.y * fToMap[3]);
    const double steps[4] = {fStepX.x, fStepX.y, fStepY.x, fStepY.y};
    for (int i = 0; i < 4; ++i) fStepLanes[i][0] = fStepLanes[i][1] = steps[i];
    fStepMap0 = ToMap(image0.x, image0.y);
    // Three cells' steps: the bound there holds for every position nearer (NaN: none).
    fStepNearLength = 3 * (std::fabs(fPixelToPlane[0]) + std::fabs(fPixelToPlane[3]));
    fStepNearBound = fToMapNorm * fStepPredictor.BoundFor(fStepNearLength);
    PlaceSteps();
}

inline void SourceCarrier::PlaceSteps() noexcept {
    const Vector2 image0 = fStepPredictor.Image0();
    fStepOffset0 = Vector2(fStepMap0.x - fCentre.x, fStepMap0.y - fCentre.y);
    fStepError0 = fSlack + fSlackPerImage * (std::fabs(image0.x) + std::fabs(image0.y) + 2);
    fStepsOn = fStepPredictor.Valid();
    fNearLength = fStepNearLength;
    fNearError = fStepError0 + fStepNearBound;
    fNearReach = fRadius + fNearError;
    if (!(fNearReach >= 0)) fNearLength = -1;
}

// The start's turned vector is v0 = T(U(theta0)), theta0 its angles as the carry computes them;
// u0, the round trip's first vector, lies within delta = Moved() of it (v0 is a point along the
// way, before the last sines, cosines and arc tangents). So the predictor is made from u0 with
// the class's image Q: f(u0) is within 2.2e-12 (1 / rho + 1 / q) of f(U(phi', lambda')), the
// exact vector of the computed inverse angles (u0's own rounding), which is (Q.x, the ordinate of
// phi') with phi' within 2.7 units in the last place of Q's latitude, 6.2e-16 / rho of Q.y; with
// q within 1e-5 of rho^2 and rho at least 1e-3, that is within 1e-11 / rho^2, added to Q's bound.
// The partials: U's along the longitude is z x U (z the source's pole), along the latitude
// U x U_lambda / cos phi0; turned, with the pole p = T(z), T(z x U) misses p x v0 by at most the
// rotation defect D, so a = p x u0 lies within delta + D + 2e-15 (the products' rounding) of
// T(U_lambda); and T(U_phi) misses v0 x T(U_lambda) / cos phi0 by D, T(U_lambda) / cos phi0 is
// its own direction within D, and a direction moves by at most twice the vector's move over its
// length, so u0 x a / |a| lies within delta + 2 (delta + D + 2e-15) / c + 2 D, at most
// (3 delta + 4 D + 4e-15) / c, and 1e-14 for the normalisation's rounding (c = |a| - delta - D
// - 2e-15, at most 1) of T(U_phi); that is eta for both. Near the
// source's poles (|a| below 1e-3) and the turned sphere's (rho below 1e-3) the start is turned.
//
// The predictions so made hold for every position, not only for the pixel's own (they bound the
// class's image of a source position from the position itself, or of a turned vector from the
// vector; each position's bound is taken at its own distance from the start they were made
// from), and the near bound for every position within three cells' steps of that start. So a
// pixel whose start cell lies within kKeptReach cells of that start, on each axis, takes them
// again: its own start's image is still Q within its round trip's bound, and its eight
// neighbours are screened against the near bound where they lie within its length (all of them
// where the start cell is next to the kept one: at most two cells and a fraction from the kept
// start position) and against their own bounds farther away. Only what depends on the pixel's
// centre is made again (PlaceSteps).
bool SourceCarrier::PredictFromTurned(Vector2 startPosition, Vector2 startImage, const Vector3& u0) {
    const std::optional<double> error = StartImageError(u0, startImage);
    if (!error) return false;
    constexpr auto kKeptSpan = static_cast<std::uint32_t>(2 * kKeptReach);
    if (fKept && static_cast<std::uint32_t>(fStart.x - fKeptStart.x + kKeptReach) <= kKeptSpan &&
        static_cast<std::uint32_t>(fStart.y - fKeptStart.y + kKeptReach) <= kKeptSpan) {
        fPredicts = true;
        LeaveStartOut(startImage, *error);
        PlaceSteps();
        return true;
    }
    const double rho2 = u0.x * u0.x + u0.y * u0.y;
    const Vector3 a{fPole.y * u0.z - fPole.z * u0.y, fPole.z * u0.x - fPole.x * u0.z, fPole.x * u0.y - fPole.y * u0.x};
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (!(rho2 >= 1e-6) || !(length >= 1e-3)) return false;
    const MercatorPredictor predictor(u0, startImage, *error + 1e-11 / rho2);
    if (!predictor.Valid()) return false;
    fPredictor = predictor;
    fPredicts = true;
    LeaveStartOut(startImage, *error);
    const double delta = Moved();
    const double inverse = 1 / length;
    const Vector3 b{(u0.y * a.z - u0.z * a.y) * inverse, (u0.z * a.x - u0.x * a.z) * inverse, (u0.x * a.y - u0.y * a.x) * inverse};
    const double c = length - delta - fRotationDefect - 2e-15;
    const double eta = ((3 * delta + 4 * fRotationDefect + 4e-15) / c + 1e-14) * (1 + 1e-6);
    PredictSteps(startPosition, a, b, delta * (1 + 1e-9), eta);
    fKept = fStepPredictor.Valid();
    fKeptStart = fStart;
    return true;
}

// OutsideDisc for block position k, keeping a footprint point's prediction.
bool SourceCarrier::Screen(unsigned k, Vector2 image, double bound) {
    Vector2 offset;
    double error;
    if (!OutsideDisc(image, bound, offset, error)) return false;
    if (k == kAcross || k == kUp) fFootprint[k == kUp] = PredictedOffset{offset, error};
    return true;
}

}  // namespace Reprojection
