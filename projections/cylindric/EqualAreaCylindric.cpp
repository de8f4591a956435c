#include "projections/cylindric/EqualAreaCylindric.h"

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

EqualAreaEquatorial::EqualAreaEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                         const ProjectionCenter& center2,
                                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

EqualAreaEquatorial::EqualAreaEquatorial(const EqualAreaEquatorial& source) : IProjection(source), Projection(source) {
    Setup();
}

void EqualAreaEquatorial::Setup() {
    fC0 = lum::Cos(StandardParallel(*GetParameters()));
    fOneOverC0 = 1 / fC0;
    BuildBoundary();
}

std::shared_ptr<IProjection> EqualAreaEquatorial::Clone() const { return std::make_shared<EqualAreaEquatorial>(*this); }

bool EqualAreaEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 EqualAreaEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point) * fC0, lum::Sin(point.latitude) * fOneOverC0};
}

Spherical EqualAreaEquatorial::InverseImpl(const Vector2& point) const {
    return {lum::Asin(fC0 * point.y).ToScalar(), fOneOverC0 * point.x, 0};
}

void EqualAreaEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- ellipsoid ----

EqualAreaEllipsoidal::EqualAreaEllipsoidal(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                           const ProjectionCenter& center2,
                                           std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    fModuli = GetDatum()->GetModuli();
    Setup();
}

EqualAreaEllipsoidal::EqualAreaEllipsoidal(const EqualAreaEllipsoidal& source)
    : IProjection(source), Projection(source), fModuli(source.fModuli) {
    Setup();
}

void EqualAreaEllipsoidal::Setup() {
    const double e = fModuli.GetK(), kPrime = fModuli.GetKPrime();
    double s0, c0;
    lum::SinCos(StandardParallel(*GetParameters()), s0, c0);
    fOneOverTwoE = 0.5 / e;
    fKPrimeSquared = kPrime * kPrime;
    fK0 = c0 / lum::Sqrt(1 - (e * s0) * (e * s0));
    fOneOverK0 = 1 / fK0;
    fNorth = OrdinateOfSine(1);
    // The geodetic latitude from the authalic one, to e^6.
    const double e2 = e * e, e4 = e2 * e2, e6 = e4 * e2;
    fSeries2 = e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040;
    fSeries4 = 23 * e4 / 360 + 251 * e6 / 3780;
    fSeries6 = 761 * e6 / 45360;
    BuildBoundary();
}

std::shared_ptr<IProjection> EqualAreaEllipsoidal::Clone() const { return std::make_shared<EqualAreaEllipsoidal>(*this); }

bool EqualAreaEllipsoidal::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

double EqualAreaEllipsoidal::OrdinateOfSine(double s) const noexcept {
    const double e = fModuli.GetK();
    // ln((1 + e s)/(1 - e s)) / (2e), whose limit on the sphere is s.
    const double logarithmic = e == 0 ? s : lum::LnOnePlusOverOneMinus(e * s) * fOneOverTwoE;
    return (logarithmic + s / (1 - e * e * s * s)) * fKPrimeSquared * (fOneOverK0 * 0.5);
}

Vector2 EqualAreaEllipsoidal::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point) * fK0, Ordinate(point.latitude)};
}

