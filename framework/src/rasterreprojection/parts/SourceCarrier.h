#pragma once
// Source pixel positions carried into the destination range map's plane, for the antialiased
// parts: the source pixel to plane matrix, the source projection's inverse, the destination's
// forward (the resources' cached point transform) and the plane-to-map matrix. Every answer is,
// bit for bit, the cached transform's answer carried by the matrix; only the way to it differs.
//
// A pixel's fill asks for positions of the kind cell + the pixel's own sub-pixel fraction, which
// no other pixel asks for: through a table keyed by whole positions they only miss. What does
// repeat is one coordinate at a time: where the source's valid inverses go by axes (a plate
// carrée, whatever its west edge), a valid point's latitude is a function of the plane y alone
// and its longitude of the plane x alone, and a destination column's cells share their x
// positions with every pixel of the column (a row's their y) where the destination is a normal
// cylindric. So each plane coordinate's angle, and what the destination makes of it, is kept in
// a small table per axis:
//   kHalves  the destination's forward is its class's halves (a normal cylindric, perhaps turned
//            about the polar axis): the plane point's two image coordinates are looked up, and
//            nothing is computed per point;
//   kAngles  any other destination whose forward is its class after a turn of the sphere (or
//            none): each angle's sine and cosine are looked up, the turn and the class's forward
//            computed per point, the fill's first nine positions side by side (BeginPixel);
//   kChain   everything else: the whole chain per point; positions that recur across pixels
//            (cell centres, the fixed sub-pixel offsets) through the cached transform.
// In the last two ways the two footprint positions of a pixel, which its fill asks for again
// (s + (0, 1) is cell (sx, sy + 1) + the fraction, bit for bit), are remembered for the pixel.
//
// Owned by one part on one worker; the tables live as long as the carrier (one part's run).

#include "rasterreprojection/context/WorkerResources.h"

#include "rasterreprojection/parts/MercatorPrediction.h"

#include "numerics/gridmap/GridLocale.h"

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/Vector3.h"
#include "runtime/math/Constants.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <emmintrin.h>

class RangeTest;
class RotationTransform;

namespace Reprojection {

class SourceCarrier {
public:
    enum class Way { kHalves, kAngles, kChain };
    // How the caller expects a position to come again: kRemember, later in this pixel (kept
    // until the next BeginPixel); kPixel, perhaps as one remembered, never at another pixel;
    // kShared, at other pixels too.
    enum class Use { kRemember, kPixel, kShared };

    // Over the resources' projections, matrices and transform; `toMap` takes the destination
    // projection plane to the destination range map's plane.
    SourceCarrier(Resources& r, const GraphicsMatrix& toMap);
    ~SourceCarrier();
    SourceCarrier(const SourceCarrier&) = delete;
    SourceCarrier& operator=(const SourceCarrier&) = delete;

    Way GetWay() const noexcept { return fWay; }

    // A new destination pixel whose fill starts at cell `start` with sub-pixel `fraction`: what
    // the last one remembered is forgotten. In the kAngles way the fill's first positions, its
    // start cell and eight neighbours plus the fraction (the footprint points among them), are
    // carried now, side by side, and remembered: their arc tangents and logarithms overlap,
    // where one at a time each waits for the last. Given the pixel's centre in the map plane
    // and the squared radius of its disc, the block's positions other than the start that the
    // carrier proves to lie outside the disc are not carried (Misses tells them, FootprintPoint
    // gives a footprint point's prediction); a normal spherical Mercator after a turn, with no
    // range test, only.
    //
    // `startImage`, where given, is the point of the destination's class plane whose round trip
    // made the start position (cell plus fraction): the class's inverse by axes, the turn, the
    // source's forward and its plane to pixel matrix, as an interior destination cell's exact
    // source position is made. Where UseStartImages allows it and the round trip's error bound
    // (StartImageError) is small, the start is then not carried: its image is taken as that
    // point, the predictions made from it with the bound added, and StartPoint tells it.
    //
    // `startTurned`, where given with the start image, is the unit vector that round trip began
    // with (the turned sphere's, of the class's inverse of the point, from its sines and
    // cosines): the predictions are then made from it and the source's pole, without the start's
    // own angles, sines, cosines and turn.
    void BeginPixel(GridLocale::Cell start, Vector2 fraction, Vector2 centre = Vector2(kNaN, kNaN), double radiusSquared = kNaN,
                    Vector2 startImage = Vector2(kNaN, kNaN), Vector3 startTurned = Vector3());

