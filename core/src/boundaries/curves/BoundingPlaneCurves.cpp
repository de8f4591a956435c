#include "boundaries/curves/BoundingPlaneCurves.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Scalar.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace BoundingPlaneCurves {

namespace {

// The end longitude moved by whole turns until it lies beyond the start: above it eastward
// (direction 1), below it westward. An end many turns on the wrong side is first brought within
// a turn in one step, from both longitudes less their whole turns (exact at any size), so that
// absurd arguments cannot keep the loop going. Non-finite longitudes are left alone (they make a
// non-finite span), and so is a start whose last place exceeds a turn, where no end lies within a
// turn beyond it: the end is NaN.
double UnwrappedEnd(double start, double end, int direction) noexcept {
    if (!std::isfinite(start) || !std::isfinite(end)) return end;
    constexpr double kFar = 8 * lum::kTwoPi;
    const double sign = direction == 1 ? 1.0 : -1.0;
    if (sign * (start - end) > kFar) {
        // The offset of the end from the start, in (0, 2 pi] along the direction.
        double offset = sign * (Angle::ReducedByTurns(end, lum::kTwoPi) - Angle::ReducedByTurns(start, lum::kTwoPi));
        if (offset <= 0) offset += lum::kTwoPi;
        if (offset > lum::kTwoPi) offset -= lum::kTwoPi;
        end = start + sign * offset;
    }
    for (int turn = 0; turn < 4 && sign * (end - start) <= 0; ++turn) end += sign * lum::kTwoPi;
    return sign * (end - start) > 0 ? end : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// ---- Meridian ----

Spherical Meridian::PointAt(double t) const noexcept {
    return {t == 1 ? fTo : t * fSpan + fFrom, fLongitude, 0};
}

Vector2 Meridian::Evaluate(UnitInterval t) const { return fTransformation->Forward(PointAt(t)); }

Vector2 TransformedMeridian::Evaluate(UnitInterval t) const { return fTransformation->Forward(fTransform->Apply(PointAt(t))); }

// ---- Parallel ----

Parallel::Parallel(const ForwardTransformation& transformation, double latitude, double longitudeFrom,
                   double longitudeTo, int direction) noexcept
    : fTransformation(&transformation), fLatitude(latitude), fFrom(longitudeFrom) {
    const double end = UnwrappedEnd(longitudeFrom, longitudeTo, direction);
    fTo = Angle::NormalizedRadians(end);
    fSpan = end - longitudeFrom;
}

Spherical Parallel::PointAt(double t) const noexcept {
    return {fLatitude, t == 1 ? fTo : Angle::NormalizedRadians(t * fSpan + fFrom), 0};
}

Vector2 Parallel::Evaluate(UnitInterval t) const { return fTransformation->Forward(PointAt(t)); }

TransformedParallel::TransformedParallel(const ForwardTransformation& transformation, double latitude,
                                         double longitudeFrom, double longitudeTo, int direction,
                                         SharedSphericalTransform transform) noexcept
    : fTransformation(&transformation), fLatitude(latitude), fFrom(longitudeFrom), fTransform(std::move(transform)) {
    const double end = UnwrappedEnd(longitudeFrom, longitudeTo, direction);
    fSpan = end - longitudeFrom;
    // One unit in the last place of the span, so that start + span reproduces the end where one
    // step suffices.
    const int biasedExponent = static_cast<int>((std::bit_cast<std::uint64_t>(fSpan) >> 52) & 0x7FF);
    const double ulp = lum::Pow2(biasedExponent - 1075);
    const double reached = fSpan + longitudeFrom;
    if (reached > end) fSpan -= ulp;
    else if (reached < end) fSpan += ulp;
}

Spherical TransformedParallel::PointAt(double t) const noexcept {
    return {fLatitude, Angle::NormalizedRadians(t * fSpan + fFrom), 0};
}

Vector2 TransformedParallel::Evaluate(UnitInterval t) const { return fTransformation->Forward(fTransform->Apply(PointAt(t))); }

// ---- Geodesic ----

Geodesic::Geodesic(const ForwardTransformation& transformation, const Spherical& from, const Spherical& to)
    : fTransformation(&transformation), fGeodesic(IGeodesic::Between(from, to, Moduli(0, 1))), fFrom(from), fTo(to) {}

Spherical Geodesic::PointAt(double t) const {
    Spherical p = fGeodesic->PointAtDistance(fGeodesic->DistanceAt(t));
    p.height = 0;
    p.wrap = 0;
    return p;
}

Vector2 Geodesic::Evaluate(UnitInterval t) const { return fTransformation->Forward(PointAt(t)); }

// ---- SmallCircleCurve ----

SmallCircleCurve::SmallCircleCurve(const ForwardTransformation& transformation, const Spherical& start,
                                   const Spherical& middle, const Spherical& end)
    : fTransformation(&transformation), fArc(SmallCircle::ThroughThreePoints(start, middle, end)) {}

Spherical SmallCircleCurve::PointAt(double t) const {
    Spherical p = fArc.PointAt(t);
    p.height = 0;
    p.wrap = 0;
    return p;
}

Vector2 SmallCircleCurve::Evaluate(UnitInterval t) const { return fTransformation->Forward(PointAt(t)); }

// ---- makers ----

std::shared_ptr<IParametricCurve> MakeMeridian(const ForwardTransformation& transformation, double longitude,
                                               double latitudeFrom, double latitudeTo) {
    return std::make_shared<Meridian>(transformation, longitude, latitudeFrom, latitudeTo);
}

std::shared_ptr<IParametricCurve> MakeParallel(const ForwardTransformation& transformation, double latitude,
                                               double longitudeFrom, double longitudeTo, int direction) {
    return std::make_shared<Parallel>(transformation, latitude, longitudeFrom, longitudeTo, direction);
}

std::shared_ptr<IParametricCurve> MakeTransformedMeridian(const ForwardTransformation& transformation, double longitude,
                                                          double latitudeFrom, double latitudeTo,
                                                          SharedSphericalTransform transform) {
    return std::make_shared<TransformedMeridian>(transformation, longitude, latitudeFrom, latitudeTo, std::move(transform));
}

std::shared_ptr<IParametricCurve> MakeTransformedParallel(const ForwardTransformation& transformation, double latitude,
                                                          double longitudeFrom, double longitudeTo, int direction,
                                                          SharedSphericalTransform transform) {
    return std::make_shared<TransformedParallel>(transformation, latitude, longitudeFrom, longitudeTo, direction,
                                                 std::move(transform));
}

std::shared_ptr<IParametricCurve> MakeGeodesic(const ForwardTransformation& transformation, const Spherical& from,
                                               const Spherical& to) {
    return std::make_shared<Geodesic>(transformation, from, to);
}

std::shared_ptr<IParametricCurve> MakeSmallCircle(const ForwardTransformation& transformation, const Spherical& start,
                                                  const Spherical& middle, const Spherical& end) {
    return std::make_shared<SmallCircleCurve>(transformation, start, middle, end);
}

}  // namespace BoundingPlaneCurves
