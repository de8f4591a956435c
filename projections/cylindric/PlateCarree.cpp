#include "projections/cylindric/PlateCarree.h"

#include "earth/Datum.h"
#include "numerics/curves/LineCurve.h"
#include "projection/classes/ProjectionClass.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/cylindric/Cassini.h"
#include "projections/cylindric/CylindricFamily.h"
#include "runtime/math/Elementary.h"

#include <cmath>

using namespace CylindricFamily;

namespace {

Spherical NaNPoint() { return {std::nan(""), std::nan(""), 0}; }

}  // namespace

// ---- plate carrée on the sphere ----

PlateCarreeEquatorial::PlateCarreeEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                             const ProjectionCenter& center2,
                                             std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

PlateCarreeEquatorial::PlateCarreeEquatorial(const PlateCarreeEquatorial& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> PlateCarreeEquatorial::Clone() const { return std::make_shared<PlateCarreeEquatorial>(*this); }

bool PlateCarreeEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 PlateCarreeEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), point.latitude};
}

Spherical PlateCarreeEquatorial::InverseImpl(const Vector2& point) const {
    double x = point.x, y = point.y;
    if (x != x || y != y) return NaNPoint();
    if (y > kHalfPi) {
        if (!(y < kHalfPi + kInverseTolerance)) return NaNPoint();
        y = kHalfPi;
    } else if (y < -kHalfPi) {
        if (!(y > -kHalfPi - kInverseTolerance)) return NaNPoint();
        y = -kHalfPi;
    }
    if (x > kPi) {
        if (!(x < kPi + kInverseTolerance)) return NaNPoint();
        x = kPi;
    } else if (x < -kPi) {
        if (!(x > -kPi - kInverseTolerance)) return NaNPoint();
        x = -kPi;
    }
    return {y, x, 0};
}

void PlateCarreeEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

std::shared_ptr<IProjectionAnalyzer> PlateCarreeEquatorial::CreateAnalyzer() const {
    return std::make_shared<PlateCarreeEquatorialAnalyzer>(*this, GetDatum()->GetEccentricitySquared());
}

std::shared_ptr<IProjectionAnalyzer> PlateCarreeEquatorialAnalyzer::Clone() const {
    return std::make_shared<PlateCarreeEquatorialAnalyzer>(GetProjection(), GetEccentricitySquared());
}

// ---- plate carrée on the ellipsoid ----

PlateCarreeEllipsoidalEquatorial::PlateCarreeEllipsoidalEquatorial(std::shared_ptr<const Datum> datum,
                                                                   const ProjectionCenter& center,
                                                                   const ProjectionCenter& center2,
                                                                   std::shared_ptr<const ProjectionParameterArray> parameters,
                                                                   std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags),
      fModuli(GetDatum()->GetModuli()),
      fRectifying(fModuli) {
    fKPrimeSquared = fModuli.GetKPrime() * fModuli.GetKPrime();
    fPiOverTwoM = kHalfPi / fRectifying.QuarterMeridian();
    BuildBoundary();
}

// The datum is read again: a copy always matches its datum.
PlateCarreeEllipsoidalEquatorial::PlateCarreeEllipsoidalEquatorial(const PlateCarreeEllipsoidalEquatorial& source)
    : IProjection(source), Projection(source), fModuli(GetDatum()->GetModuli()), fRectifying(fModuli) {
    fKPrimeSquared = fModuli.GetKPrime() * fModuli.GetKPrime();
    fPiOverTwoM = kHalfPi / fRectifying.QuarterMeridian();
    BuildBoundary();
}

std::shared_ptr<IProjection> PlateCarreeEllipsoidalEquatorial::Clone() const {
    return std::make_shared<PlateCarreeEllipsoidalEquatorial>(*this);
}

bool PlateCarreeEllipsoidalEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 PlateCarreeEllipsoidalEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), fRectifying.MeridianArc(point.latitude)};
}

Spherical PlateCarreeEllipsoidalEquatorial::InverseImpl(const Vector2& point) const {
    const double m = fRectifying.QuarterMeridian();
    if (!(point.y >= -m && point.y <= m) || !(point.x >= -kPi && point.x < kPi)) return NaNPoint();
    return {fRectifying.Inverse(point.y * fPiOverTwoM), point.x, 0};
}

void PlateCarreeEllipsoidalEquatorial::BuildBoundary() {
    const double y = fRectifying.MeridianArc(kHalfPi);
    const std::shared_ptr<IPlanePath::ITestable> path = IPlanePath::NewTestable();
    path->AddCurve(LineCurve::Create({-kPi, -y}, {-kPi, y}));
    path->AddCurve(LineCurve::Create({-kPi, y}, {kPi, y}));
    path->AddCurve(LineCurve::Create({kPi, y}, {kPi, -y}));
    path->AddCurve(LineCurve::Create({kPi, -y}, {-kPi, -y}));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::ITestable>>>();
    paths->push_back(path);
    StoreBoundary(IPlanePath::ToReadable(paths));
}

std::shared_ptr<IProjectionAnalyzer> PlateCarreeEllipsoidalEquatorial::CreateAnalyzer() const {
    return std::make_shared<PlateCarreeEllipsoidalEquatorialAnalyzer>(*this, fModuli.GetK(), fKPrimeSquared);
}