    // Lets BeginPixel take start images from `destinationInverse`, the destination projection
    // whose inverse made them, where the round trip's bound holds: a spherical plate carrée
    // source whose matrix keeps the axes apart, a normal spherical Mercator after a turn at both
    // ends, no range test. Off otherwise.
    void UseStartImages(const IFullProjection& destinationInverse);

    // How far at most the class's image of the position `sourcePixel`, as Carry computes it (before
    // the plane-to-map matrix), lies from `startImage`, where the position is that point's round
    // trip (see BeginPixel); nullopt where start images are not used or the bound is not small
    // (next to the turned sphere's poles and its cut, where the start is carried).
    std::optional<double> StartImageError(Vector2 sourcePixel, Vector2 startImage);

    // A footprint point of the pixel, s + (1, 0) (`up` false) or s + (0, 1) (`up` true), less
    // the centre, where the pixel's beginning proved it outside the disc and so left it out: as
    // predicted, and how far at most (`error`) the carried point less the centre, as Carry and
    // the fill's difference compute it, lies from `offset`. Nullopt where the point was carried
    // (Carry answers it from memory).
    struct PredictedOffset {
        Vector2 offset;
        double error;
    };
    std::optional<PredictedOffset> FootprintPoint(bool up) const noexcept {
        const unsigned k = up ? kUp : kAcross;
        if ((fScreened >> k & 1u) == 0) return std::nullopt;
        return fFootprint[up];
    }

    // The start position's map point less the centre, where the pixel's beginning took it from
    // the start image and did not carry it: as predicted, and how far at most the carried
    // point less the centre (Carry and the fill's difference) lies from it. Nullopt where the
    // start was carried; Carry answers for it all the same, exactly.
    std::optional<PredictedOffset> StartPoint() const noexcept {
        if (!fStartLeftOut) return std::nullopt;
        return fStartPoint;
    }

    // Whether the pixel's beginning proved all eight neighbours of the start (cell plus the
    // fraction) outside the disc.
    bool NeighboursMiss() const noexcept { return (fScreened & 0x1EFu) == 0x1EFu; }

    // Whether position cell + (ox, oy) is proven to lie outside the pixel's disc: its distance
    // squared from the centre, as carried and computed by the fill, would be finite and above
    // the radius squared. `fraction` says (ox, oy) is the pixel's fraction, whose positions in
    // the start's block were screened when the pixel began; any other is predicted from the
    // start's image now (see MercatorPrediction.h for the bound). False where nothing is proven;
    // Carry answers for every position all the same, exactly.
    bool Misses(GridLocale::Cell cell, double ox, double oy, bool fraction) {
        if (!fPredicts) return false;
        if (fraction) {
            const std::int32_t dx = cell.x - fStart.x + 1, dy = cell.y - fStart.y + 1;
            if (dx >= 0 && dx <= 2 && dy >= 0 && dy <= 2) return (fScreened >> (3 * dy + dx) & 1u) != 0;
        }
        return MissesAway(cell.x + ox, cell.y + oy);
    }

