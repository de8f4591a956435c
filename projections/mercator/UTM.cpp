#include "projections/mercator/UTM.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorOutline.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;
using lum::kHalfPi;
using lum::kTwoPi;
using lum::kRadiansPerDegree;
constexpr double kFalseEasting = 500000;      // metres
constexpr double kFalseNorthing = 10000000;   // metres, in the southern bands
// Half a zone's width and half a degree more; a band's height and the half degrees on either side.
constexpr double kHalfWidth = 0.061086523819801536;  // 3.5°
constexpr double kBandHeight = 0.15707963267948966;  // 9°
constexpr double kThreeDegrees = 0.05235987755982989;
constexpr double kFourDegrees = 0.06981317007977318;
constexpr std::uint32_t kBandV = 17;
constexpr std::uint32_t kBandX = 19;

ProjectionCenter ZoneCenter(std::uint32_t zone) {
    return ProjectionCenter(0, (6 * static_cast<std::int64_t>(zone) - 177) * kRadiansPerDegree, kHalfPi);
}

// The eastward distance from `from` to `to`, in [0, 2π).
double EastwardFrom(double from, double to) {
    double d = to - from;
    d -= std::floor(d / kTwoPi) * kTwoPi;
    return d;
}

}  // namespace

UTMBase::UTMBase(const ProjectionParameterArray& parameters) {
    const ZoneDesignation z = ParseZoneDesignator(parameters);
    fZone = z.zone;
    fBand = z.band;
}

UTM::UTM(std::shared_ptr<const Datum> datum, const ProjectionCenter&, const ProjectionCenter&,
         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : UTMBase(*parameters),
      Projection(std::move(datum), ZoneCenter(fZone), ZoneCenter(fZone), std::move(parameters), flags),
      fUnit(kNaN),
      fLambda0(kNaN),
      fSouth(kNaN),
      fNorth(kNaN),
      fWest(kNaN),
      fEast(kNaN),
      fZoneProjection(MakeZoneProjection(GetDatum(), fZone)) {
    Setup();
}

UTM::UTM(const UTM& source)
    : IProjection(source),
      UTMBase(source),
      Projection(source),
      fUnit(kNaN),
      fLambda0(kNaN),
      fSouth(kNaN),
      fNorth(kNaN),
      fWest(kNaN),
      fEast(kNaN),
      fZoneProjection(MakeZoneProjection(GetDatum(), fZone)) {
    Setup();
}

std::shared_ptr<IProjection> UTM::Clone() const { return std::make_shared<UTM>(*this); }

void UTM::Setup() {
    const auto* transverse = dynamic_cast<const MercatorTransverseEllipsoidal*>(fZoneProjection.get());
    fZoneCore = transverse ? &transverse->GetCore() : nullptr;
    fUnit = 1 / GetDatum()->GetSemiMajorAxis().ToMeters();
    // Signed: below zone 30 the central meridian lies west of Greenwich.
    fLambda0 = (6 * static_cast<std::int64_t>(fZone) - 177) * kRadiansPerDegree;
    fWest = Angle::NormalizedRadians(fLambda0 - kHalfWidth);
    fEast = Angle::NormalizedRadians(fLambda0 + kHalfWidth);
    fSouth = (8.0 * fBand - 80 - 0.5) * kRadiansPerDegree;
    fNorth = fSouth + kBandHeight;
    // The grid's exceptions: band X is 12° tall and zones 32, 34 and 36 do not exist in it, their
    // neighbours taking their halves; in band V zone 32 reaches 3° further west, into zone 31.
    if (fBand == kBandX) {
        fNorth += kFourDegrees;
        if (fZone == 30) fEast += kThreeDegrees;
        if (fZone == 32 || fZone == 34) {
            fWest -= kThreeDegrees;
            fEast += kThreeDegrees;
        }
        if (fZone == 36) fWest -= kThreeDegrees;
    } else if (fBand == kBandV) {
        if (fZone == 30) fEast -= kThreeDegrees;
        if (fZone == 31) fWest -= kThreeDegrees;
    }
    BuildBoundary();
}

bool UTM::IsForwardDefined(const Spherical& p) const {
    if (!(p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi && p.height == p.height))
        return false;
    if (!(p.latitude >= fSouth && p.latitude <= fNorth)) return false;
    return EastwardFrom(fWest, Angle::NormalizedRadians(p.longitude)) <= EastwardFrom(fWest, fEast);
}

Vector2 UTM::ForwardImpl(const Spherical& p) const {
    const Spherical q(p.latitude, Angle::NormalizedRadians(p.longitude - fLambda0), 0.0);
    const Vector2 uv = fZoneCore ? fZoneCore->Forward(q) : fZoneProjection->Forward(q);
    const double northing = -uv.x + (IsSouthern() ? kFalseNorthing * fUnit : 0);
    return {uv.y + kFalseEasting * fUnit, northing};
}

Spherical UTM::InverseImpl(const Vector2& xy) const {
    const double northing = xy.y - (IsSouthern() ? kFalseNorthing * fUnit : 0);
    const double easting = xy.x - kFalseEasting * fUnit;
    const Vector2 uv(-northing, easting);
    Spherical p = fZoneCore ? fZoneCore->Inverse(uv) : fZoneProjection->Inverse(uv);
    p.longitude = Angle::NormalizedRadians(p.longitude + fLambda0);
    p.height = 0;
    return p;
}

void UTM::BuildBoundary() {
    using namespace BoundingPlaneCurves;
    StoreBoundary(OutlineOf({MakeMeridian(*this, fWest, fSouth, fNorth), MakeParallel(*this, fNorth, fWest, fEast, 1),
                             MakeMeridian(*this, fEast, fNorth, fSouth), MakeParallel(*this, fSouth, fEast, fWest, 0)}));
}

std::shared_ptr<IProjectionAnalyzer> UTM::CreateAnalyzer() const {
    return std::make_shared<UTMAnalyzer>(*this, GetDatum()->GetEccentricitySquared());
}

std::shared_ptr<IProjectionAnalyzer> UTMAnalyzer::Clone() const { return std::make_shared<UTMAnalyzer>(*this); }

}  // namespace Mercator
