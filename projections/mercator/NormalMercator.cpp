#include "projections/mercator/NormalMercator.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/mercator/LatitudePlane.h"
#include "projections/mercator/MercatorOutline.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

namespace Mercator {

namespace {

using lum::kPi;
using lum::kHalfPi;
using lum::kQuarterPi;
// The outline's parallels: the pole margin and sixteen units of 2⁻⁵³ inside it.
constexpr double kOutlineLatitude = kHalfPi - (MercatorEquatorial::kPoleMargin + 16 * 0x1p-53);

bool InWorld(const Spherical& p) noexcept {
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height;
}

// The Mercator ordinate of a (conformal) latitude, ±∞ at the poles.
double Ordinate(double latitude) noexcept { return lum::Ln(lum::Tan(latitude / 2 + kQuarterPi)); }

// The latitude of an ordinate.
double LatitudeOf(double y) noexcept { return 2 * (lum::Atan(lum::Exp(y)).ToScalar() - kQuarterPi); }

// Meridian −π up, the northern parallel east, meridian π down, the southern parallel west.
IProjection::Boundary WorldRectangle(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    const double n = kOutlineLatitude;
    return OutlineOf({MakeMeridian(projection, -kPi, -n, n), MakeParallel(projection, n, -kPi, kPi, 1),
                      MakeMeridian(projection, kPi, n, -n), MakeParallel(projection, -n, kPi, -kPi, 0)});
}

}  // namespace

// ---- the sphere ----

MercatorEquatorial::MercatorEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                       const ProjectionCenter& center2,
                                       std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags) {
    BuildBoundary();
}

MercatorEquatorial::MercatorEquatorial(const MercatorEquatorial& source) : IProjection(source), Projection(source) {
    BuildBoundary();
}

std::shared_ptr<IProjection> MercatorEquatorial::Clone() const { return std::make_shared<MercatorEquatorial>(*this); }

bool MercatorEquatorial::IsForwardDefined(const Spherical& p) const {
    return InWorld(p) && std::fabs(p.latitude) <= kHalfPi - kPoleMargin;
}

Vector2 MercatorEquatorial::ForwardImpl(const Spherical& p) const {
    return {WrappedLongitude::Value(p), Ordinate(p.latitude)};
}

Spherical MercatorEquatorial::InverseImpl(const Vector2& xy) const { return {LatitudeOf(xy.y), xy.x, 0.0}; }

void MercatorEquatorial::BuildBoundary() { StoreBoundary(WorldRectangle(*this)); }

std::shared_ptr<IProjectionAnalyzer> MercatorEquatorial::CreateAnalyzer() const {
    return std::make_shared<MercatorEquatorialAnalyzer>(*this, GetDatum()->GetEccentricitySquared());
}

std::shared_ptr<IProjectionAnalyzer> MercatorEquatorialAnalyzer::Clone() const {
    return std::make_shared<MercatorEquatorialAnalyzer>(*this);
}

double MercatorEquatorialAnalyzer::Sec(const Spherical& p) noexcept { return 1 / lum::Cos(p.latitude); }

// ---- the ellipsoid ----

MercatorEllipsoidal::MercatorEllipsoidal(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                         const ProjectionCenter& center2,
                                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : Projection(std::move(datum), center, center2, std::move(parameters), flags), fE(GetDatum()->GetModuli().GetK()) {
    BuildBoundary();
}

MercatorEllipsoidal::MercatorEllipsoidal(const MercatorEllipsoidal& source)
    : IProjection(source), Projection(source), fE(GetDatum()->GetModuli().GetK()) {
    BuildBoundary();
}

std::shared_ptr<IProjection> MercatorEllipsoidal::Clone() const { return std::make_shared<MercatorEllipsoidal>(*this); }

bool MercatorEllipsoidal::IsForwardDefined(const Spherical& p) const { return InWorld(p); }

Vector2 MercatorEllipsoidal::ForwardImpl(const Spherical& p) const {
    // ln tan(π/4 + χ/2) of the conformal latitude χ is the isometric latitude, taken here from φ
    // directly: near the poles χ itself, close to ±π/2, keeps too few digits of its distance from
    // the pole (1e-9 of the ordinate is lost at 89.99°).
    const double phi = p.latitude;
    return {WrappedLongitude::Value(p), lum::Asinh(lum::Tan(phi)) - fE * Atanh(fE * lum::Sin(phi))};
}

Spherical MercatorEllipsoidal::InverseImpl(const Vector2& xy) const {
    // tan χ = sinh y, and φ from χ by Newton's method on the tangents, which converges in two or
    // three steps where the fixed-point iteration on φ takes a step per digit or two.
    return {lum::Atan(GeodeticTangent(lum::Sinh(xy.y), fE)).ToScalar(), xy.x, 0.0};
}

void MercatorEllipsoidal::BuildBoundary() { StoreBoundary(WorldRectangle(*this)); }

}  // namespace Mercator