    // Misses(cell, fraction.x, fraction.y, true) of the cells around `centre` whose bits are set
    // in `cells` (bit 3 (dy + 1) + dx + 1: cell centre + (dx, dy)), as their bits, where the
    // block's screening or the step prediction's near bound (StepMisses's first test) proves
    // them; Misses may prove more of them. For the fill's new neighbours of a cell at once: the
    // block's bits are read for all of them, and the others are tested two side by side, each
    // lane StepMisses's arithmetic in its order (as in ScreenNeighbours, a plane coordinate's
    // other term, a zero, is left out of the edge tests).
    [[gnu::always_inline]] unsigned MissesAround(GridLocale::Cell centre, Vector2 fraction, unsigned cells) const noexcept {
        if (!fPredicts) return 0;
        unsigned misses = 0;
        // On a grid of rows of 8 bits, the block's position (dx, dy), each -1 to 1, at bit
        // 8 (dy + 3) + dx + 3, the cells around the centre lie at columns and rows ox to ox + 2
        // and oy to oy + 2.
        const std::uint32_t ox = static_cast<std::uint32_t>(centre.x) - static_cast<std::uint32_t>(fStart.x) + 2u;
        const std::uint32_t oy = static_cast<std::uint32_t>(centre.y) - static_cast<std::uint32_t>(fStart.y) + 2u;
        if (ox <= 4 && oy <= 4) {
            constexpr std::uint64_t kBlock = std::uint64_t{7} << 18 | std::uint64_t{7} << 26 | std::uint64_t{7} << 34;
            const std::uint64_t screened = std::uint64_t{fScreened & 7u} << 18 | std::uint64_t{fScreened >> 3 & 7u} << 26 |
                                           std::uint64_t{fScreened >> 6 & 7u} << 34;
            const unsigned at = 8 * oy + ox;
            const auto around = [at](std::uint64_t grid) {
                const std::uint64_t w = grid >> at;
                return static_cast<unsigned>((w & 7u) | (w >> 5 & 0x38u) | (w >> 10 & 0x1C0u));
            };
            misses = around(screened) & cells;
            cells &= ~around(kBlock);
        }
        if (cells == 0 || !fStepsOn || !(fNearLength >= 0)) return misses;
        static constexpr std::int32_t kColumn[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1}, kRow[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
        const __m128d sign = _mm_set1_pd(-0.0), fractionX = _mm_set1_pd(fraction.x), fractionY = _mm_set1_pd(fraction.y);
        const __m128d startX = _mm_set1_pd(fStartPosition.x), startY = _mm_set1_pd(fStartPosition.y);
        // A position's length, |dx| cx + |dy| cy, from the steps as Length takes them.
        const __m128d columnStep = _mm_set1_pd(fStepPredictor.Length(1, 0)), rowStep = _mm_set1_pd(fStepPredictor.Length(0, 1));
        const __m128d nearLength = _mm_set1_pd(fNearLength), nearReach2 = _mm_set1_pd(fNearReach * fNearReach);
        while (cells != 0) {
            const auto k0 = static_cast<unsigned>(std::countr_zero(cells));
            cells &= cells - 1;
            const unsigned k1 = cells != 0 ? static_cast<unsigned>(std::countr_zero(cells)) : k0;
            cells &= cells - 1;
            const __m128d x = _mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, centre.x + kColumn[k1], centre.x + kColumn[k0])), fractionX);
            const __m128d y = _mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, centre.y + kRow[k1], centre.y + kRow[k0])), fractionY);
            const __m128d planeX = _mm_add_pd(_mm_mul_pd(x, _mm_load_pd(fPlaneLanes[0])), _mm_load_pd(fPlaneLanes[1]));
            const __m128d planeY = _mm_add_pd(_mm_mul_pd(y, _mm_load_pd(fPlaneLanes[2])), _mm_load_pd(fPlaneLanes[3]));
            const __m128d inside = _mm_and_pd(_mm_cmple_pd(_mm_andnot_pd(sign, planeY), _mm_set1_pd(lum::kHalfPi)),
                                              _mm_cmple_pd(_mm_andnot_pd(sign, planeX), _mm_set1_pd(lum::kPi)));
            const __m128d dx = _mm_sub_pd(x, startX), dy = _mm_sub_pd(y, startY);
            const __m128d offsetX = _mm_add_pd(_mm_add_pd(_mm_set1_pd(fStepOffset0.x), _mm_mul_pd(dx, _mm_load_pd(fStepLanes[0]))),
                                               _mm_mul_pd(dy, _mm_load_pd(fStepLanes[2])));
            const __m128d offsetY = _mm_add_pd(_mm_add_pd(_mm_set1_pd(fStepOffset0.y), _mm_mul_pd(dx, _mm_load_pd(fStepLanes[1]))),
                                               _mm_mul_pd(dy, _mm_load_pd(fStepLanes[3])));
            const __m128d distance2 = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(offsetX, offsetX), _mm_mul_pd(offsetY, offsetY)), _mm_set1_pd(1 - 1e-12));
            const __m128d length =
                _mm_add_pd(_mm_mul_pd(_mm_andnot_pd(sign, dx), columnStep), _mm_mul_pd(_mm_andnot_pd(sign, dy), rowStep));
            const __m128d proven = _mm_and_pd(inside, _mm_and_pd(_mm_cmple_pd(length, nearLength), _mm_cmpgt_pd(distance2, nearReach2)));
            const auto bits = static_cast<unsigned>(_mm_movemask_pd(proven));
            misses |= (bits & 1u) << k0 | (bits >> 1 & 1u) << k1;
        }
        return misses;
    }

    // The source pixel position `sourcePixel` in the destination range map's plane: the cached
    // transform of its source plane point, times `toMap`; NaN where the transform gives NaN.
    // Inline where the answer is two lookups; the matrices are applied coordinate by coordinate
    // (GraphicsMatrix's arithmetic in its order) so that no point goes through memory whole
    // after being written by halves, which stalls the load.
    Vector2 Carry(Vector2 sourcePixel, Use use) {
        if (fWay == Way::kHalves) {
            const double x = sourcePixel.x * fPixelToPlane[0] + sourcePixel.y * fPixelToPlane[2] + fPixelToPlane[4];
            const double y = sourcePixel.x * fPixelToPlane[1] + sourcePixel.y * fPixelToPlane[3] + fPixelToPlane[5];
            if (std::isfinite(x) && std::isfinite(y)) {
                const AxisValue& column = fColumns.Find(x, *this, &SourceCarrier::Column);
                const AxisValue& row = fRows.Find(y, *this, &SourceCarrier::Row);
                if (!Latitude::IsValid(row.angle) || !Longitude::IsValid(column.angle) || (fTest != nullptr && Refused(row.angle, column.angle)))
                    return Vector2(kNaN, kNaN);
                return ToMap(column.first, row.first);
            }
        }
        return CarryPointwise(sourcePixel, use);
    }

    // Carry(cell + fraction, Use::kPixel), `fraction` the one the pixel began with (the position
    // cell.x + fraction.x, cell.y + fraction.y, as the fill makes it): a cell of the start's block
    // whose position the pixel's beginning carried is answered from there without a search, and
    // one beyond the block is carried without one (the pixel's memory keeps the block's
    // positions; a position not found there is carried all the same).
    Vector2 CarryFraction(GridLocale::Cell cell, Vector2 fraction) {
        const Vector2 position(cell.x + fraction.x, cell.y + fraction.y);
        if (fWay != Way::kAngles) return Carry(position, Use::kPixel);
        const std::uint32_t dx = static_cast<std::uint32_t>(cell.x) - static_cast<std::uint32_t>(fStart.x) + 1u;
        const std::uint32_t dy = static_cast<std::uint32_t>(cell.y) - static_cast<std::uint32_t>(fStart.y) + 1u;
        if (dx > 2 || dy > 2) return CarryPointwise(position, Use::kPixel, false);
        const unsigned k = 3 * dy + dx;
        if ((fBlockRemembered >> k & 1u) != 0) return fMemory[fBlockAt[k]].value;
        return CarryPointwise(position, Use::kPixel);
    }

    // Whether a position's carried map-plane x depends on its column position alone and its y
    // on its row position alone, through Carry's own arithmetic: the kHalves way with no range
    // test, both matrices keeping the axes apart and the pixel to plane offsets not 0. The
    // coordinate a matrix leaves out then adds a zero, whose sign changes nothing: not the
    // plane coordinate (the offset follows it), nor the map coordinate's distance squared.
    bool Separable() const noexcept { return fSeparable; }

    // In the separable way: Carry(p).x - centre for any p of column position `column` (a source
    // pixel coordinate) and a finite row position, up to the sign of a zero, where the row's
    // point is valid too; NaN where no point of the column is (Carry gives NaN whatever the
    // row). Nullopt where the plane coordinate is not finite: Carry goes another way there.
    // RowLess likewise for y.
    std::optional<double> ColumnLess(double column, double centre) {
        const double x = column * fPixelToPlane[0] + fPixelToPlane[4];
        if (!std::isfinite(x)) return std::nullopt;
        const AxisValue& v = fColumns.Find(x, *this, &SourceCarrier::Column);
        // A valid angle whose image is not finite leaves both map coordinates NaN.
        if (!Longitude::IsValid(v.angle) || !std::isfinite(v.first)) return kNaN;
        return v.first * fToMap[0] + fToMap[4] - centre;
    }
    std::optional<double> RowLess(double row, double centre) {
        const double y = row * fPixelToPlane[3] + fPixelToPlane[5];
        if (!std::isfinite(y)) return std::nullopt;
        const AxisValue& v = fRows.Find(y, *this, &SourceCarrier::Row);
        if (!Latitude::IsValid(v.angle) || !std::isfinite(v.first)) return kNaN;
        return v.first * fToMap[3] + fToMap[5] - centre;
    }

    // Off, carriers made afterwards take kChain whatever the projections (for comparing the ways
    // with each other); on at start.
    static void SetShortcuts(bool on) noexcept;

