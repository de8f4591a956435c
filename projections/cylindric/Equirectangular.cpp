#include "projections/cylindric/Equirectangular.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "projection/classes/ProjectionClass.h"
#include "projectionbase/AngleFromDMS.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/cylindric/CylindricFamily.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

using namespace CylindricFamily;

// ---- sphere ----

EquirectangularEquatorial::EquirectangularEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                     const ProjectionCenter& center2,
                                                     std::shared_ptr<const ProjectionParameterArray> parameters,
                                                     std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

EquirectangularEquatorial::EquirectangularEquatorial(const EquirectangularEquatorial& source)
    : IProjection(source), Projection(source) {
    Setup();
}

void EquirectangularEquatorial::Setup() {
    fC0 = lum::Cos(StandardParallel(*GetParameters()));
    fOneOverC0 = 1 / fC0;
    BuildBoundary();
}

std::shared_ptr<IProjection> EquirectangularEquatorial::Clone() const {
    return std::make_shared<EquirectangularEquatorial>(*this);
}

bool EquirectangularEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 EquirectangularEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point) * fC0, point.latitude};
}

Spherical EquirectangularEquatorial::InverseImpl(const Vector2& point) const { return {point.y, fOneOverC0 * point.x, 0}; }

void EquirectangularEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- ellipsoid ----

EquirectangularEllipsoidal::EquirectangularEllipsoidal(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                       const ProjectionCenter& center2,
                                                       std::shared_ptr<const ProjectionParameterArray> parameters,
                                                       std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags),
      fModuli(GetDatum()->GetModuli()),
      fRectifying(fModuli) {
    Setup();
}

EquirectangularEllipsoidal::EquirectangularEllipsoidal(const EquirectangularEllipsoidal& source)
    : IProjection(source), Projection(source), fModuli(source.fModuli), fRectifying(source.fRectifying) {
    Setup();
}

void EquirectangularEllipsoidal::Setup() {
    const double e = fModuli.GetK();
    double s0, c0;
    lum::SinCos(StandardParallel(*GetParameters()), s0, c0);
    fK0 = c0 / lum::Sqrt(1 - e * e * s0 * s0);
    fSettled = std::sqrt(0x1p-54 / (kHalfPi * 1.5 * e * e / (1 - e * e)));
    fSouthY = fRectifying.To(-kHalfPi);
    fNorthY = fRectifying.To(kHalfPi);
    BuildBoundary();
}

std::shared_ptr<IProjection> EquirectangularEllipsoidal::Clone() const {
    return std::make_shared<EquirectangularEllipsoidal>(*this);
}

bool EquirectangularEllipsoidal::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 EquirectangularEllipsoidal::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point) * fK0, fRectifying.To(point.latitude)};
}

Spherical EquirectangularEllipsoidal::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeOf(point.y);
    return {phi, phi == phi ? point.x / fK0 : phi, 0};
}

double EquirectangularEllipsoidal::LatitudeOf(double y) const {
    if (!(y >= fSouthY && y <= fNorthY)) return std::numeric_limits<double>::quiet_NaN();
    if (y == fNorthY) return kHalfPi;
    if (y == fSouthY) return -kHalfPi;
    // Newton's method from the series. dmu/dphi lies between pi/(2M) k'^2 and pi/(2M) / k' and
    // never vanishes, so convergence is quadratic: a step leaves an error of step^2 mu''/(2 mu'),
    // where |mu''/(2 mu')| = 1.5 e^2 |sin phi cos phi| / (1 - e^2 sin^2 phi) <= 1.5 e^2 / (1 - e^2).
    // Relative to phi (|phi| <= pi/2) that is below the rounding once the step is within
    // fSettled |phi|, and the result stands; on the Earth the series is within 1e-13, so one step
    // does it. A start too far off (on very flat ellipsoids), steps that stop
    // shrinking or a result beyond a pole go to the bracketed search instead.
    constexpr int kMaxSteps = 6;
    double phi = fRectifying.SeriesFrom(y);
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kMaxSteps; ++i) {
        const double step = (y - fRectifying.To(phi)) / fRectifying.Slope(phi);
        if (!(std::fabs(step) < previous)) break;
        phi += step;
        if (std::fabs(step) <= fSettled * std::fabs(phi)) {
            if (std::fabs(phi) <= kHalfPi) return phi;
            break;
        }
        previous = std::fabs(step);
    }
    return LatitudeAtOrdinate(y, [this](double latitude) { return fRectifying.To(latitude); });
}

void EquirectangularEllipsoidal::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- descriptors ----

namespace {

constexpr const char* kBaseName = "equidistant cylindric";

}  // namespace

EquirectangularDescriptor::EquirectangularDescriptor()
    : ProjectionDescriptor(UTF8String(kBaseName), UTF8String("equidistant"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<EquirectangularEquatorial>(
        *GetAspectList(),
        {AspectDatum::kSphere, StandardParallelParameters(),
         {kBaseName, "equirectangular", "rectangular", "Marinus", "la carte parallélogrammatique"},
         {"equidistant", "equirectangular", "rectangular", "Marinus", "parallélogrammatique"},
         Projection::kHasInverse | Projection::kEquidistant});
    Declare<EquirectangularEllipsoidal>(
        *GetAspectList(), {AspectDatum::kEllipsoid, StandardParallelParameters(), {kBaseName}, {"equidistant"}, Projection::kEquidistant});
}

GallIsographicDescriptor::GallIsographicDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Gall isographic"), UTF8String("Gall isographic"), UTF8String(), base,
                               std::move(factory)) {}

std::unique_ptr<IProjectionDescriptor> MakeEquirectangularDescriptor() { return std::make_unique<EquirectangularDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakeGallIsographicDescriptor() {
    const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String(kBaseName));
    std::shared_ptr<ProjectionParameterArray> parameters =
        ParametersWithStandardParallel(*base, AngleFromDMS(45, 0, 0) * kDegreesPerRadian);
    const AspectFlags flags = AspectFlags::AllFixed(*parameters);
    const ProjectionCenter center = base->GetDefaultAspect()->GetDefaultCenter();
    auto factory = MakePresetFactory(*base, std::move(parameters), {"Gall isographic"}, {"Gall isographic"}, flags, center, 0);
    return std::make_unique<GallIsographicDescriptor>(*base, std::move(factory));
}
