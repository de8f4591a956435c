/*
 * Blends, morphs and interrupts maps made by name, as steered by one weight. The constructors do
 * the work that depends on the weight: they read it, turn it into a stage's own weight and
 * constants, and make the component projections. Forward then picks the stage from the same weight
 * and combines the components' images, so its thresholds must agree with those of the constructor.
 * The outlines are mostly traced through the finished map, either as one circle or as two
 * meridians and two parallels, while the interrupted maps leave theirs to the interruption scheme.
 */
#include "projections/composites/Composites.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "evaluation/full/FullProjection.h"
#include "numerics/curves/CircleCurve.h"
#include "projection/object/Outline.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <utility>

namespace Composites {

namespace {

using lum::kHalfPi;
using lum::kPi;

// The outline meridians of the equatorial morphs keep this far inside +-pi.
constexpr double kMorphMargin = 1e-9;
// Stage boundaries of NGS3Equatorial, as the doubles nearest 1/3 and 2/3.
constexpr double kOneThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

// The weight: the first parameter, a real value; outside [0, 1] (NaN too) it counts as 0.
double CompositeWeight(const kit::Inputs& in) {
    // Null when the first parameter is missing or not real; the read below relies on Refuse
    // throwing.
    const RealParameterValue* value = kit::ParameterReader::RealAt(in.parameters.Array(), 0);
    if (!value) kit::ParameterReader::Refuse(3, "Parametric p");
    const double p = value->GetValue();
    return p >= 0 && p <= 1 ? p : 0;
}

// A component made by name on the composite's datum, with its first aspect's defaults.
std::shared_ptr<IProjection> CompositePart(const char* name, const kit::Inputs& in) {
    return ProjectionManager::CreateByName(UTF8String(name), in.projection.GetDatum(), nullptr);
}

// One closed circle through `start`, centred `radius` to its west, traced clockwise.
IProjection::Boundary CircleThrough(const Vector2& start) {
    // The centre falls on the plane origin only for a start on the positive x axis, so the callers
    // pass a point at 90 E of a polar map: (sin 90, -cos 90) = (1, 0).
    return kit::OutlineOf({CircleCurve::Create(start, start.x, 0, -lum::kTwoPi)});
}

// Meridian -pi + d up from -lim to lim, the parallel lim eastward, meridian pi - d down and the
// parallel -lim back westward.
IProjection::Boundary FourCurves(const ForwardTransformation& self, double lim) {
    using namespace BoundingPlaneCurves;
    // Both edges are the same meridian on the sphere. The margin keeps them apart as longitudes,
    // away from pi itself, which wrapping into [-pi, pi) would carry to the west side.
    const double west = -kPi + kMorphMargin, east = kPi - kMorphMargin;
    return kit::OutlineOf({MakeMeridian(self, west, -lim, lim), MakeParallel(self, lim, west, east, 1),
                           MakeMeridian(self, east, lim, -lim), MakeParallel(self, -lim, east, west, 0)});
}

// Each pair is a lobe's western edge and its centre, in degrees, listed from west to east.
IInterruption::LongitudePairs Lobes(std::initializer_list<std::pair<double, double>> pairs) {
    IInterruption::LongitudePairs lobes;
    for (const auto& [west, center] : pairs) lobes.push_back({DegreesLongitude(west), DegreesLongitude(center)});
    return lobes;
}

}  // namespace

Vector2 PolarBlend(const Vector2& a, const Vector2& b, double w) noexcept {
    const double ra = lum::Sqrt(a.x * a.x + a.y * a.y), rb = lum::Sqrt(b.x * b.x + b.y * b.y);
    const double ta = lum::Atan2(a.y, a.x).ToScalar();
    // The angle of b as seen from a's, within half a turn of it.
    const double turn = std::remainder(lum::Atan2(b.y, b.x).ToScalar() - ta, lum::kTwoPi);
    const double r = (1 - w) * ra + w * rb;
    const double t = ta + w * turn;
    return {r * lum::Cos(t), r * lum::Sin(t)};
}

// With f = 0.4 the poles stay finite: 1.25 ln tan 81 is about 2.30. With f = 0.5 the tangent's
// argument reaches 90 degrees at the north pole and y grows without bound, which is why the morphs
// lower lim as they near Mercator.
Vector2 MillerToMercator(const Spherical& p, double f, double g) noexcept {
    double x = p.longitude;
    // Longitudes already in range are left alone, so that pi stays on the east edge instead of
    // becoming -pi.
    if (x < -kPi || x > kPi) Angle::NormalizeRadians(x);
    return {x, g * std::log(lum::Tan(f * p.latitude + lum::kQuarterPi))};
}

double MercatorCutLatitude() noexcept {
    // About 79.17 degrees. It inverts y = ln tan(phi/2 + pi/4) at y = 3 pi / 4, once, on the first
    // call.
    static const double cut = 2 * (lum::Atan(std::exp(3 * lum::kQuarterPi)).ToScalar() - lum::kQuarterPi);
    return cut;
}

// ---- NGS1, NGS2 ----

NGS1::NGS1(const kit::Inputs& in)
    : p(CompositeWeight(in)),
      orthographic(CompositePart("orthographic", in)),
      equalArea(CompositePart("Lambert azimuthal equal-area", in)) {}

Vector2 NGS1::Forward(const Spherical& q) const {
    if (q.latitude < 0) return kit::kNoImage;
    // The orthographic component leaves out its horizon, the equator, which this map includes:
    // there its image is the unit circle.
    const Vector2 a = q.latitude > 0 ? orthographic->Forward(q) : Vector2{lum::Sin(q.longitude), -lum::Cos(q.longitude)};
    const Vector2 b = equalArea->Forward(q);
    // Both images lie in the same direction from the pole, so the straight blend mixes just the
    // radii: on the equator 1 and 1.414 give 1.207 for p = 0.5.
    return {(1 - p) * a.x + p * b.x, (1 - p) * a.y + p * b.y};
}

IProjection::Boundary NGS1::Outline(const ForwardTransformation& self) const {
    // A hair north of the equator the orthographic component still has an image. The radius runs
    // from 1 at p = 0 to 1.414 at p = 1.
    return CircleThrough(self.Forward(Spherical(1e-10, kHalfPi, 0)));
}

NGS2::NGS2(const kit::Inputs& in) : p(CompositeWeight(in)), equalArea(CompositePart("Lambert azimuthal equal-area", in)) {}

IProjection::Boundary NGS2::Outline(const ForwardTransformation& self) const {
    // The radius is 2 sin(45 + 45 p) in degrees: 1.414 for p = 0, the hemisphere, and 2 for p = 1,
    // the whole sphere.
    return CircleThrough(self.Forward(Spherical(-kHalfPi * p, kHalfPi, 0)));
}

// ---- NGS3, NGS4 ----

NGS3::NGS3(const kit::Inputs& in) : p(CompositeWeight(in)) {
    rotation = std::make_shared<const CoordinateRotation>(ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(0, 0, 0));
    b = 3 * p;
    // Leaves the weight within the current stage: p = 0.5 gives 1.5, then 0.5, and p = 0.9 gives
    // 2.7, then 0.7. A stage's upper end keeps b = 1, matching the <= tests in Forward.
    if (b > 1) b -= b <= 2 ? 1 : 2;
    f = 0.4 + 0.1 * b;
    g = 1.25 - 0.25 * b;
    lim = kHalfPi;
    // Slides from the pole to the cut as the stage advances: b = 0.5 gives about 84.59 degrees.
    if (p > kTwoThirds) lim = kHalfPi - (kHalfPi - MercatorCutLatitude()) * b;
    equalArea = CompositePart("Lambert azimuthal equal-area", in);
    polyconic = CompositePart("American polyconic", in);
    miller = CompositePart("Miller cylindric", in);
}

Vector2 NGS3::Forward(const Spherical& q) const {
    // The equal-area component is polar; turning the sphere first makes its map equatorial, like
    // the polyconic it is blended with.
    if (p <= kOneThird) return PolarBlend(equalArea->Forward(rotation->Apply(q)), polyconic->Forward(q), b);
    if (p <= kTwoThirds) return PolarBlend(polyconic->Forward(q), miller->Forward(q), b);
    return MillerToMercator(q, f, g);
}

IProjection::Boundary NGS3::Outline(const ForwardTransformation& self) const {
    // The disc's rim is the image of a single point, the antipode of the centre, so it is drawn as
    // a circle and not from meridians. In the unrotated polar component that point is the south
    // pole, at radius 2.
    if (p == 0) return CircleThrough(equalArea->Forward(Spherical(-kHalfPi, kHalfPi, 0)));
    return FourCurves(self, lim);
}

NGS4::NGS4(const kit::Inputs& in) : p(CompositeWeight(in)) {
    b = 2 * p;
    if (b > 1 && b <= 2) b -= 1;
    // The first stage runs backwards, from Mercator at p = 0 (c = 1) to Miller at p = 0.5 (c = 0).
    // For p = 0.25, c = 0.5 gives f = 0.45 and g = 1.125.
    c = 1 - b;
    f = 0.4 + 0.1 * c;
    g = 1.25 - 0.25 * c;
    lim = kHalfPi;
    if (p < 0.5) lim = kHalfPi - (kHalfPi - MercatorCutLatitude()) * c;
    mollweide = CompositePart("Mollweide", in);
    miller = CompositePart("Miller cylindric", in);
}

Vector2 NGS4::Forward(const Spherical& q) const {
    // At p = 0.5 the formula is Miller itself, the map from which the blend below starts, so the
    // stages join without a jump.
    if (p <= 0.5) return MillerToMercator(q, f, g);
    return PolarBlend(miller->Forward(q), mollweide->Forward(q), b);
}

IProjection::Boundary NGS4::Outline(const ForwardTransformation& self) const { return FourCurves(self, lim); }

// ---- NGS5, NGS6 ----

InterruptedMollweide::InterruptedMollweide(const kit::Inputs& in, IInterruption::LongitudePairs north,
                                           IInterruption::LongitudePairs south, double centerLongitude) {
    const double p = CompositeWeight(in);
    // The last argument is the latitude, in degrees, that the lobes reach down to: 90 for p = 0
    // leaves no cut, 0 for p = 1 cuts to the equator.
    interruption = std::make_shared<IInterruption::PartialEquatorial>(std::move(north), std::move(south), centerLongitude,
                                                                      (1 - p) * 90);
    const std::shared_ptr<const Datum> datum = in.projection.GetDatum();
    const std::shared_ptr<IFullProjection> inner = FullProjection::Create(CompositePart("Mollweide", in), datum);
    // The order matters: the interceptor is made from the plain Mollweide, and the boundary is
    // built after it is set, so that the outline goes through the interrupted map.
    interceptor = interruption->MakeForwardInterceptor(*inner);
    inner->SetForwardInterceptor(interceptor);
    inner->SetBoundary(interruption->BuildBoundary(*inner));
    full = FullProjection::Create(inner, datum);
}

NGS5::NGS5(const kit::Inputs& in)
    : InterruptedMollweide(in, Lobes({{-180, -100}, {-40, 30}}), Lobes({{-180, -160}, {-100, -60}, {-20, 20}, {80, 140}}), 0) {}

NGS6::NGS6(const kit::Inputs& in) : InterruptedMollweide(in, North(), South(), kCenterLongitude) {}

// Shared with NGS7, so that both maps are cut at the same longitudes.
IInterruption::LongitudePairs NGS6::North() { return Lobes({{-180, -140}, {-90, -10}, {60, 130}}); }
IInterruption::LongitudePairs NGS6::South() { return Lobes({{-180, -110}, {-60, 20}, {90, 140}}); }

// ---- MollweideOrtho, NGS7 ----

MollweideOrthoBlend::MollweideOrthoBlend(const kit::Inputs& in) : w(CompositeWeight(in)) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The component's own weight is fixed at 1, whatever w is, and must come first, where
    // CompositeWeight looks for it.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("Parametric p: 0 \xE2\x89\xA4 p \xE2\x89\xA4 1"), 1.0,
                                                            std::make_shared<ParametricFilter>()),
                       1, 1);
    component = std::make_shared<NGS6Equatorial>(in.projection.GetDatum(), in.center, in.center2, parameters,
                                                 in.projection.GetFlags());
}