double EqualAreaEllipsoidal::LatitudeByNewton(double y) const noexcept {
    constexpr int kMaxSteps = 8;
    const double e2 = fModuli.GetK() * fModuli.GetK();
    // The series start is within about e^8 of the root; from there each step squares the error,
    // so a step shorter than about 1e-9 leaves nothing a double can hold. Steps are taken until one
    // is that short and the last is then below the rounding of the latitude, or they stop
    // shrinking (next to a pole, where y is flat in phi).
    const double beta = lum::Asin(y / fNorth).ToScalar();
    double s2, c2;  // sin 2 beta, cos 2 beta; the multiples follow from them
    lum::SinCos(2 * beta, s2, c2);
    double phi = beta + s2 * (fSeries2 + fSeries4 * 2 * c2 + fSeries6 * (3 - 4 * s2 * s2));
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kMaxSteps; ++i) {
        double s, c;
        lum::SinCos(phi, s, c);
        const double w = 1 - e2 * s * s;
        // dy/dphi = (1 - e^2) cos phi / ((1 - e^2 sin^2 phi)^2 k0)
        const double slope = fKPrimeSquared * c * fOneOverK0 / (w * w);
        const double step = (OrdinateOfSine(s) - y) / slope;
        if (!(std::fabs(step) < previous)) break;
        phi -= step;
        // The error left after a step is step^2 y''/(2 y'), and y''/y' = 4 e^2 sin phi cos phi / w
        // - tan phi; its bound below leaves a factor of two to spare.
        const double curvature = std::fabs(s / c) + 4 * e2 * std::fabs(s * c) / w;
        if (step * step * curvature < 0x1p-56 * std::fabs(phi) || step == 0) return phi;
        previous = std::fabs(step);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

Spherical EqualAreaEllipsoidal::InverseImpl(const Vector2& point) const {
    const double y = point.y;
    double phi;
    if (!(y > -fNorth && y < fNorth)) {
        // The poles' own ordinates, beyond them, and NaN.
        phi = y == fNorth ? kHalfPi : y == -fNorth ? -kHalfPi : std::numeric_limits<double>::quiet_NaN();
    } else {
        phi = LatitudeByNewton(y);
        if (!(phi >= -kHalfPi && phi <= kHalfPi))
            phi = LatitudeAtOrdinate(y, [this](double latitude) { return Ordinate(latitude); });
    }
    return {phi, phi == phi ? point.x * fOneOverK0 : phi, 0};
}

void EqualAreaEllipsoidal::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- descriptors ----

namespace {

constexpr const char* kBaseName = "cylindric equal-area";
const UTF8String kGroup("cylindric equal-area");

// The standard parallel of a preset written in degrees, minutes and seconds, as the parameter
// stores it.
double ParallelFromDMS(double d, double m, double s) { return AngleFromDMS(d, m, s) * kDegreesPerRadian; }

// A preset of the spherical cylindric equal-area at `degrees`; `hoboDyer` fixes nothing but the
// parallel and turns the map by pi.
template <class D>
std::unique_ptr<IProjectionDescriptor> MakePreset(double degrees, const std::vector<const char*>& names,
                                                  const std::vector<const char*>& labels, bool hoboDyer = false) {
    const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String(kBaseName));
    std::shared_ptr<ProjectionParameterArray> parameters = ParametersWithStandardParallel(*base, degrees);
    const AspectFlags flags = hoboDyer ? AspectFlags::Make(false, false, false, parameters, {true}) : AspectFlags::AllFixed(*parameters);
    const ProjectionCenter center = hoboDyer ? ProjectionCenter(0, 0, kPi) : base->GetDefaultAspect()->GetDefaultCenter();
    auto factory = MakePresetFactory(*base, std::move(parameters), names, labels, flags, center, Projection::kEqualArea);
    return std::make_unique<D>(*base, std::move(factory));
}

}  // namespace

EqualAreaCylindricDescriptor::EqualAreaCylindricDescriptor()
    : ProjectionDescriptor(UTF8String(kBaseName), UTF8String("equal-area"), kGroup, ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<EqualAreaEquatorial>(*GetAspectList(), {AspectDatum::kSphere, StandardParallelParameters(), {kBaseName},
                                                    {"equal-area"}, Projection::kHasInverse | Projection::kEqualArea});
    Declare<EqualAreaEllipsoidal>(*GetAspectList(), {AspectDatum::kEllipsoid, StandardParallelParameters(), {kBaseName},
                                                     {"equal-area"}, Projection::kEqualArea});
}

BalthasartDescriptor::BalthasartDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Balthasart"), UTF8String("Balthasart"), kGroup, base, std::move(factory)) {}

BehrmannEADescriptor::BehrmannEADescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Behrmann equal-area"), UTF8String("Behrmann equal-area"), kGroup, base,
                               std::move(factory)) {}