PlateCarreeEllipsoidalEquatorialAnalyzer::PlateCarreeEllipsoidalEquatorialAnalyzer(const ForwardTransformation& projection,
                                                                                   double eccentricity,
                                                                                   double kPrimeSquared) noexcept
    : ProjectionAnalyzer(projection, eccentricity * eccentricity), fE(eccentricity), fKPrimeSquared(kPrimeSquared) {}

std::shared_ptr<IProjectionAnalyzer> PlateCarreeEllipsoidalEquatorialAnalyzer::Clone() const {
    return std::make_shared<PlateCarreeEllipsoidalEquatorialAnalyzer>(GetProjection(), fE, fKPrimeSquared);
}

double PlateCarreeEllipsoidalEquatorialAnalyzer::YPhiImpl(const Spherical& p) {
    const double es = fE * lum::Sin(p.latitude);
    const double w = lum::Sqrt(1 - es * es);
    return fKPrimeSquared / (w * w * w);
}

// ---- geographic ----

GeographicProjection::GeographicProjection(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                           const ProjectionCenter& center2,
                                           std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

GeographicProjection::GeographicProjection(const GeographicProjection& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> GeographicProjection::Clone() const { return std::make_shared<GeographicProjection>(*this); }

bool GeographicProjection::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

Vector2 GeographicProjection::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), point.latitude};
}

Spherical GeographicProjection::InverseImpl(const Vector2& point) const {
    if (!(point.y >= -kHalfPi && point.y <= kHalfPi && point.x >= -kPi && point.x < kPi)) return NaNPoint();
    return {point.y, point.x, 0};
}

void GeographicProjection::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- Urmayev III ----

UrmayevIIIEquatorial::UrmayevIIIEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                           const ProjectionCenter& center2,
                                           std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

UrmayevIIIEquatorial::UrmayevIIIEquatorial(const UrmayevIIIEquatorial& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> UrmayevIIIEquatorial::Clone() const { return std::make_shared<UrmayevIIIEquatorial>(*this); }

bool UrmayevIIIEquatorial::IsForwardDefined(const Spherical& point) const { return InWorld(point); }

namespace {

double UrmayevIIIOrdinate(double phi) { return (0.37142 * phi * phi + 0.92813) * phi; }

}  // namespace

Vector2 UrmayevIIIEquatorial::ForwardImpl(const Spherical& point) const {
    return {WrappedLongitude::Value(point), UrmayevIIIOrdinate(point.latitude)};
}

Spherical UrmayevIIIEquatorial::InverseImpl(const Vector2& point) const {
    const double phi = LatitudeAtOrdinate(point.y, UrmayevIIIOrdinate);
    return {phi, phi == phi ? point.x : phi, 0};
}

void UrmayevIIIEquatorial::BuildBoundary() { StoreBoundary(MakeOutlineLinePoles(*this)); }

// ---- descriptors ----

PlateCarreeDescriptor::PlateCarreeDescriptor()
    : ProjectionDescriptor(UTF8String("plate carrée"), UTF8String("plate carrée"), UTF8String(),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    constexpr std::uint8_t kPlateCarree = Projection::kHasInverse | Projection::kFlag1 | Projection::kEquidistant;
    AspectList& aspects = *GetAspectList();
    Declare<PlateCarreeEquatorial>(aspects, {AspectDatum::kSphere, NoParameters(), {"plate carrée", "simple cylindric"},
                                             {"plate carrée", "simple cylindric"}, kPlateCarree});
    Declare<PlateCarreeEllipsoidalEquatorial>(aspects, {AspectDatum::kEllipsoid, NoParameters(), {"plate carrée"},
                                                        {"plate carrée"}, kPlateCarree});
    Declare<PlateCarreeCassini>(aspects, {AspectDatum::kEllipsoid,
                                          NoParameters(),
                                          {"transverse plate carrée", "Cassini-Soldner", "Cassini"},
                                          {"transverse plate carrée", "Cassini-Soldner", "Cassini"},
                                          Projection::kHasInverse,
                                          {0, 0, kHalfPi}});
}

GetGeographicDescriptor::GetGeographicDescriptor()
    : ProjectionDescriptor(UTF8String("geographic projection"), UTF8String("geographic"), UTF8String(),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    // "lat⁄lon" is written with the fraction slash U+2044.
    const std::shared_ptr<ProjectionParameterArray> parameters = NoParameters();
    Declare<GeographicProjection>(*GetAspectList(),
                                  {AspectDatum::kEllipsoid, parameters, {"geographic projection", "plane chart", "lat⁄lon"},
                                   {"geographic", "plane chart", "lat⁄lon"}, Projection::kHasInverse},
                                  AspectFlags::Make(false, true, false, parameters, {}));
}

UrmayevIIIDescriptor::UrmayevIIIDescriptor()
    : ProjectionDescriptor(UTF8String("Urmayev III"), UTF8String("Urmayev III"), UTF8String(), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    Declare<UrmayevIIIEquatorial>(*GetAspectList(), {AspectDatum::kSphere, NoParameters(), {"Urmayev III", "Урмаева III"},
                                                     {"Urmayev III", "Урмаева III"}, 0});
}

std::unique_ptr<IProjectionDescriptor> MakePlateCarreeDescriptor() { return std::make_unique<PlateCarreeDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakeGeographicDescriptor() { return std::make_unique<GetGeographicDescriptor>(); }

std::unique_ptr<IProjectionDescriptor> MakeUrmayevIIIDescriptor() { return std::make_unique<UrmayevIIIDescriptor>(); }
