/*
 * Bends the plane image of another map by a complex sine and a quartic; both are analytic, so
 * angles survive wherever the derivative is not zero. The constructor fixes the inner map and
 * coefficients that Forward reads. Forward makes no domain check of its own; InDomain and Outline
 * share the four box constants.
 */
#include "projections/experimental/UnbalancedIsocol.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"

#include <complex>

namespace Experimental {

namespace {

constexpr double kIsocolSouth = 0.29670597283903605;  // 17 degrees
constexpr double kIsocolNorth = 1.3264502315156905;   // 76 degrees
constexpr double kIsocolWest = 3.12413936106985;      // 179 degrees
constexpr double kIsocolEast = -1.117010721276371;    // -64 degrees

}  // namespace

UnbalancedIsocolFormulas::UnbalancedIsocolFormulas(const kit::Inputs& in) {
    const std::vector<double> values = in.parameters.Reals();
    // Values after the fifth are ignored.
    if (values.size() < 5) kit::ParameterReader::Refuse(3, "k, a1, a2, a3, a4");
    k = values[0];
    inverseK = 1 / k;
    a1 = values[1];
    a2 = values[2];
    a3 = values[3];
    a4 = values[4];
    const auto factory = ProjectionManager::FindDescriptor(UTF8String("GS50"))->GetAspectList()->At(0)->Clone();
    gs50 = factory->Create(in.projection.GetDatum(), in.center, in.center2, std::make_shared<ProjectionParameterArray>());
}

Vector2 UnbalancedIsocolFormulas::Forward(const Spherical& p) const {
    using C = std::complex<double>;
    const Vector2 base = gs50->Forward(p);
    const C w(0.3 * (base.x + 0.3), 0.3 * base.y);
    // The factor is 1 / 0.3 and undoes the scaling inside the sine: for small w, z is about k (x +
    // 0.3 + i y). A base point (-0.3, 0) gives w = 0 and lands on the origin.
    const C z = 3.3333333333333335 * k * std::sin(w);
    // Horner's scheme from a4 down. With a1 = 1 and the others 0 the image is z / k, and k
    // cancels.
    const C poly = (((a4 * z + a3) * z + a2) * z + a1) * z;
    return {poly.real() * inverseK, poly.imag() * inverseK};
}

bool UnbalancedIsocolFormulas::InDomain(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return false;
    if (!(p.latitude >= kIsocolSouth && p.latitude <= kIsocolNorth)) return false;
    const double lambda = Angle::NormalizedRadians(p.longitude);
    // The box crosses the antimeridian, so either side suffices: 179.5 degrees passes the first
    // test, -170 the second. Requiring both would admit nothing.
    return lambda >= kIsocolWest || lambda <= kIsocolEast;
}

IProjection::Boundary UnbalancedIsocolFormulas::Outline(const ForwardTransformation& self) {
    using namespace BoundingPlaneCurves;
    return kit::OutlineOf({MakeMeridian(self, kIsocolWest, kIsocolSouth, kIsocolNorth),
                           MakeParallel(self, kIsocolNorth, kIsocolWest, kIsocolEast, 1),
                           MakeMeridian(self, kIsocolEast, kIsocolNorth, kIsocolSouth),
                           MakeParallel(self, kIsocolSouth, kIsocolEast, kIsocolWest, 0)});
}

}  // namespace Experimental
