#include "projections/mercator/WebmapsMercator.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/mercator/MercatorOutline.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

namespace Mercator {

namespace {

using lum::kPi;
using lum::kHalfPi;
using lum::kQuarterPi;

}  // namespace

double WebmapsMercator::LatitudeLimit() noexcept { return Degrees::FromDMS(85, 0, 0) * lum::kRadiansPerDegree; }

WebmapsMercator::WebmapsMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                 const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                                 std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

WebmapsMercator::WebmapsMercator(const WebmapsMercator& source) : IProjection(source), Projection(source) { BuildBoundary(); }

std::shared_ptr<IProjection> WebmapsMercator::Clone() const { return std::make_shared<WebmapsMercator>(*this); }

bool WebmapsMercator::IsForwardDefined(const Spherical& p) const {
    const double limit = LatitudeLimit();
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height && p.latitude >= -limit && p.latitude <= limit;
}

Vector2 WebmapsMercator::ForwardImpl(const Spherical& p) const {
    return {WrappedLongitude::Value(p), lum::Ln(lum::Tan(p.latitude / 2 + kQuarterPi))};
}

Spherical WebmapsMercator::InverseImpl(const Vector2& xy) const {
    return {2 * (lum::Atan(lum::Exp(xy.y)).ToScalar() - kQuarterPi), xy.x, 0.0};
}

void WebmapsMercator::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    const double L = LatitudeLimit();
    StoreBoundary(OutlineOf({MakeMeridian(*this, -kPi, -L, L), MakeParallel(*this, L, -kPi, kPi, 1),
                             MakeMeridian(*this, kPi, L, -L), MakeParallel(*this, -L, kPi, -kPi, 0)}));
}

}  // namespace Mercator
