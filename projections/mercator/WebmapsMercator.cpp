#include "projections/mercator/WebmapsMercator.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/base/WrappedLongitude.h"
#include "projections/mercator/MercatorOutline.h"
#include "runtime/math/Elementary.h"

namespace Mercator {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;

}  // namespace

double WebmapsMercator::LatitudeLimit() noexcept { return Degrees::FromDMS(85, 0, 0) * 0.017453292519943295; }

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