Vector2 MollweideOrthoBlend::Forward(const Spherical& q) const {
    const Vector2 c = component->Forward(q);
    // Halving the longitude brings the whole globe into the orthographic's front half: on the
    // equator, 180 E goes to x = 2. The longitude must lie within [-pi, pi], since 190 and -170
    // degrees would give opposite signs of x.
    return {w * 2 * lum::Cos(q.latitude) * lum::Sin(q.longitude * 0.5) + (1 - w) * c.x,
            w * lum::Sin(q.latitude) + (1 - w) * c.y};
}

IProjection::Boundary MollweideOrthoBlend::Outline(const ForwardTransformation& self) {
    return Projection::MakeOutlineLinePoles(self);
}

NGS7::NGS7(const kit::Inputs& in) {
    interruption = std::make_shared<IInterruption::PartialEquatorial>(NGS6::North(), NGS6::South(), NGS6::kCenterLongitude, 0);
    const std::shared_ptr<const Datum> datum = in.projection.GetDatum();
    // Receives this map's own parameters, so the blend inside uses the same p.
    auto component = std::make_shared<MollweideOrtho>(datum, in.center, in.center2, in.projection.GetParameters(),
                                                      in.projection.GetFlags());
    inner = FullProjection::Create(component, datum);
    interceptor = interruption->MakeForwardInterceptor(*inner);
    outer = FullProjection::Create(inner, datum);
    // The interceptor is made from inner but set on outer, so inner stays the map without this
    // interruption while Forward and Outline go through outer.
    outer->SetForwardInterceptor(interceptor);
}

}  // namespace Composites
