/*
 * Projects the sphere onto five cylindrical maps that take no parameters, inverts them, and
 * supplies their catalogue descriptors. Each constructor, copying ones included, ends by building
 * the outline from the object itself, after any constants the formulas read. The forward formulas
 * pass on or scale the unwrapped longitude and compute y from the latitude alone. Two inverses are
 * closed formulas; the other three search for the latitude whose ordinate matches, using the same
 * function as the forward path. Each descriptor fills its own aspect list, and the Make functions
 * hand new descriptors to the catalogue.
 */
#include "projections/cylindric/ParameterlessCylindrics.h"

#include "projection/classes/ProjectionClass.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/cylindric/CylindricFamily.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>

using namespace CylindricFamily;

namespace {

using lum::kQuarterPi;

}  // namespace

// ---- Gall stereographic ----

GallStereographicEquatorial::GallStereographicEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                                         const ProjectionCenter& center2,
                                                         std::shared_ptr<const ProjectionParameterArray> parameters,
                                                         std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

// Clone comes through here. IProjection is named because a base left out of a written copy
// constructor's list is default constructed, losing the source's state. The constants and the
// outline are computed anew from the copied object.
GallStereographicEquatorial::GallStereographicEquatorial(const GallStereographicEquatorial& source)
    : IProjection(source), Projection(source) {
    Setup();
}

// The constants come before BuildBoundary, which passes this object to the outline maker; the
// other way round, the formulas could be used with unset factors.
void GallStereographicEquatorial::Setup() {
    fC = lum::Sqrt(2.0) * 0.5;
    fOneOverC = 1 / fC;
    fOneOverCPlusOne = 1 / (fC + 1);
    BuildBoundary();
}

std::shared_ptr<IProjection> GallStereographicEquatorial::Clone() const {
    return std::make_shared<GallStereographicEquatorial>(*this);
}

bool GallStereographicEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 GallStereographicEquatorial::ForwardImpl(const Spherical& point) const {
    // The half angle keeps the tangent finite at the poles: phi = pi/2 gives tan(pi/4) = 1 and y =
    // 1.7071068. The domain is not tested here.
    return {WrappedLongitude::Value(point) * fC, lum::Tan(point.latitude * 0.5) * (fC + 1)};
}

Spherical GallStereographicEquatorial::InverseImpl(const Vector2& point) const {
    // Nothing limits y: 3.4142136, twice the pole's ordinate, gives 2 atan(2) = 2.2143 radians,
    // beyond the pole at 1.5708. The caller has to expect latitudes outside the world.
    return {lum::Atan(point.y * fOneOverCPlusOne).ToScalar() * 2.0, fOneOverC * point.x, 0};
}

void GallStereographicEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- Karchenko-Shabanova ----

KarchenkoShabanovaEquatorial::KarchenkoShabanovaEquatorial(std::shared_ptr<const Datum> datum,
                                                           const ProjectionCenter& center, const ProjectionCenter& center2,
                                                           std::shared_ptr<const ProjectionParameterArray> parameters,
                                                           std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

KarchenkoShabanovaEquatorial::KarchenkoShabanovaEquatorial(const KarchenkoShabanovaEquatorial& source)
    : IProjection(source), Projection(source) {
    Setup();
}

void KarchenkoShabanovaEquatorial::Setup() {
    // The argument is 10 degrees in radians, so x is the longitude times about 0.9848.
    fC10 = lum::Cos(0.17453292519943295);
    BuildBoundary();
}

std::shared_ptr<IProjection> KarchenkoShabanovaEquatorial::Clone() const {
    return std::make_shared<KarchenkoShabanovaEquatorial>(*this);
}

bool KarchenkoShabanovaEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

namespace {

// Odd polynomial in nested form, shared by the forward formula and the search so that both agree.
// Its coefficients are all positive, so y rises with phi and each ordinate belongs to one
// latitude.
double KarchenkoShabanovaOrdinate(double phi) { return (((phi * 0.10734) * phi + 0.0026263) * (phi * phi) + 0.99) * phi; }

// The nested form expands to powers 1, 5, 7 and 9 of phi; there is no cubic term because the
// bracket is multiplied by p * p. At phi = pi/2, p is 2.4674 and y is about 1.7909.
double PattersonOrdinate(double phi) {
    const double p = phi * phi;
    return (((0.02406 * p - 0.14499) * p + 0.23185) * (p * p) + 1.0148) * phi;
}

// Both higher terms are subtracted, so parallels draw closer towards the poles. The slope is still
// about 0.46 at pi/2, where y is about 1.3219, so y keeps rising over the whole latitude range, as
// a search for a single root needs.
double PavlovOrdinate(double phi) { return (1 - ((0.0053457 * phi) * phi + 0.0510214) * (phi * phi)) * phi; }

}  // namespace

Vector2 KarchenkoShabanovaEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point) * fC10, KarchenkoShabanovaOrdinate(point.latitude)};
}