private:
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    struct AxisValue {
        double angle;          // the source inverse's latitude (rows) or longitude (columns)
        double first, second;  // kHalves: the image coordinate and nothing; kAngles: sine, cosine
    };

    // A direct-mapped table from a plane coordinate's exact bits to what one axis makes of it. A
    // part's fill asks for about a thousand distinct coordinates per axis (a few cells per
    // column and row, and their centres), over and over: 8192 slots keep nearly all of them.
    class AxisTable {
    public:
        // Empty until Allocate: the chain's way keeps no table.
        void Allocate();
        // The value of finite coordinate `c`, made by (carrier.*make)(c) when not at hand.
        const AxisValue& Find(double c, const SourceCarrier& carrier, AxisValue (SourceCarrier::*make)(double) const) {
            const std::uint64_t key = std::bit_cast<std::uint64_t>(c);
            Slot& slot = fSlots[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
            if (slot.key != key) [[unlikely]] {
                slot.key = key;
                slot.value = (carrier.*make)(c);
            }
            return slot.value;
        }

    private:
        static constexpr unsigned kBits = 13;
        static constexpr std::uint32_t kSlots = 1u << kBits;
        struct Slot {
            std::uint64_t key;  // a NaN's bits while empty: no finite coordinate has them
            AxisValue value;
        };
        std::unique_ptr<Slot[]> fSlots;
    };

    [[gnu::always_inline]] std::optional<double> StartImageError(const Vector3& turned, Vector2 startImage) const noexcept;
    Vector2 ToMap(double u, double v) const noexcept {
        return Vector2(u * fToMap[0] + v * fToMap[2] + fToMap[4], u * fToMap[1] + v * fToMap[3] + fToMap[5]);
    }
    // Carry other than by the tables; `search` false, the pixel's memory is not asked (the answer
    // is the same: it only keeps answers).
    Vector2 CarryPointwise(Vector2 sourcePixel, Use use, bool search = true);
    Vector2 Angles(double x, double y);
    void CarryBlock(GridLocale::Cell start, Vector2 fraction, Vector2 centre, double radiusSquared, Vector2 startImage,
                    const Vector3& startTurned);
    // The rest of CarryBlock, for the block's positions as it made them: `screens`, the start's
    // image is bounded and the neighbours are screened; `fromTurned`, the start's predictions
    // were made from the round trip's first vector and the neighbours screened already.
    void CarryRest(const double columns[3], const double rows[3], bool screens, bool fromTurned, Vector2 startImage);
    // What the round trip of a start image moves a point on the sphere at most (StartImageError).
    double Moved() const noexcept { return 1e-10 + 4 * fAngleError + fTurnDefect; }
    // The start's predictions from its image and the round trip's first vector (BeginPixel's
    // startTurned); false, nothing set, where their bounds are not small.
    bool PredictFromTurned(Vector2 startPosition, Vector2 startImage, const Vector3& u0);
    // The start is not carried: its image is taken as `startImage`, within `error` of the class's
    // image of it (StartPoint).
    [[gnu::always_inline]] void LeaveStartOut(Vector2 startImage, double error);
    // The step prediction from the start at `startPosition` (fPredictor made) and the turned
    // partials, within `centreError` and `partialError` as MercatorStepPredictor takes them.
    void PredictSteps(Vector2 startPosition, const Vector3& alongLongitude, const Vector3& alongLatitude, double centreError,
                      double partialError);
    // The step prediction's parts that depend on the pixel's centre and radius (fStepOffset0,
    // fStepError0 and the near bound's reach), from the predictor's own.
    [[gnu::always_inline]] void PlaceSteps() noexcept;
    // Whether the position, inside the plate carrée's edges, is proven outside the disc by its
    // prediction from itself (MercatorStepPredictor), carried to the map plane linearly: the
    // start's map point less the centre plus the steps' map images. That differs from the
    // prediction's own map point less the centre by the matrix's and the sums' rounding, which
    // OutsideDisc's allowances cover (the image's size is that of the start's image plus at most
    // 2: a prediction's linear part stays below 1 / rho0 + 1 / q0 times a chord of at most a
    // quarter of rho0 and half of 1 - |z0|). `offset` and `error` as in FootprintPoint.
    // A position within fNearLength of the start is first held to the bound at that length, made
    // once per pixel: the test then waits on no bound of its own.
    bool StepMisses(double x, double y, Vector2& offset, double& error) const noexcept {
        if (!fStepsOn) return false;
        const double px = x * fPixelToPlane[0] + y * fPixelToPlane[2] + fPixelToPlane[4];
        const double py = x * fPixelToPlane[1] + y * fPixelToPlane[3] + fPixelToPlane[5];
        // Inside the edges the angles are valid and the plane coordinates themselves.
        if (!(std::fabs(py) <= lum::kHalfPi) || !(std::fabs(px) <= lum::kPi)) return false;
        const double dx = x - fStartPosition.x, dy = y - fStartPosition.y;
        offset = Vector2(fStepOffset0.x + dx * fStepX.x + dy * fStepY.x, fStepOffset0.y + dx * fStepX.y + dy * fStepY.y);
        const double distance2 = (offset.x * offset.x + offset.y * offset.y) * (1 - 1e-12);
        const double length = fStepPredictor.Length(dx, dy);
        if (length <= fNearLength && distance2 > fNearReach * fNearReach) {
            error = fNearError;
            return true;
        }
        error = fStepError0 + fToMapNorm * fStepPredictor.BoundFor(length);
        const double reach = fRadius + error;
        return distance2 > reach * reach;
    }
    bool MissesAway(double x, double y);
    // StepMisses for the block's positions other than the start (cell + fraction, columns and
    // rows as CarryBlock makes them), setting their bits, the footprint points' predictions and
    // fStepsInDisc.
    void ScreenNeighbours(const double columns[3], const double rows[3]) noexcept;
    // ScreenNeighbours for the block positions `rest` (bit k: position k), each on its own.
    [[gnu::noinline]] void ScreenEach(const double columns[3], const double rows[3], std::uint32_t rest) noexcept;

    bool OutsideDisc(Vector2 image, double bound) const noexcept;
    bool OutsideDisc(Vector2 image, double bound, Vector2& offset, double& error) const noexcept;
    bool Screen(unsigned k, Vector2 image, double bound);
    bool Predicted(Vector2 sourcePixel);
    AxisValue Column(double x) const;
    AxisValue Row(double y) const;
    bool Refused(double latitude, double longitude) const;

    CachedPointTransform& fTransform;
    // The source pixel to plane and plane to map matrices coefficient by coefficient:
    // x' = x [0] + y [2] + [4], y' = x [1] + y [3] + [5].
    double fPixelToPlane[6], fToMap[6];
    Way fWay = Way::kChain;
    const IFullProjection& fSource;
    const IProjection* fClass = nullptr;  // the destination's class (kHalves, kAngles)
    const RotationTransform* fTurn = nullptr;
    bool fMatrixTurn = false;  // fTurn turns by its matrix (kAngles only)
    bool fUnit = false;        // the class reads the turned unit vector
    bool fSeparable = false;
    // The source's InverseLatitude and InverseLongitude give back a plane coordinate inside the
    // edges (+-pi/2, +-pi) as the angle: the source is a sphere's plate carrée whose inverse
    // chain is its class alone.
    bool fPlaneAngles = false;
    bool fScreens = false;  // the destination's class is one whose images the carrier can bound
    // The source is a spherical plate carrée whose pixel to plane matrix keeps the axes apart:
    // a position's image is predicted from the position itself (MercatorStepPredictor), and
    // what its angles may be off their affine values.
    bool fSteps = false;
    double fAngleError = 0;
    double fToMapNorm = 0;  // at least the plane-to-map matrix's largest stretch
    const RangeTest* fTest = nullptr;
    AxisTable fColumns, fRows;
    // In the kAngles way, the answers for positions that recur across pixels (Use::kShared: cell
    // centres, the fixed sub-pixel offsets), kept by their plane point's bits in a direct-mapped
    // table: a fill of a small footprint asks a cell's centre again at each of the few pixels
    // whose discs reach it, and the chain answers a position the same every time. A slot's key
    // is a NaN's bits while empty: no finite plane coordinate has them.
    struct SharedSlot {
        std::uint64_t x, y;
        Vector2 value;
    };
    static constexpr unsigned kSharedBits = 13;
    std::unique_ptr<SharedSlot[]> fShared;
    // The pixel's remembered positions (plane points' bits) and their answers: the block of nine
    // and two more.
    struct Remembered {
        std::uint64_t x, y;
        Vector2 value;
    };
    static constexpr unsigned kMemory = 11;
    Remembered fMemory[kMemory];
    // CarryBlock's turned vectors, angles and images of the block's positions, each written
    // before it is read: kept here, they are not made afresh for every pixel, most of which
    // carry none of them.
    Vector3 fBlockTurned[9];
    Spherical fBlockPoints[9];
    Vector2 fBlockImages[9];
    unsigned fRemembered = 0;
    // The block positions CarryBlock remembered (bit k: position k) and their places in fMemory.
    std::uint32_t fBlockRemembered = 0;
    std::uint8_t fBlockAt[9] = {};
    GridLocale::Cell fStart{0, 0};
    std::uint32_t fScreened = 0;  // bit 3 dy + dx: block position (dx - 1, dy - 1) misses
    // The start's block position; the footprint points', and their predictions where they miss.
    static constexpr unsigned kStart = 4, kAcross = 5, kUp = 7;
    PredictedOffset fFootprint[2] = {};
    // The pixel's prediction from its start, and what of the disc test the pixel fixes: the
    // radius with its rounding allowance, and the allowance for the matrix's and the
    // differences' rounding (a part per position, a part per image coordinate's size).
    bool fPredicts = false;
    MercatorPredictor fPredictor;
    MercatorStepPredictor fStepPredictor;  // valid where the start's angles are their plane coordinates
    Vector2 fStartPosition;
    // The step prediction in the map plane: the start's image less the centre, the image's steps
    // per source pixel, the allowances that depend on the start alone.
    Vector2 fStepOffset0, fStepX, fStepY;
    double fStepError0 = 0;
    // ScreenNeighbours' coefficients, each in both lanes: the pixel to plane matrix's x scale, x
    // offset, y scale and y offset (made with the carrier); fStepX.x, fStepX.y, fStepY.x and
    // fStepY.y (made with the step prediction).
    alignas(16) double fPlaneLanes[4][2] = {};
    // A block whose middle column's plane x (row's y) is within fInnerColumn (fInnerRow) of 0 in
    // magnitude has all three columns (rows) inside the plate carrée's edges.
    double fInnerColumn = kNaN, fInnerRow = kNaN;
    alignas(16) double fStepLanes[4][2] = {};
    double fNearLength = -1, fNearError = 0, fNearReach = 0;
    // What of the step prediction depends on the start alone: the start's map point, the near
    // bound's length and its bound carried to the map plane.
    Vector2 fStepMap0;
    double fStepNearLength = -1, fStepNearBound = 0;
    // fStepPredictor holds this pixel's step prediction (made or taken again).
    bool fStepsOn = false;
    // With fStepsOn, after ScreenNeighbours: the block positions whose step prediction lies
    // inside the disc.
    std::uint32_t fStepsInDisc = 0;
    // The predictors and the step prediction's parts that depend on the start alone are the
    // last ones made from a round trip's first vector (PredictFromTurned), at start cell
    // fKeptStart, untouched since: the pixels whose start lies next to it take them again.
    bool fKept = false;
    GridLocale::Cell fKeptStart{0, 0};
    Vector2 fCentre;
    double fRadius = 0, fSlack = 0, fSlackPerImage = 0;
    // Start images: whether they are taken, what the turn and its inverse's matrices miss of
    // the identity, and whether this pixel's start was left out, with its prediction.
    bool fStartImages = false;
    double fTurnDefect = 0;
    // Start vectors are taken (BeginPixel's startTurned) where the turn is a rotation to 1e-13:
    // fPole is the source's pole turned, fRotationDefect how far the turn misses a rotation.
    bool fTurnedStarts = false;
    Vector3 fPole;
    double fRotationDefect = 0;
    bool fStartLeftOut = false;
    PredictedOffset fStartPoint = {};
};

}  // namespace Reprojection