CrasterRectangularDescriptor::CrasterRectangularDescriptor(const IProjectionDescriptor& base,
                                                           std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Smyth equal-surface"), UTF8String("Smyth equal-surface"), kGroup, base,
                               std::move(factory)) {}

GallOrthographicDescriptor::GallOrthographicDescriptor(const IProjectionDescriptor& base,
                                                       std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Gall orthographic"), UTF8String("Gall orthographic"), kGroup, base,
                               std::move(factory)) {}

HoboDyerDescriptor::HoboDyerDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Hobo-Dyer"), UTF8String("Hobo-Dyer"), kGroup, base, std::move(factory)) {}

LambertEACylindricDescriptor::LambertEACylindricDescriptor(const IProjectionDescriptor& base,
                                                           std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Lambert equal-area cylindric"), UTF8String("Lambert equal-area"), kGroup, base,
                               std::move(factory)) {}

ToblerDescriptor::ToblerDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Tobler world in a square"), UTF8String("Tobler"), kGroup, base,
                               std::move(factory)) {}

TrystanEdwardsDescriptor::TrystanEdwardsDescriptor(const IProjectionDescriptor& base,
                                                   std::shared_ptr<IProjectionFactory> factory)
    : SpecializationDescriptor(UTF8String("Trystan Edwards"), UTF8String("Trystan Edwards"), kGroup, base,
                               std::move(factory)) {}

std::unique_ptr<IProjectionDescriptor> MakeEqualAreaCylindricDescriptor() {
    return std::make_unique<EqualAreaCylindricDescriptor>();
}

std::unique_ptr<IProjectionDescriptor> MakeBalthasartDescriptor() {
    return MakePreset<BalthasartDescriptor>(ParallelFromDMS(50, 0, 0), {"Balthasart"}, {"Balthasart"});
}

std::unique_ptr<IProjectionDescriptor> MakeBehrmannEADescriptor() {
    return MakePreset<BehrmannEADescriptor>(ParallelFromDMS(30, 0, 0), {"Behrmann equal-area"}, {"Behrmann equal-area"});
}

std::unique_ptr<IProjectionDescriptor> MakeCrasterRectangularDescriptor() {
    return MakePreset<CrasterRectangularDescriptor>(ParallelFromDMS(37, 4, 17.166),
                                                    {"Smyth equal-surface", "Craster rectangular equal-area"},
                                                    {"Smyth equal-surface", "Craster equal-area"});
}

std::unique_ptr<IProjectionDescriptor> MakeGallOrthographicDescriptor() {
    return MakePreset<GallOrthographicDescriptor>(45.0, {"Gall orthographic", "Gall-Peters", "Peters"},
                                                  {"Gall orthographic", "Gall-Peters", "Peters"});
}

std::unique_ptr<IProjectionDescriptor> MakeHoboDyerDescriptor() {
    return MakePreset<HoboDyerDescriptor>(ParallelFromDMS(37, 30, 0), {"Hobo-Dyer"}, {"Hobo-Dyer"}, true);
}

std::unique_ptr<IProjectionDescriptor> MakeLambertEACylindricDescriptor() {
    return MakePreset<LambertEACylindricDescriptor>(0.0, {"Lambert equal-area cylindric"}, {"Lambert equal-area"});
}

std::unique_ptr<IProjectionDescriptor> MakeToblerDescriptor() {
    // cos^2 phi0 = 1/pi: the map of the whole sphere is as wide as it is high.
    const double degrees = lum::Acos(lum::Sqrt(1 / lum::kPi)).ToScalar() * kDegreesPerRadian;
    return MakePreset<ToblerDescriptor>(ParallelFromDMS(degrees, 0, 0), {"Tobler world in a square"}, {"Tobler"});
}

std::unique_ptr<IProjectionDescriptor> MakeTrystanEdwardsDescriptor() {
    return MakePreset<TrystanEdwardsDescriptor>(ParallelFromDMS(37, 24, 0), {"Trystan Edwards"}, {"Trystan Edwards"});
}