Spherical KarchenkoShabanovaEquatorial::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeAtOrdinate(point.y, KarchenkoShabanovaOrdinate);
    // phi == phi is false only for NaN, so a latitude the search could not give makes the
    // longitude NaN too, and no half-valid point is returned.
    return {phi, phi == phi ? point.x / fC10 : phi, 0};
}

void KarchenkoShabanovaEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- Miller cylindric ----

MillerEquatorial::MillerEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                   const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                                   std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    Setup();
}

MillerEquatorial::MillerEquatorial(const MillerEquatorial& source) : IProjection(source), Projection(source) { Setup(); }

void MillerEquatorial::Setup() {
    // The forward formula at the pole, written with the same operations so that the pole's own
    // ordinate passes the limit in InverseImpl. The angle is 0.45 pi, or 81 degrees, whose tangent
    // is 6.3138, giving 1.25 ln 6.3138 = 2.3034.
    fYMax = 1.25 * lum::Ln(lum::Tan(0.4 * kHalfPi + kQuarterPi));
    BuildBoundary();
}

std::shared_ptr<IProjection> MillerEquatorial::Clone() const { return std::make_shared<MillerEquatorial>(*this); }

bool MillerEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 MillerEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), 1.25 * lum::Ln(lum::Tan(0.4 * point.latitude + kQuarterPi))};
}

Spherical MillerEquatorial::InverseImpl(const Vector2& point) const {
    // The negated test also turns NaN input away. An x beyond pi is refused even though
    // ForwardImpl can produce one from an unwrapped longitude.
    if (!(std::fabs(point.x) <= kPi && std::fabs(point.y) <= fYMax)) return {std::nan(""), std::nan(""), 0};
    // Undoes the forward steps in reverse, with 0.8 = 1 / 1.25 and 2.5 = 1 / 0.4. For y = 2.3034
    // the exponential is 6.3138, its arctangent 1.4137, and (1.4137 - 0.7854) * 2.5 = 1.5708, the
    // pole.
    return {(lum::Atan(lum::Exp(0.8 * point.y)).ToScalar() - kQuarterPi) * 2.5, point.x, 0};
}

void MillerEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- Patterson ----

PattersonEquatorial::PattersonEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                         const ProjectionCenter& center2,
                                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    // The coefficients are literals in the ordinate function, so there are no constants to prepare
    // before the outline.
    BuildBoundary();
}

PattersonEquatorial::PattersonEquatorial(const PattersonEquatorial& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> PattersonEquatorial::Clone() const { return std::make_shared<PattersonEquatorial>(*this); }

bool PattersonEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 PattersonEquatorial::ForwardImpl(const Spherical& point) const {
    // Unlike the other four forward formulas, this one tests the domain itself and answers NaN
    // outside the world.
    if (!InWorld(point)) return Vector2::NaN();
    return {WrappedLongitude::Value(point), PattersonOrdinate(point.latitude)};
}

Spherical PattersonEquatorial::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeAtOrdinate(point.y, PattersonOrdinate);
    return {phi, phi == phi ? point.x : phi, 0};
}

void PattersonEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- Pavlov cylindric ----

PavlovEquatorial::PavlovEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                   const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                                   std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

PavlovEquatorial::PavlovEquatorial(const PavlovEquatorial& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> PavlovEquatorial::Clone() const { return std::make_shared<PavlovEquatorial>(*this); }

bool PavlovEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 PavlovEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), PavlovOrdinate(point.latitude)};
}

Spherical PavlovEquatorial::InverseImpl(const Vector2& point) const {
    // Only y decides whether the point has an inverse; x is returned as the longitude without a
    // limit.
    const double phi = LatitudeAtOrdinate(point.y, PavlovOrdinate);
    return {phi, phi == phi ? point.x : phi, 0};
}

void PavlovEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- descriptors ----

namespace {

// Shared settings of the five aspects: a spherical datum and no parameters. The callers pass
// kHasInverse for the two closed-form inverses and 0 for the three that search, so 0 does not mean
// that InverseImpl is absent.
AspectDeclaration SphereAspect(std::uint8_t properties, const std::vector<const char*>& names,
                            const std::vector<const char*>& labels) {
    return {AspectDatum::kSphere, NoParameters(), names, labels, properties};
}

}  // namespace

// The base receives an empty aspect list, which the body then fetches back and fills; the base
// must be constructed first for that to work.
GallStereographicDescriptor::GallStereographicDescriptor()
    : ProjectionDescriptor(UTF8String("Gall stereographic"), UTF8String("Gall stereographic"), UTF8String(),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    Declare<GallStereographicEquatorial>(*GetAspectList(),
                                         SphereAspect(Projection::kHasInverse, {"Gall stereographic"}, {"Gall stereographic"}));
}

KarchenkoShabanovaDescriptor::KarchenkoShabanovaDescriptor()
    : ProjectionDescriptor(UTF8String("Karchenko-Shabanova"), UTF8String("Karchenko-Shabanova"), UTF8String(),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    Declare<KarchenkoShabanovaEquatorial>(*GetAspectList(), SphereAspect(0, {"Karchenko-Shabanova", "Карченко-Шабанова"},
                                                                      {"Karchenko-Shabanova", "Карченко-Шабанова"}));
}

MillerDescriptor::MillerDescriptor()
    : ProjectionDescriptor(UTF8String("Miller cylindric"), UTF8String("Miller"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<MillerEquatorial>(*GetAspectList(), SphereAspect(Projection::kHasInverse, {"Miller cylindric"}, {"Miller"}));
}

PattersonDescriptor::PattersonDescriptor()
    : ProjectionDescriptor(UTF8String("Patterson"), UTF8String("Patterson"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<PattersonEquatorial>(*GetAspectList(), SphereAspect(0, {"Patterson"}, {"Patterson"}));
}

// The adjacent literals in the last list join into one string, so there are two labels for two
// names; a comma between them would make three.
PavlovDescriptor::PavlovDescriptor()
    : ProjectionDescriptor(UTF8String("Pavlov cylindric"), UTF8String("Pavlov"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    // The second label ends in a Latin a (U+0061) after the Cyrillic letters, as it is shown.
    Declare<PavlovEquatorial>(*GetAspectList(),
                              SphereAspect(0, {"Pavlov cylindric", "цилиндрическая Павлова"}, {"Pavlov", "Павлов" "a"}));
}

// Each call builds a new descriptor that the caller owns, and nothing is kept between calls, so a
// creator can be called repeatedly.
std::unique_ptr<IProjectionDescriptor> MakeGallStereographicDescriptor() {
    return std::make_unique<GallStereographicDescriptor>();
}

std::unique_ptr<IProjectionDescriptor> MakeKarchenkoShabanovaDescriptor() {
    return std::make_unique<KarchenkoShabanovaDescriptor>();
}

std::unique_ptr<IProjectionDescriptor> MakeMillerDescriptor() { return std::make_unique<MillerDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakePattersonDescriptor() { return std::make_unique<PattersonDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakePavlovDescriptor() { return std::make_unique<PavlovDescriptor>(); }
